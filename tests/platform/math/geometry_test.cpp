/*
 * Checks frustum planes, Plane, Bounds and Rect against values worked out by hand. The frustum
 * tests multiply projection by world-to-camera, which puts the planes in world space; their points
 * are written in camera space and moved to the world, so a case reads as ahead, left or above.
 * Plane distances are signed, positive on the side the normal points to. Edges differ by type: a
 * Bounds includes all its faces, while a Rect leaves out its maximum edges.
 */
#include <gtest/gtest.h>

#include "math_test_util.h"
#include "platform/math/bounds.h"
#include "platform/math/plane.h"
#include "platform/math/rect.h"

namespace vel {
namespace {

using vel::testing::Near;

// At depth 10 a 60 degree view reaches 10 * tan(30) = 5.77 to each side, which decides the side
// cases below.
class Frustum : public ::testing::Test {
protected:
  // Camera at (10, 2, -5) looking along +x (yaw 90), 60 degree square view from 0.5 to 50.
  const Vector3 position{10, 2, -5};
  const Quaternion rotation = Quaternion::Euler(0, 90, 0);
  // Members are initialised in the order they are declared, so position and rotation must stay
  // above this one.
  std::array<Plane, 6> planes = CalculateFrustumPlanes(Matrix4x4::Perspective(60.0f, 1.0f, 0.5f, 50.0f) *
                                                       Matrix4x4::WorldToCamera(position, rotation));

  // Rotation comes before translation: local (0, 0, 10) turns to (10, 0, 0) and ends at (20, 2,
  // -5).
  Vector3 World(Vector3 local) const { return rotation * local + position; }
  // Only the centre is turned; the box itself stays aligned to the world axes. size is the full
  // edge length.
  Bounds Box(Vector3 local, float size) const { return Bounds(World(local), Vector3::one * size); }
};

TEST_F(Frustum, PlanesPointInwardInTheDocumentedOrder) {
  // A point in the middle of the view must lie in front of all six planes, which fixes the
  // direction of every normal. Unit length makes the results real distances.
  for (const Plane& p : planes) {
    EXPECT_NEAR(p.normal.magnitude(), 1.0f, 1e-5f);
    EXPECT_GT(p.GetDistanceToPoint(World({0, 0, 10})), 0.0f);
  }
  // The camera sits half a unit behind the near plane, hence the negative distance.
  EXPECT_NEAR(planes[4].GetDistanceToPoint(position), -0.5f, 1e-3f);   // near
  EXPECT_NEAR(planes[5].GetDistanceToPoint(position), 50.0f, 1e-2f);   // far
  EXPECT_LT(planes[0].GetDistanceToPoint(World({-20, 0, 10})), 0.0f);  // left
  EXPECT_GT(planes[1].GetDistanceToPoint(World({-20, 0, 10})), 0.0f);
  EXPECT_LT(planes[1].GetDistanceToPoint(World({20, 0, 10})), 0.0f);   // right
  EXPECT_LT(planes[2].GetDistanceToPoint(World({0, -20, 10})), 0.0f);  // bottom
  EXPECT_LT(planes[3].GetDistanceToPoint(World({0, 20, 10})), 0.0f);   // top
}

TEST_F(Frustum, TestPlanesAABB) {
  struct Case {
    Vector3 local;
    float size;
    bool visible;
    const char* what;
  };
  // The box at x = 6 spans 5.5 to 6.5, so it crosses the edge at 5.77 and counts as visible. The
  // one at depth 0.2 ends at 0.25, short of the near plane at 0.5.
  const Case cases[] = {
      {{0, 0, 10}, 1.0f, true, "ahead"},
      {{0, 0, -10}, 1.0f, false, "behind"},
      {{0, 0, 60}, 1.0f, false, "beyond far"},
      {{0, 0, 49.8f}, 1.0f, true, "across far"},
      {{20, 0, 10}, 1.0f, false, "right of view"},
      {{-20, 0, 10}, 1.0f, false, "left of view"},
      {{0, 20, 10}, 1.0f, false, "above view"},
      {{0, -20, 10}, 1.0f, false, "below view"},
      {{6.0f, 0, 10}, 1.0f, true, "centre outside, box across the right edge"},
      {{0, 0, 0.2f}, 0.1f, false, "in front of the near plane"},
      {{0, 0, 0}, 500.0f, true, "around the camera"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TestPlanesAABB(planes, Box(c.local, c.size)), c.visible) << c.what;
  }
  // The world +x is ahead; world +z (the unrotated forward) is to the camera's left.
  EXPECT_TRUE(TestPlanesAABB(planes, Bounds(position + Vector3(10, 0, 0), Vector3::one)));
  EXPECT_FALSE(TestPlanesAABB(planes, Bounds(position + Vector3(0, 0, 10), Vector3::one)));
  // With the projection alone the planes stay in camera space, so a box at z = -5 is behind the
  // viewer.
  EXPECT_FALSE(
      GeometryUtility::TestPlanesAABB(GeometryUtility::CalculateFrustumPlanes(Matrix4x4::Perspective(60, 1, 0.5f, 50)),
                                      Bounds({0, 0, -5}, Vector3::one)));
}

TEST(Plane, DistanceSideAndRaycast) {
  // The normal has length 5 and must be normalised first. The distance is then -(1 * 2) = -2, and
  // a point at height 5 gives 5 - 2 = 3.
  const Plane ground(Vector3(0, 5, 0), Vector3(0, 2, 0));
  EXPECT_TRUE(Near(ground.normal, Vector3::up));
  EXPECT_FLOAT_EQ(ground.distance, -2.0f);
  EXPECT_FLOAT_EQ(ground.GetDistanceToPoint({5, 5, 5}), 3.0f);
  EXPECT_TRUE(ground.GetSide({0, 3, 0}));
  EXPECT_FALSE(ground.GetSide({0, 1, 0}));
  EXPECT_TRUE(ground.SameSide({0, 3, 0}, {9, 9, 9}));
  EXPECT_TRUE(Near(ground.ClosestPointOnPlane({4, 7, -1}), {4, 2, -1}));
  EXPECT_FLOAT_EQ(ground.flipped().GetDistanceToPoint({5, 5, 5}), -3.0f);

  struct Case {
    Vector3 origin, direction;
    bool hit;
    float enter;
  };
  // Raycast writes enter on a miss too: a negative distance for a plane behind, 0 for a parallel
  // ray. The slanted ray sinks 0.7071 per unit, so a drop of 3 takes 4.2426.
  const Case cases[] = {
      {{0, 10, 0}, {0, -1, 0}, true, 8.0f},
      {{0, 10, 0}, {0, -2, 0}, true, 8.0f},  // direction normalised by the ray
      {{3, 5, 0}, {0, -1, 1}, true, 4.2426405f},
      {{0, 10, 0}, {0, 1, 0}, false, -8.0f},  // plane behind
      {{0, 10, 0}, {1, 0, 0}, false, 0.0f},   // parallel
  };
  for (const Case& c : cases) {
    // No case expects this start value, so a Raycast that left enter untouched would fail.
    float enter = 123.0f;
    EXPECT_EQ(ground.Raycast(Ray(c.origin, c.direction), enter), c.hit) << ToString(c.direction);
    EXPECT_NEAR(enter, c.enter, 1e-4f) << ToString(c.direction);
  }
  // Three points: the normal follows Cross(b - a, c - a), which is up here (left-handed).
  const Plane fromPoints(Vector3(0, 1, 0), Vector3(0, 1, 1), Vector3(1, 1, 0));
  EXPECT_TRUE(Near(fromPoints.normal, Vector3::up));
  EXPECT_FLOAT_EQ(fromPoints.distance, -1.0f);
}

TEST(Bounds, GrowAndQuery) {
  Bounds b(Vector3(1, 2, 3), Vector3(2, 4, 6));
  EXPECT_TRUE(Near(b.extents, {1, 2, 3}));
  EXPECT_TRUE(Near(b.min(), {0, 0, 0}));
  EXPECT_TRUE(Near(b.max(), {2, 4, 6}));
  EXPECT_TRUE(b.Contains({2, 4, 6}));  // faces count
  EXPECT_FALSE(b.Contains({2.01f, 4, 6}));
  EXPECT_TRUE(Near(b.ClosestPoint({1, 1, 1}), {1, 1, 1}));
  EXPECT_TRUE(Near(b.ClosestPoint({5, -1, 3}), {2, 0, 3}));
  // The closest point is (2, 0, 3), so the result is 3 * 3 + 1 * 1 = 10.
  EXPECT_FLOAT_EQ(b.SqrDistance({5, -1, 3}), 10.0f);
  EXPECT_EQ(b.SqrDistance({1, 1, 1}), 0.0f);

  // From here each step works on the box left by the one before, so the order of these calls
  // matters.
  b.Encapsulate(Vector3(-1, 1, 1));
  EXPECT_TRUE(Near(b.min(), {-1, 0, 0}));
  EXPECT_TRUE(Near(b.max(), {2, 4, 6}));
  b.Encapsulate(Bounds(Vector3(10, 10, 10), Vector3::one));
  EXPECT_TRUE(Near(b.max(), {10.5f, 10.5f, 10.5f}));
  // Expand adds to the full size, so each face moves by half: the minimum x goes from -1 to -1.5.
  b.Expand(1.0f);
  EXPECT_TRUE(Near(b.min(), {-1.5f, -0.5f, -0.5f}));
  b.SetMinMax({0, 0, 0}, {1, 1, 1});
  EXPECT_TRUE(Near(b.center, {0.5f, 0.5f, 0.5f}));

  // b now spans 0 to 1. A unit box centred at 1.5 starts at exactly 1 and touches it; one at 1.6
  // starts at 1.1.
  EXPECT_TRUE(b.Intersects(Bounds({1.5f, 0.5f, 0.5f}, Vector3::one)));  // touching faces
  EXPECT_FALSE(b.Intersects(Bounds({1.6f, 0.5f, 0.5f}, Vector3::one)));
  EXPECT_FALSE(b.Intersects(Bounds({0.5f, 0.5f, -0.6f}, Vector3::one)));
}

TEST(Bounds, IntersectRay) {
  const Bounds box(Vector3(0, 0, 10), Vector3(2, 2, 2));
  struct Case {
    Vector3 origin, direction;
    bool hit;
    float distance;
    const char* what;
  };
  // Distances are in world units whatever the direction's length. From (-3, 0, 7) along (1, 0, 1)
  // the ray reaches x = -1 and z = 9 together after two steps, 2 * 1.4142 = 2.8284. A zero
  // direction hits only if the origin is inside.
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 1}, true, 9.0f, "straight at it"},
      {{0, 0, 0}, {0, 0, 5}, true, 9.0f, "unnormalised direction"},
      {{0, 0, 10}, {1, 0, 0}, true, 0.0f, "from inside"},
      {{0, 0, 0}, {0, 0, -1}, false, 0.0f, "pointing away"},
      {{0, 5, 0}, {0, 0, 1}, false, 0.0f, "parallel, outside the slab"},
      {{0, 0.5f, 0}, {0, 0, 1}, true, 9.0f, "parallel, inside the slab"},
      {{-3, 0, 7}, {1, 0, 1}, true, 2.8284271f, "through an edge region"},
      {{0, 0, 0}, {1, 0, 1}, false, 0.0f, "passes beside"},
      {{0, 0, 10}, {0, 0, 0}, true, 0.0f, "zero direction inside"},
      {{0, 0, 0}, {0, 0, 0}, false, 0.0f, "zero direction outside"},
  };
  for (const Case& c : cases) {
    float distance = -1.0f;
    EXPECT_EQ(box.IntersectRay(c.origin, c.direction, &distance), c.hit) << c.what;
    // The distance is compared only on a hit; the zeros in the missing rows are fillers.
    if (c.hit) {
      EXPECT_NEAR(distance, c.distance, 1e-4f) << c.what;
    }
  }
  // The distance pointer can be left out when only the answer matters.
  EXPECT_TRUE(box.IntersectRay(Ray({0, 0, 0}, {0, 0, 1})));
}

TEST(Rect, EdgesAndOverlap) {
  const Rect r(10, 20, 30, 40);
  EXPECT_EQ(r.xMax(), 40.0f);
  EXPECT_EQ(r.yMax(), 60.0f);
  EXPECT_TRUE(r.center() == Vector2(25, 40));
  EXPECT_TRUE(r.Contains({10, 20}));
  EXPECT_FALSE(r.Contains({40, 30}));  // max edge is outside
  EXPECT_FALSE(r.Contains({9.99f, 30}));
  EXPECT_TRUE(r.Overlaps(Rect(39, 59, 5, 5)));
  EXPECT_FALSE(r.Overlaps(Rect(40, 20, 5, 5)));  // only touching
  EXPECT_EQ(Rect::MinMaxRect(1, 2, 4, 6), Rect(1, 2, 3, 4));
  // A negative size stretches the rectangle back from its origin, here from 10 to 5, so the edges
  // must be put in order before a point is tested.
  const Rect back(10, 10, -5, -5);
  EXPECT_EQ(back.xMin(), 5.0f);
  EXPECT_TRUE(back.Contains({7, 7}));
}

}  // namespace
}  // namespace vel
