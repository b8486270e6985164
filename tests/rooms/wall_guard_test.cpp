// The follow camera's wall guard: pulled in front of walls and terrain, back out when clear, and
// never stopped by the followed dinosaur's own body.
#include <gtest/gtest.h>

#include "creature/creature.h"
#include "creature/creature_registry.h"
#include "fixtures/test_world.h"
#include "platform/core/engine.h"
#include "platform/math/quaternion.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "rooms/follow_camera.h"
#include "rooms/protect_camera_from_wall_clip.h"
#include "rooms/rooms_registration.h"

namespace vel::test {
namespace {

// A local player's dinosaur (a kinematic capsule with a tail box reaching back) and the rig:
// a pivot with the follow camera and the guard, the camera its child.
struct GuardWorld {
  // height 1 (the look height) gives a level view.
  explicit GuardWorld(const Vector3& at, float yaw, float height = 1) {
    RegisterCreature(engine);
    RegisterGameRooms(engine);
    world = BuildTestWorld(engine);
    GameObject& dino = engine.CreateGameObject("Player_1234");
    dino.SetLayer(TestWorld::kCreatureLayer);
    dino.transform().SetPosition(at);
    dino.transform().SetRotation(Quaternion::Euler(0, yaw, 0));
    dino.AddComponent<CapsuleCollider>().center = {0, 1, 0};
    dino.AddComponent<Rigidbody>().isKinematic = true;
    player = &dino.AddComponent<Creature>();
    player->isLocalPlayer = true;
    GameObject& tail = engine.CreateGameObject("Tail", &dino.transform());
    tail.transform().SetLocalPosition({0, 1, -1.6f});
    tail.AddComponent<BoxCollider>().size = {0.8f, 0.8f, 1.6f};

    GameObject& rig = engine.CreateGameObject("CameraRig");
    follow = &rig.AddComponent<FollowCamera>();
    follow->pivotRig = true;
    follow->height = height;
    follow->lookHeight = 1;
    follow->positionSharpness = 50;  // settles within a few frames: the test watches the guard
    follow->yawSharpness = 50;
    guard = &rig.AddComponent<ProtectCameraFromWallClip>();
    GameObject& cam = engine.CreateGameObject("Main Camera", &rig.transform());
    cam.AddComponent<Camera>();
  }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) {
      engine.Step(1.0f / 60);
      worstGroundClearance =
          std::min(worstGroundClearance, camera().y - TestWorld::GroundHeight(camera().x, camera().z));
    }
  }
  void Turn(float yaw) { player->transform().SetRotation(Quaternion::Euler(0, yaw, 0)); }
  Vector3 camera() const { return guard->gameObject().transform().GetChild(0)->position(); }

  Engine engine;
  TestWorld world;
  Creature* player = nullptr;
  FollowCamera* follow = nullptr;
  ProtectCameraFromWallClip* guard = nullptr;
  float worstGroundClearance = 1e9f;
};

TEST(WallGuard, ShrinksInFrontOfAWallAndRecoversAsTheDinosaurTurnsAway) {
  // Facing away from the wall (yaw 180, wall 3 m to the north): the camera would sit in it.
  GuardWorld w({256, 60, 296.5f}, 180);
  w.Run(90);
  ASSERT_TRUE(w.guard->protecting());
  const float wallGap = TestWorld::kWallCenter.z - TestWorld::kWallSize.z / 2 - 296.5f;  // 3 m
  EXPECT_NEAR(w.guard->currentDistance(), wallGap - 0.15f, 0.1f);
  EXPECT_LT(w.camera().z, TestWorld::kWallCenter.z - TestWorld::kWallSize.z / 2);

  w.Turn(0);  // the view now looks at the wall from the open side
  w.Run(3);
  EXPECT_LT(w.guard->currentDistance(), 5.0f);  // returns smoothly, not in one jump
  w.Run(120);
  EXPECT_FALSE(w.guard->protecting());
  EXPECT_NEAR(w.guard->currentDistance(), 5.0f, 1e-3f);
  EXPECT_GT(w.worstGroundClearance, 0.0f);
}

TEST(WallGuard, TheDinosaursOwnBodyIsNoWall) {
  // In the open, the tail box lies straight on the sweep's path behind the pivot.
  GuardWorld w({200, 60, 150}, 0);
  w.Run(60);
  EXPECT_FALSE(w.guard->protecting());
  EXPECT_NEAR(w.guard->currentDistance(), 5.0f, 1e-3f);
}

TEST(WallGuard, NeverInsideTheTerrainAtTheCliff) {
  // At the foot of the mesa's cliff (x 392, 16 m high), camera high behind: turn all the way round.
  GuardWorld w({388, 60, 256}, -90, 3);
  for (int yaw = -90; yaw <= 270; yaw += 15) {
    w.Turn(static_cast<float>(yaw));
    w.Run(20);
    EXPECT_LT(w.camera().x, TestWorld::kMesaArea[0]) << "yaw " << yaw;
  }
  EXPECT_GT(w.worstGroundClearance, 0.0f);
}

TEST(WallGuard, TargetsAndDistanceLimits) {
  GuardWorld w({200, 60, 150}, 0);
  w.Run(1);  // started: original 5, closest 0.6
  struct Case {
    float z, target;
  };
  for (const Case c : {Case{-2, 1.85f}, Case{-0.3f, 0.6f}, Case{-9, 5}, Case{-0.05f, 0.6f}})
    EXPECT_NEAR(w.guard->TargetForHit(c.z), c.target, 1e-5f) << "hit at z " << c.z;

  w.guard->SetDistances(10, 12);
  EXPECT_FLOAT_EQ(w.guard->closestDistance, 9);
  w.guard->SetDistances(10, 3);
  EXPECT_FLOAT_EQ(w.guard->closestDistance, 3);
  w.guard->SetDistances(-1, 3);  // refused: the limits stay
  EXPECT_FLOAT_EQ(w.guard->originalDistance(), 10);
  w.Run(120);
  EXPECT_NEAR(w.guard->currentDistance(), 10, 0.01f);
}

TEST(WallGuard, AClosestDistanceBeyondTheNormalOneIsCutAtStart) {
  GuardWorld w({200, 60, 150}, 0);
  w.guard->closestDistance = 6;
  w.Run(1);
  EXPECT_FLOAT_EQ(w.guard->closestDistance, 1);
}

}  // namespace
}  // namespace vel::test
