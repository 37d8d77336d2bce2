#pragma once
// The camera rig's smooth-spline routine: inner control points of the cubic Bézier segments
// through a list of knots, such that the composite curve passes through every knot with
// continuous first and second derivatives at the inner knots. All four components are smoothed
// together. Any thread.
//
// For knot i, ctrl1[i] and ctrl2[i] are the inner control points of the segment from knot i to
// the next (to knot 0 from the last one when closed). The open form has natural ends (second
// derivative zero at the first and last knot); its last entries, which start no segment, are the
// last knot.

#include <span>

#include "platform/engine/vec.h"

namespace harbor::rig {

// The spans must be of one length; fewer than 2 knots copy the knots into both outputs.
void computeSmoothControlPoints(std::span<const engine::Vec4> knots, std::span<engine::Vec4> ctrl1,
                                std::span<engine::Vec4> ctrl2);
void computeSmoothControlPointsLooped(std::span<const engine::Vec4> knots, std::span<engine::Vec4> ctrl1,
                                      std::span<engine::Vec4> ctrl2);

}  // namespace harbor::rig
