/*
 * Casts rays, sweeps and overlap spheres into small scenes and compares the answers with distances
 * worked out from the box sizes. A test places objects first, steps or syncs where the scene needs
 * it, then queries the fixture's physics world and reads the hit. Box helpers take a centre and
 * full size, so a box 1 deep at z = 5 shows its near face at 4.5. The later tests turn from
 * geometry to freshness: what a query must see after objects move, change layer, switch off or
 * come to rest, and whether equal distances are settled the same way each time.
 */
#include <algorithm>

#include "fixtures/test_world.h"
#include "physics_test_util.h"
#include "platform/physics/mesh_collider.h"

namespace vel {
namespace {

using QueryTest = PhysicsTest;

// Keeps the order of the hits and any repeats, so comparing the result with a list checks order
// and count as well as who was hit.
std::vector<std::string> Names(const std::vector<RaycastHit>& hits) {
  std::vector<std::string> out;
  for (const RaycastHit& h : hits) out.push_back(h.name());
  return out;
}

// For a collider without a body, rigidbody is null and transform is the collider's own object.
// HitsOnABodyNameTheChildColliderAndTheBody shows how both differ once a body owns the collider.
TEST_F(QueryTest, RayHitCarriesPointNormalDistanceAndCollider) {
  GameObject& ground = Ground(0);
  ground.SetLayer(6);
  auto hit = physics.Raycast({1, 10, 2}, Vector3::down, 100);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, 0, 1e-3f);
  EXPECT_NEAR(hit->point.x, 1, 1e-3f);
  EXPECT_NEAR(hit->distance, 10, 1e-3f);
  EXPECT_EQ(hit->normal, Vector3::up);
  EXPECT_EQ(hit->collider, ground.GetComponent<Collider>());
  EXPECT_EQ(hit->rigidbody, nullptr);
  EXPECT_EQ(hit->transform, &ground.transform());
  EXPECT_EQ(hit->name(), "Ground");
  EXPECT_EQ(hit->layer(), 6);
  // The surface is 10 below the start, so a reach of 9.9 ends 0.1 above it.
  EXPECT_FALSE(physics.Raycast({1, 10, 2}, Vector3::down, 9.9f)) << "too short";
  EXPECT_FALSE(physics.Raycast({1, 10, 2}, Vector3::up)) << "nothing above";
  EXPECT_FALSE(physics.Raycast({1, 10, 2}, Vector3::zero)) << "no direction";
}

// The direction has length 7, yet the distance must come back in world units: 50, not 50 / 7.
// Leaving out the maximum distance must not cut the ray short.
TEST_F(QueryTest, DirectionNeedNotBeUnitAndDistanceMayBeInfinite) {
  Ground(0);
  auto hit = physics.Raycast({0, 50, 0}, {0, -7, 0});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 50, 1e-3f);
}

// The three boxes stand in line, near faces at z = 1.5 (Ignored), 4.5 (Near) and 9.5 (Far). Each
// mask therefore reveals itself by the first name it lets through.
TEST_F(QueryTest, LayerMaskPicksLayersAndTheDefaultSkipsIgnoreRaycast) {
  StaticBox("Near", {0, 0, 5}, {2, 2, 1}, 3);
  StaticBox("Far", {0, 0, 10}, {2, 2, 1}, 5);
  StaticBox("Ignored", {0, 0, 2}, {2, 2, 1}, LayerMask::IgnoreRaycastLayer);
  auto first = physics.Raycast({0, 0, 0}, Vector3::forward);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->name(), "Near");
  auto onlyFive = physics.Raycast({0, 0, 0}, Vector3::forward, 100, LayerMask::Bit(5));
  ASSERT_TRUE(onlyFive);
  EXPECT_EQ(onlyFive->name(), "Far");
  EXPECT_NEAR(onlyFive->distance, 9.5f, 1e-3f);
  auto all = physics.Raycast({0, 0, 0}, Vector3::forward, 100, LayerMask::AllLayers);
  ASSERT_TRUE(all);
  EXPECT_EQ(all->name(), "Ignored");
  // No box is on layer 7, so the ray passes through all three and finds nothing.
  EXPECT_FALSE(physics.Raycast({0, 0, 0}, Vector3::forward, 100, LayerMask::Bit(7)));
}

TEST_F(QueryTest, TriggerModes) {
  StaticBox("Trigger", {0, 0, 5}, {2, 2, 1}, 0, true);
  StaticBox("Solid", {0, 0, 10}, {2, 2, 1});
  // Returns the nearest hit's name for one trigger mode. The trigger stands in front of the solid
  // box, so "Solid" means the trigger was passed over, not that it was out of reach.
  auto name = [&](QueryTriggerInteraction q) {
    auto h = physics.Raycast({0, 0, 0}, Vector3::forward, 100, LayerMask::AllLayers, q);
    return h ? h->name() : std::string("none");
  };
  EXPECT_EQ(name(QueryTriggerInteraction::UseGlobal), "Trigger");
  EXPECT_EQ(name(QueryTriggerInteraction::Collide), "Trigger");
  EXPECT_EQ(name(QueryTriggerInteraction::Ignore), "Solid");
  // From here UseGlobal must give the other answer, while an explicit Collide still overrides the
  // flag.
  physics.queriesHitTriggers = false;
  EXPECT_EQ(name(QueryTriggerInteraction::UseGlobal), "Solid");
  EXPECT_EQ(name(QueryTriggerInteraction::Collide), "Trigger");
  EXPECT_TRUE(physics.CheckSphere({0, 0, 5}, 0.1f, LayerMask::AllLayers, QueryTriggerInteraction::Collide));
  // Same place and radius as the check above. With the mode left out the global flag decides, and
  // it is now off.
  EXPECT_FALSE(physics.CheckSphere({0, 0, 5}, 0.1f));
}

// A ray or sweep starting inside a shape skips that shape and still finds what lies beyond.
class StartInsideTest : public PhysicsTest, public ::testing::WithParamInterface<std::string> {
protected:
  // Builds the shape named by the test parameter around the origin, where the rays start. A name
  // that matches none of the branches would give an object without a collider.
  GameObject& Container() {
    GameObject& go = engine.CreateGameObject("Container");
    const std::string& kind = GetParam();
    if (kind == "box") go.AddComponent<BoxCollider>().size = {2, 2, 2};
    if (kind == "sphere") go.AddComponent<SphereCollider>().radius = 1;
    if (kind == "capsule") {
      auto& c = go.AddComponent<CapsuleCollider>();
      c.direction = 2;
      c.radius = 1;
      c.height = 3;
    }
    if (kind == "mesh") {
      auto& m = go.AddComponent<MeshCollider>();
      // Only vertices are given, no triangles: the eight corners of a cube from -1 to 1, the same
      // space the box case fills.
      m.vertices = {{-1, -1, -1}, {1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {-1, 1, 1}, {1, 1, 1}};
    }
    // The same box again, but owned by a Rigidbody, so the rule is tried on a body's collider as
    // well as on static ones.
    if (kind == "body") {
      go.AddComponent<BoxCollider>().size = {2, 2, 2};
      go.AddComponent<Rigidbody>().useGravity = false;
    }
    return go;
  }
};

// The single-hit ray, the list of all hits and the sphere sweep must agree on leaving out the
// surrounding shape. The last ray proves that the shape can be hit at all; without it a missing
// collider would pass the earlier checks.
TEST_P(StartInsideTest, RayAndSweepSkipTheShapeAroundTheirStart) {
  Container();
  StaticBox("Beyond", {0, 0, 6}, {4, 4, 1});
  auto ray = physics.Raycast({0, 0, 0}, Vector3::forward);
  ASSERT_TRUE(ray);
  EXPECT_EQ(ray->name(), "Beyond");
  // Beyond is centred at 6 and 1 deep, so its near face is at 6 - 0.5 = 5.5.
  EXPECT_NEAR(ray->distance, 5.5f, 1e-3f);
  EXPECT_EQ(Names(physics.RaycastAll({0, 0, 0}, Vector3::forward)), std::vector<std::string>{"Beyond"});
  auto sweep = physics.SphereCast({0, 0, 0}, 0.25f, Vector3::forward);
  ASSERT_TRUE(sweep);
  EXPECT_EQ(sweep->name(), "Beyond");
  // The sphere's centre stops one radius before the face: 5.5 - 0.25 = 5.25.
  EXPECT_NEAR(sweep->distance, 5.25f, 2e-3f);
  // From outside, the same shape is hit.
  auto outside = physics.Raycast({0, 0, -5}, Vector3::forward);
  ASSERT_TRUE(outside);
  EXPECT_EQ(outside->name(), "Container");
}

// These strings must match the ones Container compares with. A misspelt one leaves no collider,
// and the ray from outside would then report Beyond instead of Container.
INSTANTIATE_TEST_SUITE_P(Shapes, StartInsideTest, ::testing::Values("box", "sphere", "capsule", "mesh", "body"));

// The boxes are created in the order C, A, B, so a list in creation order would fail. Aside covers
// x from 4 to 6 and lies off the ray.
TEST_F(QueryTest, RaycastAllReportsEachColliderOnceNearestFirst) {
  StaticBox("C", {0, 0, 9}, {2, 2, 1});
  StaticBox("A", {0, 0, 3}, {2, 2, 1});
  StaticBox("B", {0, 0, 6}, {2, 2, 1});
  StaticBox("Aside", {5, 0, 6}, {2, 2, 1});
  const auto hits = physics.RaycastAll({0, 0, 0}, Vector3::forward, 20);
  EXPECT_EQ(Names(hits), (std::vector<std::string>{"A", "B", "C"}));
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_NEAR(hits[1].distance, 5.5f, 1e-3f);
  // A reach of 7 takes in the near faces at 2.5 and 5.5 but not C's at 8.5.
  EXPECT_EQ(Names(physics.RaycastAll({0, 0, 0}, Vector3::forward, 7)), (std::vector<std::string>{"A", "B"}));
}

// The wall fills z from 9.5 to 10.5. A line ending at 9 stops short of it, and the line run
// backwards from 12 must meet the far face, at 10.5.
TEST_F(QueryTest, LinecastStopsAtTheEnd) {
  StaticBox("Wall", {0, 0, 10}, {4, 4, 1});
  EXPECT_FALSE(physics.Linecast({0, 0, 0}, {0, 0, 9}));
  auto hit = physics.Linecast({0, 0, 0}, {0, 0, 12});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.z, 9.5f, 1e-3f);
  EXPECT_EQ(hit->normal, Vector3::back);
  auto back = physics.Linecast({0, 0, 12}, {0, 0, 0});
  ASSERT_TRUE(back);
  EXPECT_NEAR(back->point.z, 10.5f, 1e-3f);
}

// The distance is how far the centre moves, 9.5 - 0.5 = 9, while the point lies on the wall itself
// at z = 9.5. Distance and point.z therefore differ by the radius.
TEST_F(QueryTest, SphereCastMeasuresTheCentreTravel) {
  StaticBox("Wall", {0, 0, 10}, {4, 4, 1});
  auto hit = physics.SphereCast({0, 0, 0}, 0.5f, Vector3::forward, 20);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 9.0f, 2e-3f);
  EXPECT_NEAR(hit->point.z, 9.5f, 2e-3f);
  EXPECT_NEAR(hit->normal.z, -1, 1e-3f);
  // Passes beside the wall when the sphere clears its edge.
  EXPECT_FALSE(physics.SphereCast({2.6f, 0, 0}, 0.5f, Vector3::forward, 20));
  // The wall ends at x = 2. A sphere of radius 0.5 at x = 2.4 reaches in to 1.9 and touches; at
  // 2.6 it reaches only 2.1 and misses.
  EXPECT_TRUE(physics.SphereCast({2.4f, 0, 0}, 0.5f, Vector3::forward, 20));
}

TEST_F(QueryTest, SphereCastAllFindsEverythingAlongThePathButWhatItStartsIn) {
  // The follow camera sweeps back from the pivot: the player's own body around the start
  // must not count, a trigger is reported (the caller filters it), walls in order.
  Rigidbody& player = DropCapsule(engine, {0, 0, 0}, 0.5f, 2, 1, TestWorld::kCreatureLayer, "Player");
  player.useGravity = false;
  StaticBox("WallFar", {0, 0, -8}, {4, 4, 0.5f});
  StaticBox("WallNear", {0, 0, -4}, {4, 4, 0.5f});
  StaticBox("Fog", {0, 0, -2}, {4, 4, 0.5f}, 0, true);
  const auto hits = physics.SphereCastAll({0, 0.3f, 0}, 0.2f, Vector3::back, 10);
  EXPECT_EQ(Names(hits), (std::vector<std::string>{"Fog", "WallNear", "WallFar"}));
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_TRUE(hits[0].collider->isTrigger);
  // Centre of the near wall, less half its thickness, less the sphere's radius: 4 - 0.25 - 0.2 =
  // 3.55.
  EXPECT_NEAR(hits[1].distance, 4 - 0.25f - 0.2f, 2e-3f);
  const auto solid = physics.SphereCastAll({0, 0.3f, 0}, 0.2f, Vector3::back, 10, LayerMask::AllLayers,
                                           QueryTriggerInteraction::Ignore);
  EXPECT_EQ(Names(solid), (std::vector<std::string>{"WallNear", "WallFar"}));
}

TEST_F(QueryTest, OverlapAndCheckSphere) {
  StaticBox("Box", {0, 0, 0}, {2, 2, 2}, 3);
  StaticBox("Trig", {5, 0, 0}, {2, 2, 2}, 0, true);
  // The box's top is at y = 1. The sphere's lowest point is 0.9 here and overlaps; in the next
  // check it is 1.1 and leaves a gap.
  EXPECT_TRUE(physics.CheckSphere({0, 1.4f, 0}, 0.5f));
  EXPECT_FALSE(physics.CheckSphere({0, 1.6f, 0}, 0.5f));
  EXPECT_TRUE(physics.CheckSphere({0, 0, 0}, 0.1f)) << "wholly inside counts";
  EXPECT_FALSE(physics.CheckSphere({0, 0, 0}, 0.5f, LayerMask::Bit(4)));
  // The sphere covers x from 0.5 to 4.5, which reaches into Box (up to 1) and Trig (from 4).
  // Ignoring triggers must then leave Box alone in the list.
  const auto around = physics.OverlapSphere({2.5f, 0, 0}, 2);
  EXPECT_EQ(around.size(), 2u);
  const auto solid = physics.OverlapSphere({2.5f, 0, 0}, 2, LayerMask::AllLayers, QueryTriggerInteraction::Ignore);
  ASSERT_EQ(solid.size(), 1u);
  EXPECT_EQ(solid[0]->name(), "Box");
}

// A hit on a compound body has two owners. Collider, name and layer come from the child that was
// struck, while rigidbody and transform come from the body at the root.
TEST_F(QueryTest, HitsOnABodyNameTheChildColliderAndTheBody) {
  GameObject& root = engine.CreateGameObject("Creature");
  root.SetLayer(9);
  root.transform().SetPosition({0, 0, 10});
  root.AddComponent<BoxCollider>().size = {1, 1, 1};
  GameObject& head = engine.CreateGameObject("Head", &root.transform());
  head.SetLayer(10);
  head.transform().SetLocalPosition({0, 3, 0});
  auto& headBall = head.AddComponent<SphereCollider>();
  // The body is added after both colliders exist and still has to take them over, including the
  // one on the child object.
  Rigidbody& body = root.AddComponent<Rigidbody>();
  body.useGravity = false;
  auto hit = physics.Raycast({0, 3, 0}, Vector3::forward);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, &headBall);
  EXPECT_EQ(hit->rigidbody, &body);
  EXPECT_EQ(hit->transform, &root.transform());
  EXPECT_EQ(hit->name(), "Head");
  EXPECT_EQ(hit->layer(), 10);
  EXPECT_NEAR(hit->distance, 9.5f, 1e-3f);
  EXPECT_EQ(headBall.attachedRigidbody(), &body);
  // Layer masks apply per collider of the body.
  EXPECT_FALSE(physics.Raycast({0, 3, 0}, Vector3::forward, 100, LayerMask::Bit(9)));
  auto low = physics.Raycast({0, 0, 0}, Vector3::forward, 100, LayerMask::Bit(9));
  ASSERT_TRUE(low);
  EXPECT_EQ(low->name(), "Creature");
  const auto near = physics.OverlapSphere({0, 3, 10}, 0.1f);
  ASSERT_EQ(near.size(), 1u);
  EXPECT_EQ(near[0], &headBall);
}

TEST_F(QueryTest, NewCollidersAreSeenAtOnceMovedOnesAfterASync) {
  GameObject& box = StaticBox("Box", {0, 0, 5}, {2, 2, 1});
  EXPECT_TRUE(physics.Raycast({0, 0, 0}, Vector3::forward)) << "no step needed for a new collider";
  box.transform().SetPosition({0, 10, 5});
  // A changed position is handed to the queries by this call. Adding, switching off, switching on
  // and destroying are expected to show without it.
  physics.SyncTransforms();
  EXPECT_FALSE(physics.Raycast({0, 0, 0}, Vector3::forward));
  EXPECT_TRUE(physics.Raycast({0, 10, 0}, Vector3::forward));
  box.SetActive(false);
  EXPECT_FALSE(physics.Raycast({0, 10, 0}, Vector3::forward)) << "inactive objects are gone";
  box.SetActive(true);
  EXPECT_TRUE(physics.Raycast({0, 10, 0}, Vector3::forward));
  engine.DestroyImmediate(&box);
  EXPECT_FALSE(physics.Raycast({0, 10, 0}, Vector3::forward));
}

// A ray whose layers hold only objects at rest walks the broadphase's resting tree alone; what
// moves onto those layers, joins them or moves over the ray must still be seen at once.
TEST_F(QueryTest, RaysOnRestingLayersStillSeeWhatMovesJoinsOrChangesLayer) {
  Ground(0);
  Rigidbody& ball = Ball({3, 1, 0});
  ball.gameObject().SetLayer(3);
  ball.useGravity = false;
  ball.SetVelocity({0, 0, 0.5f});
  // Starts out of sight: the downward rays begin near y = 10 and are 20 long, so they end far
  // above y = -20.
  GameObject& box = StaticBox("Box", {0, -20, 0}, {1, 1, 1});
  Steps(4);
  const int groundLayer = LayerMask::Bit(0);
  // Names the first thing on layer 0 under a point, looking from 10 above it to 10 below. The mask
  // is what keeps the ball out of the answers until it changes layer.
  auto below = [&](const Vector3& at) {
    const auto hit = physics.Raycast(at + Vector3(0, 10, 0), Vector3::down, 20, groundLayer);
    return hit ? hit->name() : std::string("none");
  };
  EXPECT_EQ(below({0, 0, 0}), "Ground");
  EXPECT_EQ(below(ball.transform().position()), "Ground") << "the ball is on another layer";

  box.transform().SetPosition({0, 5, 0});
  Steps(1);
  EXPECT_EQ(below({0, 0, 0}), "Box") << "a static collider just moved";
  Steps(4);
  EXPECT_EQ(below({0, 0, 0}), "Box") << "and once it rests again";
  // Both the box and the ground under it, so the moved box must neither hide the ground nor be
  // listed twice.
  EXPECT_EQ(physics.RaycastAll({0, 10, 0}, Vector3::down, 20, groundLayer).size(), 2u);

  ball.gameObject().SetLayer(0);
  Steps(1);
  EXPECT_EQ(below(ball.transform().position()), "Ball") << "a moving body that joined the layer";
  ball.SetVelocity(Vector3::zero);
  // Three seconds at 0.02 s a step. Gravity is off for the ball, so with zero velocity it stays
  // where it is, above the ground.
  Steps(150);
  EXPECT_EQ(below(ball.transform().position()), "Ball") << "a body at rest";

  StaticBox("New", {6, 2, 0}, {1, 1, 1});
  EXPECT_EQ(below({6, 0, 0}), "New") << "a collider added since the last step";
  box.SetActive(false);
  EXPECT_EQ(below({0, 0, 0}), "Ground") << "a collider that left";
}

// Boxes lying one on another are hit at the same distance; the first one the broadphase hands
// over wins. A ray that can accept only resting objects must pick the one the whole walk picks,
// and the whole walk is taken again once a moving body joins the ray's layer.
TEST_F(QueryTest, HitsAtTheSameDistanceGoToTheSameColliderWhetherOrNotSomethingMoves) {
  for (int boxes = 2; boxes <= 6; ++boxes) {
    SCOPED_TRACE(boxes);
    // A fresh engine for each count, so boxes from the previous round cannot join the tie.
    Engine e;
    PhysicsWorld& world = RegisterPhysics(e);
    auto box = [&](const std::string& name, const Vector3& at, int layer) {
      GameObject& go = e.CreateGameObject(name);
      go.SetLayer(layer);
      go.transform().SetPosition(at);
      go.AddComponent<BoxCollider>().size = {2, 2, 2};
    };
    // All boxes share one place, with their tops at y = 1. Every one is hit at distance 9, and
    // nothing but the order of the walk can choose between them.
    for (int i = 0; i < boxes; ++i) box("Box" + std::to_string(i), {0, 0, 0}, 5);
    // Twelve more boxes, three at each of four spots, on a layer the mask leaves out. They lie at
    // z = 3 to 5, clear of the ray, and can change the walk but not the set of hits.
    for (int i = 0; i < 12; ++i) box("Other" + std::to_string(i), {3.0f * static_cast<float>(i % 4), 0, 4}, 6);
    for (int i = 0; i < 3; ++i) e.Step(kDt);
    const Vector3 from{0.3f, 10, -0.2f};
    const auto resting = world.Raycast(from, Vector3::down, 20, LayerMask::Bit(5));
    const std::vector<std::string> restingAll = Names(world.RaycastAll(from, Vector3::down, 20, LayerMask::Bit(5)));
    GameObject& mover = e.CreateGameObject("Mover");
    mover.SetLayer(5);
    // Far from the ray, so it can never be the hit. Its presence on layer 5 is all that matters,
    // and no step is run before the second cast.
    mover.transform().SetPosition({40, 0, 40});
    mover.AddComponent<SphereCollider>();
    mover.AddComponent<Rigidbody>().useGravity = false;
    const auto walked = world.Raycast(from, Vector3::down, 20, LayerMask::Bit(5));
    // Both must hold a hit before their names are read below.
    ASSERT_TRUE(resting && walked);
    EXPECT_EQ(resting->name(), walked->name());
    // The full list must also keep its order, since all its entries are tied.
    EXPECT_EQ(restingAll, Names(world.RaycastAll(from, Vector3::down, 20, LayerMask::Bit(5))));
  }
}

TEST_F(QueryTest, QueriesAfterAStepSeeBodiesWhereTheyEnded) {
  Rigidbody& fast = Ball({0, 10, 0}, 0.25f);
  fast.useGravity = false;
  fast.SetVelocity({0, 0, 50});  // a metre per step, more than its size
  Steps(5);
  const Vector3 at = fast.transform().position();
  EXPECT_NEAR(at.z, 5, 1e-3f);
  // Comes in from the side, across the path of travel. A pose one step old would be a metre
  // behind, and a ball of radius 0.25 would be missed.
  auto hit = physics.Raycast(at + Vector3(5, 0, 0), Vector3::left, 10);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->rigidbody, &fast);
  EXPECT_TRUE(physics.CheckSphere(at, 0.1f));
}

TEST_F(QueryTest, ColliderGeometryHelpers) {
  GameObject& go = StaticBox("Box", {1, 2, 3}, {2, 4, 6});
  // Doubles only x: the box is then 4 wide around x = 1 and spans -1 to 3. The values 3, 2.9 and
  // 3.1 below all refer to that right face.
  go.transform().SetLocalScale({2, 1, 1});
  auto* box = go.GetComponent<BoxCollider>();
  const Bounds b = box->bounds();
  EXPECT_EQ(b.center, Vector3(1, 2, 3));
  EXPECT_EQ(b.size(), Vector3(4, 4, 6));
  EXPECT_EQ(box->ClosestPoint({10, 2, 3}), Vector3(3, 2, 3));
  EXPECT_EQ(box->ClosestPoint({1.5f, 2, 3}), Vector3(1.5f, 2, 3)) << "inside: the point itself";
  EXPECT_TRUE(box->Contains({2.9f, 2, 3}));
  EXPECT_FALSE(box->Contains({3.1f, 2, 3}));
  // The helpers above already answered with the new scale before this call. The sync is for the
  // raycast, which reads the physics world's own shape.
  physics.SyncTransforms();
  auto hit = physics.Raycast({10, 2, 3}, Vector3::left);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.x, 3, 1e-3f) << "the collider scales with its object";
}

}  // namespace
}  // namespace vel
