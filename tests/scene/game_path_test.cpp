// Waypoint paths: normalising and evaluating by path units and by distance, the distance
// cache, the closest point, non-finite input, and the template component types.

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/instantiate.h"
#include "scene/game_move_path.h"
#include "scene/game_smooth_path.h"
#include "support/virtual_world.h"

namespace harbor {

// Gives the tests read access to both control point arrays of a WaypointPath. The accessors
// dereference the members without a check, so call them only once an evaluation has built the
// arrays; the curve test evaluates each knot before it asks.
struct WaypointPathTestAccess {
  template <class W>
  static const std::vector<W>& ctrl1(const WaypointPath<W>& p) { return *p.m_ControlPoints1; }
  template <class W>
  static const std::vector<W>& ctrl2(const WaypointPath<W>& p) { return *p.m_ControlPoints2; }
};

namespace {

using engine::Rotation;
using engine::Vec3;

// Converting an infinity or a NaN to an integer index is undefined in C++, so the path has to
// replace both before it picks a segment.
constexpr float kInf = std::numeric_limits<float>::infinity();
// Comparisons with NaN are false, so a clamp built from < and > can let it through. That is why it
// gets its own cases beside the infinities.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Compares axis by axis with an absolute tolerance, so a failure shows which axis is off. A NaN on
// either side fails too. Failures are reported at these lines, not at the caller, which is why
// loops add SCOPED_TRACE.
void expectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Three chords of 4, 4 and about 4.47 (12.47 in all), plus a closing one of about 4.47 when
// looped. The last corner is raised to y 2, so the curve does not stay in one plane, and no two
// corners coincide, so a wrong index shows up as a wrong position.
const std::vector<Vec3> kSquare = {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 2, 4}};

// Counts position evaluations, to see how many samples a walk takes.
class CountingPath final : public WaypointPath<GameMoveWaypoint> {
 public:
  // Sees a sample only when the search calls it virtually. The qualified base call returns the
  // ordinary position and avoids recursion.
  Vec3 EvaluatePosition(float pos) override {
    ++evaluations;
    return WaypointPath::EvaluatePosition(pos);
  }
  // Keeps adding up until a test sets it back to 0.
  int evaluations = 0;
};

// Makes path components on objects that belong to the fixture's virtual world. makePath drops its
// own handle and returns a plain reference, so the references are good only while the world keeps
// those objects.
class GamePathTest : public ::testing::Test {
 protected:
  // Puts the path on an object of its own, so several paths in one test share no cache. Waypoints
  // go in before anything is evaluated, so the first query sees the full list. The fourth
  // component passed to FromVector4 is the roll, here 0.
  template <class P = GameMovePath>
  P& makePath(const std::vector<Vec3>& points, bool looped = false) {
    auto o = world.createObject("path");
    P& path = o->template addComponent<P>();
    for (const Vec3& p : points) path.m_Waypoints.push_back(P::GameWaypoint::FromVector4({p, 0}));
    path.m_Looped = looped;
    return path;
  }
  // Points along +x from the origin. With spacing 1 the waypoint index, the path unit and x agree:
  // line(64) runs from 0 to 63 over 63 segments.
  static std::vector<Vec3> line(int count, float spacing = 1) {
    std::vector<Vec3> out;
    for (int i = 0; i < count; ++i) out.push_back({spacing * static_cast<float>(i), 0, 0});
    return out;
  }

  testing::VirtualWorld world;
};

TEST_F(GamePathTest, FourPointPathsNormaliseAndEvaluateLikeTheirSegments) {
  GameMovePath& open = makePath(kSquare, false);
  GameMovePath& looped = makePath(kSquare, true);
  // Four waypoints make three segments when open; the loop adds the closing one.
  EXPECT_EQ(open.MaxPos(), 3);
  EXPECT_EQ(looped.MaxPos(), 4);
  // Open paths clamp and looped ones wrap at 4: -0.5 becomes 0 or 3.5, and 4.5 becomes 3 or 0.5.
  // Exactly 4 wraps to 0, so a looped result stays below MaxPos.
  struct Case {
    float pos;
    float openPos, loopedPos;
  } cases[] = {{-0.5f, 0, 3.5f}, {0, 0, 0}, {2.5f, 2.5f, 2.5f}, {3, 3, 3}, {3.5f, 3, 3.5f}, {4, 3, 0}, {4.5f, 3, 0.5f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pos);
    EXPECT_FLOAT_EQ(open.NormalizePos(c.pos), c.openPos);
    EXPECT_FLOAT_EQ(looped.NormalizePos(c.pos), c.loopedPos);
    // Evaluation has to normalise for itself: the raw position and its normalised form must give
    // the same point.
    expectNear(open.EvaluatePosition(c.pos), open.EvaluatePosition(c.openPos));
    expectNear(looped.EvaluatePosition(c.pos), looped.EvaluatePosition(c.loopedPos));
  }
  // The open path's end is the last waypoint (last segment at fraction 1); the looped path's
  // fourth segment runs from waypoint 3 back to waypoint 0.
  auto bi = open.GetBoundingIndices(3);
  EXPECT_EQ(bi.a, 2u);
  EXPECT_EQ(bi.b, 3u);
  // 3.5 lies in segment 3, whose end index 4 wraps to 0.
  bi = looped.GetBoundingIndices(3.5f);
  EXPECT_EQ(bi.a, 3u);
  EXPECT_EQ(bi.b, 0u);
  expectNear(open.EvaluatePosition(3), kSquare[3]);
  // Position 4 would wrap to 0 and test the start of the first segment, so this stops just short
  // of it. At roughly 4.5 units of length per path unit, 0.0001 is still about 0.00045 away, hence
  // the wider tolerance.
  expectNear(looped.EvaluatePosition(3.9999f), kSquare[0], 1e-3f);
}

TEST_F(GamePathTest, CurveMeetsEveryKnotSmoothlyAndTheLoopCloses) {
  for (bool isLooped : {false, true}) {
    SCOPED_TRACE(isLooped ? "looped" : "open");
    GameMovePath& path = makePath(kSquare, isLooped);
    for (size_t i = 0; i < kSquare.size(); ++i) expectNear(path.EvaluatePosition(static_cast<float>(i)), kSquare[i]);
    // First derivative the same from both sides of each inner knot (and of the wrap).
    size_t first = 1, last = isLooped ? kSquare.size() : kSquare.size() - 1;
    // Open paths have inner knots 1 and 2, since an end has a neighbour on one side only. Looped
    // ones have 1 to 3 here, and the wrap at 0 is checked after the loop.
    for (size_t i = first; i < last; ++i) {
      float knot = static_cast<float>(i);
      // The two samples are 0.002 path units apart, so curvature alone makes them differ slightly;
      // the tolerance leaves room for that but not for a kink.
      expectNear(path.EvaluateTangent(knot - 1e-3f), path.EvaluateTangent(knot + 1e-3f), 0.05f);
    }
    // On the loop -0.001 wraps to 3.999, the end of the closing segment. An open path would clamp
    // it to 0 and compare the start with itself.
    if (isLooped) expectNear(path.EvaluateTangent(-1e-3f), path.EvaluateTangent(1e-3f), 0.05f);
    // Roll follows the spline of the same knots.
    const auto& c1 = WaypointPathTestAccess::ctrl1(path);
    const auto& c2 = WaypointPathTestAccess::ctrl2(path);
    // One entry per waypoint, even on the open path, which has one segment fewer.
    ASSERT_EQ(c1.size(), kSquare.size());
    ASSERT_EQ(c2.size(), kSquare.size());
  }
}

// A straight path keeps the tangent at +x, so a change in the up vector can come from roll alone.
TEST_F(GamePathTest, RollTurnsTheOrientationAboutTheTangent) {
  GameMovePath& path = makePath(line(3));
  for (auto& w : path.m_Waypoints) w.roll = 90;
  Rotation r = path.EvaluateOrientation(0.5f);
  // Roll turns about the tangent, so forward must still point along the path.
  expectNear(r * Vec3::forward(), Vec3::right());
  expectNear(r * Vec3::up(), {0, 0, 1});  // up rolled 90 degrees about +x
  path.m_Waypoints[1].roll = 0;
  // The waypoint count is unchanged, so the new roll has to be announced by hand.
  path.InvalidateDistanceCache();
  // Roll A at a knot exactly, interpolated between.
  expectNear(path.EvaluateOrientation(1) * Vec3::up(), Vec3::up());
}

// Without waypoints the path answers with its object's transform at any position; with one, it
// answers with that point for both kinds of path.
TEST_F(GamePathTest, NoWaypointsOrOneGiveTheObjectOrThatWaypoint) {
  GameMovePath& empty = makePath({});
  empty.transform().setLocalPosition({1, 2, 3});
  empty.transform().setLocalRotation(Rotation::euler(0, 90, 0));
  EXPECT_EQ(empty.MaxPos(), 0);
  expectNear(empty.EvaluatePosition(2.5f), {1, 2, 3});
  // Turning 90 degrees about y takes forward (+z) to right (+x).
  expectNear(empty.EvaluateTangent(1), Vec3::right());
  EXPECT_EQ(empty.EvaluateOrientation(1), empty.transform().rotation());
  EXPECT_EQ(empty.PathLength(), 0);

  for (bool isLooped : {false, true}) {
    GameMovePath& one = makePath({{0, 0, 5}}, isLooped);
    one.transform().setLocalPosition({1, 0, 0});
    // The loop's usual maximum, the waypoint count, would be 1 here; a lone point has no segment
    // to close, so it is 0.
    EXPECT_EQ(one.MaxPos(), 0);
    EXPECT_EQ(one.NormalizePos(7.5f), 0);
    // Waypoints are local to the object: (0, 0, 5) under an object at (1, 0, 0) gives (1, 0, 5).
    expectNear(one.EvaluatePosition(-3), {1, 0, 5});
    EXPECT_EQ(one.GetPathPositionFromDistance(2), 0);
    // The answer is normalised before comparing, so the search may return a position outside the
    // path's range.
    EXPECT_EQ(one.NormalizePos(one.FindClosestPoint({9, 9, 9}, 0, -1, 10)), 0);
  }
}

TEST_F(GamePathTest, StraightPathLengthIsExactAndDistancesRoundTrip) {
  GameMovePath& path = makePath(line(4));
  // Distances are measured in world space: three segments of 1 scaled by 2 make 6, so distance 3
  // is path unit 1.5.
  path.transform().setLocalScale({2, 2, 2});
  EXPECT_NEAR(path.PathLength(), 6.0f, 1e-5f);
  // Asking for the length fills the cache as a side effect.
  EXPECT_TRUE(path.DistanceCacheIsValid());
  EXPECT_NEAR(path.GetPathPositionFromDistance(3), 1.5f, 1e-5f);
  EXPECT_EQ(path.GetPathPositionFromDistance(100), 3);
  EXPECT_EQ(path.GetPathDistanceFromPosition(100), path.PathLength());
  expectNear(path.EvaluatePositionAtUnit(5, GamePathBase::PositionUnits::Distance), {5, 0, 0});
  EXPECT_EQ(path.MaxUnit(GamePathBase::PositionUnits::Distance), path.PathLength());
  EXPECT_EQ(path.MinUnit(GamePathBase::PositionUnits::PathUnits), 0);

  for (bool isLooped : {false, true}) {
    SCOPED_TRACE(isLooped ? "looped" : "open");
    GameMovePath& curved = makePath(kSquare, isLooped);
    float length = curved.PathLength();
    // With a length of 0 the loop below would not run and the round trip would pass unchecked.
    ASSERT_GT(length, 10);
    for (float d = 0; d < length; d += length / 37) {
      SCOPED_TRACE(d);
      // The tolerance grows with the path: a length of 13 allows 0.0013.
      EXPECT_NEAR(curved.GetPathDistanceFromPosition(curved.GetPathPositionFromDistance(d)), d, 1e-4f * length);
    }
  }
}

TEST_F(GamePathTest, DistanceCacheFollowsTheResolution) {
  GameMovePath& path = makePath(kSquare);
  float fine = path.PathLength();
  path.m_Resolution = 2;
  // The cache notices a changed resolution without InvalidateDistanceCache, and the next
  // PathLength measures again.
  EXPECT_FALSE(path.DistanceCacheIsValid());
  float coarse = path.PathLength();
  EXPECT_LT(coarse, fine);  // fewer chords, shorter
  // With no samples there is no length to clamp to or divide by, so each distance query below has
  // to answer 0.
  path.m_Resolution = 0;
  EXPECT_EQ(path.PathLength(), 0);
  EXPECT_EQ(path.GetPathPositionFromDistance(3), 0);
  EXPECT_EQ(path.GetPathDistanceFromPosition(1.5f), 0);
  EXPECT_EQ(path.NormalizePathDistance(3), 0);
}

TEST_F(GamePathTest, WaypointEditsNeedInvalidateForTheControlPoints) {
  GameMovePath& path = makePath(line(3));
  // Builds the control points from the straight line first; otherwise the edit would be made
  // before there was anything stale to observe.
  path.PathLength();
  // Same count: the old control points stay until the cache is invalidated.
  path.m_Waypoints[1].position = {1, 3, 0};
  // Halfway along a cubic Bezier piece the end knot weighs 0.5 cubed, 0.125. The stale control
  // points still have y 0, so only 3 * 0.125 = 0.375 is left.
  EXPECT_NEAR(path.EvaluatePosition(0.5f).y, 3 * 0.125f, 1e-5f);  // only the end knot moved
  path.InvalidateDistanceCache();
  // Rebuilt control points carry the curve up with the knot; the chord's midpoint alone is at y
  // 1.5.
  EXPECT_GT(path.EvaluatePosition(0.5f).y, 1);
  // A new count rebuilds at once.
  path.m_Waypoints.push_back(GameMoveWaypoint::FromVector4({3, 0, 0, 0}));
  // Position 3 exists only with four waypoints, so the range and the control points must both have
  // followed the new count.
  expectNear(path.EvaluatePosition(3), {3, 0, 0});
}

TEST_F(GamePathTest, NonFiniteInputNeverReachesAnIndex) {
  GameMovePath& open = makePath(kSquare, false);
  GameMovePath& looped = makePath(kSquare, true);
  // NaN goes to 0. Infinities clamp to the ends of an open path, but have no remainder to wrap
  // with on a loop, so they go to 0 there.
  struct Case {
    const char* name;
    float pos;
    float openPos, loopedPos;
  } cases[] = {{"nan", kNaN, 0, 0}, {"+inf", kInf, 3, 0}, {"-inf", -kInf, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(open.NormalizePos(c.pos), c.openPos);
    EXPECT_EQ(looped.NormalizePos(c.pos), c.loopedPos);
    expectNear(open.EvaluatePosition(c.pos), kSquare[static_cast<size_t>(c.openPos)]);
    expectNear(looped.EvaluatePosition(c.pos), kSquare[0]);
    EXPECT_TRUE(std::isfinite(open.EvaluateTangent(c.pos).x));
    EXPECT_TRUE(std::isfinite(looped.EvaluateOrientation(c.pos).w));
    EXPECT_EQ(open.GetPathDistanceFromPosition(c.pos), c.openPos == 3 ? open.PathLength() : 0);
    EXPECT_EQ(looped.GetPathDistanceFromPosition(c.pos), 0);
  }
  EXPECT_EQ(open.NormalizePathDistance(kNaN), 0);
  EXPECT_EQ(open.NormalizePathDistance(kInf), open.PathLength());
  EXPECT_EQ(looped.NormalizePathDistance(kInf), 0);
  EXPECT_EQ(looped.NormalizePathDistance(-kInf), 0);
  EXPECT_EQ(open.GetPathPositionFromDistance(kNaN), 0);
  EXPECT_EQ(open.GetPathPositionFromDistance(kInf), 3);
  EXPECT_EQ(looped.GetPathPositionFromDistance(kInf), 0);
  // With a NaN target no distance compares as smaller, so the search is expected to stay at its
  // start segment, 1.
  EXPECT_EQ(open.FindClosestPoint({kNaN, 0, 0}, 1, -1, 10), 1);
}

TEST_F(GamePathTest, CoincidentSamplesStayFinite) {
  // Repeated waypoints give zero-length pieces in the distance table and the walk.
  GameMovePath& repeated = makePath({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {2, 1, 1}});
  // The path ends 1 away from where it starts, and chords between the two ends cannot add up to
  // less.
  EXPECT_GE(repeated.PathLength(), 1);
  // Start, inside, near the full length and far past the end.
  for (float d : {0.0f, 0.3f, 1.0f, 5.0f}) {
    float pos = repeated.GetPathPositionFromDistance(d);
    EXPECT_TRUE(std::isfinite(pos));
    EXPECT_GE(pos, 0);
    EXPECT_LE(pos, 3);
  }
  EXPECT_TRUE(std::isfinite(repeated.FindClosestPoint({1, 1, 1}, 0, -1, 100)));
  GameMovePath& still = makePath({{1, 1, 1}, {1, 1, 1}}, true);
  EXPECT_LT(still.PathLength(), 1e-4f);
  EXPECT_EQ(still.GetPathPositionFromDistance(1), 0);
  float best = still.FindClosestPoint({5, 0, 0}, 0, -1, 10);
  EXPECT_TRUE(std::isfinite(best));
  // A looped pair spans 0 to 2. The finer passes may step past either end without wrapping, so one
  // segment of slack is allowed on both sides.
  EXPECT_GE(best, -1);
  EXPECT_LE(best, 3);
}

TEST_F(GamePathTest, ClosestPointOnALongPathEndsAtTheProjection) {
  GameMovePath& path = makePath(line(64));
  // The offset (0, 5, -2) is perpendicular to the line, so the nearest path position is x itself.
  for (float x : {40.37f, 62.9f, 3.25f}) {
    SCOPED_TRACE(x);
    float best = path.FindClosestPoint({x, 5, -2}, 0, -1, 100);
    // Within one float ulp of the projection (the path unit equals x on this line).
    EXPECT_LE(std::fabs(best - x), 2 * (std::nextafter(x, kInf) - x));
  }
  // Beyond the end of an open path: the end.
  EXPECT_NEAR(path.FindClosestPoint({80, 0, 0}, 0, -1, 10), 63, 1e-4f);
  // A search radius limits the first pass to [start - r, start + r + 1]; the finer passes search
  // one step either side of the best so far.
  float windowed = path.FindClosestPoint({40, 0, 0}, 10, 2, 10);
  // The first pass covers 8 to 13 and ends at 13. The next two may move one step each, 0.1 and
  // then 0.01, so the result is 13.11 although the target lies at 40.
  EXPECT_NEAR(windowed, 13.11f, 1e-4f);
}

// With one step per segment the spacing would not shrink from pass to pass, so refining could gain
// nothing.
TEST_F(GamePathTest, ClosestPointWithOneStepRunsOnePass) {
  auto o = world.createObject("counting");
  CountingPath& path = o->addComponent<CountingPath>();
  for (const Vec3& p : kSquare) path.m_Waypoints.push_back(GameMoveWaypoint::FromVector4({p, 0}));
  path.FindClosestPoint({2, 0, -1}, 0, -1, 1);
  EXPECT_EQ(path.evaluations, 4);  // window start, then one sample per segment
  path.evaluations = 0;
  path.FindClosestPoint({2, 0, -1}, 0, -1, 2);
  // 17 samples: the start plus two on each of three segments, then two windows of a start and four
  // samples each, with spacing 0.25 and 0.125.
  EXPECT_EQ(path.evaluations, 1 + 6 + 2 * (1 + 4));  // three passes: whole path, then 2 × step windows
}

TEST_F(GamePathTest, SmoothPathPlacesSpawnersOnTheirWaypoints) {
  GameSmoothPath& path = makePath<GameSmoothPath>(kSquare);
  auto spawner = world.createObject("spawner");
  auto gone = world.createObject("gone");
  path.m_Waypoints[2].spawner = spawner;
  path.m_Waypoints[3].spawner = gone;
  // Leaves waypoint 3 with a reference to a destroyed object, while waypoints 0 and 1 have no
  // spawner at all. ResetSpawnerPos has to pass over both kinds.
  engine::destroyImmediate(gone);
  path.ResetSpawnerPos();
  expectNear(spawner->transform().localPosition(), kSquare[2]);
  auto v = path.m_Waypoints[1].AsVector4();
  EXPECT_EQ(v, engine::Vec4(kSquare[1], 0));
  auto back = GameSmoothPath::GameWaypoint::FromVector4({1, 2, 3, 45});
  EXPECT_EQ(back.position, Vec3(1, 2, 3));
  EXPECT_EQ(back.roll, 45);
  // The four numbers carry position and roll only, so the spawner comes back empty.
  EXPECT_FALSE(back.spawner);
}

TEST_F(GamePathTest, TemplatesBuildPathsWithTheirEditorFields) {
  // Templates name component types by string, so both must be registered before instantiating.
  // They are removed again at the end because the registry outlives this test.
  GameMovePath::RegisterComponentType();
  GameSmoothPath::RegisterComponentType();
  engine::TemplateNode root;
  std::string error;
  // The spawner is given by name and must resolve to the child "s" of the same template. The
  // second component leaves out resolution and looping to exercise the defaults, 20 and false.
  auto json = engine::JsonNode::parse(R"({"name":"p","components":[
      {"type":"GameMovePath","fields":{"m_Resolution":5,"m_Looped":true,
        "m_Waypoints":[{"position":[1,2,3],"tangent":[0,0,1],"zoneId":7,"roll":15},{"position":[4,5,6]}]}},
      {"type":"GameSmoothPath","fields":{"m_Waypoints":[{"position":[1,0,0],"spawner":"s"}]}}],
    "children":[{"name":"s"}]})");
  ASSERT_TRUE(json);
  ASSERT_TRUE(engine::TemplateNode::FromJson(*json, root, &error)) << error;
  auto object = engine::instantiate(engine::SceneTemplate("p", json->dump(), root));
  ASSERT_TRUE(object);
  auto* move = object->getComponent<GameMovePath>();
  ASSERT_NE(move, nullptr);
  EXPECT_EQ(move->m_Resolution, 5);
  EXPECT_TRUE(move->m_Looped);
  ASSERT_EQ(move->m_Waypoints.size(), 2u);
  EXPECT_EQ(move->m_Waypoints[0].position, Vec3(1, 2, 3));
  EXPECT_EQ(move->m_Waypoints[0].tangent, Vec3(0, 0, 1));
  EXPECT_EQ(move->m_Waypoints[0].zoneId, 7);
  EXPECT_EQ(move->m_Waypoints[0].roll, 15);
  auto* smooth = object->getComponent<GameSmoothPath>();
  ASSERT_NE(smooth, nullptr);
  EXPECT_EQ(smooth->m_Resolution, 20);
  EXPECT_FALSE(smooth->m_Looped);
  ASSERT_EQ(smooth->m_Waypoints.size(), 1u);
  ASSERT_TRUE(smooth->m_Waypoints[0].spawner);
  EXPECT_EQ(smooth->m_Waypoints[0].spawner->name(), "s");
  smooth->ResetSpawnerPos();
  // Compared exactly: the waypoint position is copied to the spawner, with no arithmetic in
  // between.
  EXPECT_EQ(smooth->m_Waypoints[0].spawner->transform().localPosition(), Vec3(1, 0, 0));
  engine::ComponentTypes::remove("GameMovePath");
  engine::ComponentTypes::remove("GameSmoothPath");
}

}  // namespace
}  // namespace harbor
