// The held on-screen buttons of the player's HUD and the camera that follows the player.
#include <gtest/gtest.h>

#include "creature/creature.h"
#include "creature/creature_registry.h"
#include "platform/core/engine.h"
#include "platform/input/input_module.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/hold_button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_module.h"
#include "rooms/follow_camera.h"
#include "rooms/rooms_registration.h"

namespace vel::test {
namespace {

// A canvas with one attack button that counts its presses and releases. The screen size is fixed
// and the button, 100 by 100, is placed at (100, 100), so the default touch point lands on it and
// (400, 400) lies well off it.
struct HoldWorld {
  HoldWorld() {
    RegisterUI(engine).SetScreenSize(800, 600);
    RegisterGameRooms(engine);
    GameObject& canvas = engine.CreateGameObject("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject& b = engine.CreateGameObject("AttackButton", &canvas.transform());
    RectTransform& rt = EnsureRectTransform(b);
    rt.SetAnchors({0, 0}, {0, 0});
    rt.SetSizeDelta({100, 100});
    rt.SetAnchoredPosition({100, 100});
    b.AddComponent<Image>();
    button = &b.AddComponent<Button>();
    hold = &b.AddComponent<HoldButton>();
    // Both listeners capture this, so a HoldWorld must stay where it was built and not be copied
    // or moved.
    hold->onPress.AddListener([this] { ++presses; });
    hold->onRelease.AddListener([this] { ++releases; });
    engine.Step(0.02f);
  }
  // Queues one touch event and runs one frame to have it handled, so the counters can be checked
  // right after the call.
  void Touch(int finger, TouchPhase phase, Vector2 at = {100, 100}) {
    engine.GetModule<InputModule>()->queue().QueueTouch(finger, phase, at);
    engine.Step(0.02f);
  }
  Engine engine;
  Button* button = nullptr;
  HoldButton* hold = nullptr;
  int presses = 0, releases = 0;
};

TEST(HoldButton, PressAndReleaseFollowTheFingerThatHoldsIt) {
  HoldWorld w;
  w.Touch(0, TouchPhase::Began);
  EXPECT_EQ(w.presses, 1);
  EXPECT_TRUE(w.hold->isHeld());
  w.Touch(1, TouchPhase::Began);  // a second finger adds nothing, and its lifting ends nothing
  w.Touch(1, TouchPhase::Ended);
  EXPECT_EQ(w.presses, 1);
  EXPECT_EQ(w.releases, 0);
  w.Touch(0, TouchPhase::Moved, {400, 400});  // slides off: still held
  EXPECT_EQ(w.releases, 0);
  // The finger lifts far outside the button and still ends the hold: the release goes by the
  // finger, not by its position.
  w.Touch(0, TouchPhase::Ended, {400, 400});
  EXPECT_EQ(w.releases, 1);
  EXPECT_FALSE(w.hold->isHeld());
}

TEST(HoldButton, ADisabledButtonIsNotPressedAndSwitchingOffReleases) {
  HoldWorld w;
  w.button->SetInteractable(false);
  w.Touch(0, TouchPhase::Began);
  w.Touch(0, TouchPhase::Ended);
  EXPECT_EQ(w.presses, 0);
  EXPECT_EQ(w.releases, 0);

  w.button->SetInteractable(true);
  w.Touch(0, TouchPhase::Began);
  EXPECT_EQ(w.presses, 1);
  // The release is expected at once, with no frame in between.
  w.hold->gameObject().SetActive(false);  // held when the HUD goes away: the action must end
  EXPECT_EQ(w.releases, 1);
  // The finger lifts only now, after the hold has already ended, and must not cause a second
  // release.
  w.Touch(0, TouchPhase::Ended);
  EXPECT_EQ(w.releases, 1);
}

struct CameraWorld {
  CameraWorld() {
    RegisterCreature(engine);
    RegisterGameRooms(engine);
    GameObject& cam = engine.CreateGameObject("Main Camera");
    // This starting place is what the test without a target later expects to find untouched.
    cam.transform().SetPosition({0, 5, -10});
    follow = &cam.AddComponent<FollowCamera>();
  }
  // The default of 300 frames is 6 s of game time, enough for the camera's gradual approach to
  // come to rest.
  void Settle(int frames = 300) {
    for (int i = 0; i < frames; ++i) engine.Step(0.02f);
  }
  Creature& MakeCreature(const char* name, bool local, float size) {
    GameObject& g = engine.CreateGameObject(name);
    Creature& c = g.AddComponent<Creature>();
    // Set before the first frame, so the creature is already known as the local player or not when
    // it starts.
    c.isLocalPlayer = local;
    engine.Step(0.02f);  // started: its start takes the size from the object
    c.SetScale(size);
    return c;
  }
  Transform& cam() { return follow->transform(); }
  Engine engine;
  FollowCamera* follow = nullptr;
};

TEST(FollowCamera, SettlesBehindAndAboveTheLocalPlayerAndLooksAtIt) {
  struct Case {
    float yaw, size, factor;
  };
  // The factor follows the size but is limited: size 0.5 gives 0.5, while size 10 gives 3. The
  // largest creature is therefore viewed from 24 behind and 12 above, not from 80 and 40.
  for (const Case c : {Case{0, 1, 1}, Case{90, 1, 1}, Case{200, 0.5f, 0.5f}, Case{45, 10, 3}}) {
    SCOPED_TRACE(testing::Message() << "yaw " << c.yaw << " size " << c.size);
    CameraWorld w;
    // A decoy far away: a camera that took any creature instead of the local player would end up
    // nowhere near the wanted place.
    w.MakeCreature("Other", false, 1).transform().SetPosition({50, 0, 50});
    Creature& player = w.MakeCreature("Player_1234", true, c.size);
    player.transform().SetPosition({10, 2, -4});
    player.transform().SetRotation(Quaternion::Euler(0, c.yaw, 0));
    w.Settle();
    const Vector3 at = player.transform().position();
    const Vector3 back = Quaternion::Euler(0, c.yaw, 0) * Vector3(0, 0, -1);
    // For yaw 0 and size 1 the player at (10, 2, -4) wants the camera at (10, 6, -12), looking at
    // the point (10, 3.5, -4).
    const Vector3 wanted = at + back * (8 * c.factor) + Vector3(0, 4 * c.factor, 0);
    EXPECT_LT(Vector3::Distance(w.cam().position(), wanted), 0.05f);
    const Vector3 look = (at + Vector3(0, 1.5f * c.factor, 0) - w.cam().position()).normalized();
    EXPECT_LT(Vector3::Distance(w.cam().forward(), look), 1e-3f);
  }
}

TEST(FollowCamera, FollowsAMovingTargetAndStaysPutWithoutOne) {
  CameraWorld w;
  w.Settle(10);
  EXPECT_EQ(w.cam().position(), Vector3(0, 5, -10));  // nobody to follow
  Creature& player = w.MakeCreature("Player_1234", true, 1);
  // Turns false once the object is destroyed, which proves below that the camera stays put because
  // its target is really gone.
  Ref<GameObject> alive(&player.gameObject());
  for (int i = 0; i < 400; ++i) {
    player.transform().SetPosition({0, 0, i * 0.1f});  // walks north at 5 m/s
    w.engine.Step(0.02f);
  }
  const Vector3 at = player.transform().position();
  // At rest the camera would be 8 behind. The last step leaves the player at z 39.9, so it must be
  // between 29.9 and 33.9.
  EXPECT_LT(w.cam().position().z, at.z - 6);   // trails behind
  EXPECT_GT(w.cam().position().z, at.z - 10);  // but keeps up
  EXPECT_NEAR(w.cam().position().y, 4, 0.1f);
  // Gone: the camera stays where it was.
  w.engine.Destroy(&player.gameObject());
  w.engine.Step(0.02f);
  // Taken after the frame that carries out the destruction, so only movement without a target
  // would show.
  const Vector3 last = w.cam().position();
  w.Settle(20);
  EXPECT_FALSE(alive);
  EXPECT_EQ(w.cam().position(), last);
}

}  // namespace
}  // namespace vel::test
