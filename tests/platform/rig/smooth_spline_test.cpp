// The smooth-spline routine: every knot met, first and second derivatives continuous at inner
// knots, natural ends when open, closed through the first knot when looped.

#include <vector>

#include <gtest/gtest.h>

#include "platform/rig/smooth_spline.h"

namespace harbor::rig {
namespace {

using engine::Vec4;

// One cubic Bezier piece: p0 and p3 are knots, p1 and p2 the control points between them. The
// methods give the first and second derivatives at its two ends.
struct Segment {
  Vec4 p0, p1, p2, p3;
  Vec4 d1At0() const { return (p1 - p0) * 3; }
  Vec4 d1At1() const { return (p3 - p2) * 3; }
  Vec4 d2At0() const { return (p0 - p1 * 2 + p2) * 6; }
  Vec4 d2At1() const { return (p1 - p2 * 2 + p3) * 6; }
};

void expectNear(const Vec4& a, const Vec4& b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
  EXPECT_NEAR(a.w, b.w, eps);
}

const std::vector<Vec4> kKnots = {{0, 0, 0, 0}, {3, 1, -2, 30}, {4, 5, 1, -10}, {9, 2, 2, 45}, {7, -3, 6, 90}};

// Entry i of c1 and c2 belongs to the piece that starts at knot i. An open curve has n - 1 pieces
// and leaves the last entries unread; a looped one has n, so with five knots piece 4 runs from
// k[4] back to k[0].
std::vector<Segment> segments(const std::vector<Vec4>& k, bool looped) {
  size_t n = k.size();
  std::vector<Vec4> c1(n), c2(n);
  if (looped)
    computeSmoothControlPointsLooped(k, c1, c2);
  else
    computeSmoothControlPoints(k, c1, c2);
  std::vector<Segment> out;
  for (size_t i = 0; i < (looped ? n : n - 1); ++i) out.push_back({k[i], c1[i], c2[i], k[(i + 1) % n]});
  return out;
}

TEST(SmoothSpline, CurveIsTwiceContinuousThroughEveryKnot) {
  for (bool looped : {false, true}) {
    for (size_t count : {2u, 3u, 5u}) {
      SCOPED_TRACE(::testing::Message() << (looped ? "looped " : "open ") << count);
      std::vector<Vec4> k(kKnots.begin(), kKnots.begin() + static_cast<long>(count));
      auto segs = segments(k, looped);
      // Inner joins (every join of a closed curve, the wrap included).
      size_t joins = looped ? segs.size() : segs.size() - 1;
      // Two open knots make one piece and no join, so only the end checks below apply. Positions
      // need no check, since neighbouring pieces are built on the same knot.
      for (size_t j = 0; j < joins; ++j) {
        const Segment& a = segs[j];
        const Segment& b = segs[(j + 1) % segs.size()];
        expectNear(a.d1At1(), b.d1At0());
        expectNear(a.d2At1(), b.d2At0());
      }
      if (!looped) {
        expectNear(segs.front().d2At0(), {});
        expectNear(segs.back().d2At1(), {});
      }
    }
  }
}

TEST(SmoothSpline, CollinearEvenlySpacedKnotsGiveAStraightEvenCurve) {
  std::vector<Vec4> k = {{0, 0, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 0}};
  for (const Segment& s : segments(k, false)) {
    // Even speed puts the control points at thirds: between 1 and 2 they lie at 4/3 and 5/3.
    expectNear(s.p1, s.p0 + (s.p3 - s.p0) / 3, 1e-5f);
    expectNear(s.p2, s.p0 + (s.p3 - s.p0) * (2.0f / 3), 1e-5f);
  }
}

TEST(SmoothSpline, FewerThanTwoKnotsAreCopied) {
  // The caller sizes both outputs to the knot count, here one.
  std::vector<Vec4> k = {{1, 2, 3, 4}}, c1(1), c2(1);
  computeSmoothControlPoints(k, c1, c2);
  EXPECT_EQ(c1[0], k[0]);
  computeSmoothControlPointsLooped(k, c1, c2);
  EXPECT_EQ(c2[0], k[0]);
}

}  // namespace
}  // namespace harbor::rig
