// The first-person kit: the walker's movement rules, the look's pitch limit, the touch stick
// and buttons, the quick turn, the example weapon, and the footstep choice of short lists.
#include <gtest/gtest.h>

#include <set>

#include "kit/first_person/fp_button.h"
#include "kit/first_person/fp_camera_look.h"
#include "kit/first_person/fp_controller.h"
#include "kit/first_person/fp_fast_turn.h"
#include "kit/first_person/fp_foot_steps.h"
#include "kit/first_person/fp_input.h"
#include "kit/first_person/fp_joystick.h"
#include "kit/first_person/weapon_example.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/math/random.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/physics_world.h"
#include "platform/ui/pointer_event_data.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_module.h"

namespace vel {
namespace {

// The tests build small scenes in code, write a component's inputs or call its pointer handlers,
// step the engine by a fixed 0.02 s and read the component's fields. Walker supplies a player on a
// floor and Stick a joystick with its knob, while the other tests make just the objects they need.
// Both helpers assemble their objects inactive and activate them last, so the components start
// with their references in place. A control pressed through the walker's buttons or stick needs
// two steps to move it: one frame reads it and the next fixed step acts on it.
constexpr float kDt = 0.02f;

// The name doubles as the asset path, which is how the tests tell which clip a source was given.
Asset<AudioClip> Clip(const std::string& name) {
  auto c = std::make_shared<AudioClip>();
  c->name = name;
  c->length = 0.3f;
  return Asset<AudioClip>(c, name);
}

// A walker standing on a wide floor (top at y 0). Without touch controls it is driven by
// setting its inputs directly (there is no input module: the controller keeps what the test
// wrote); with them, by pressing its buttons and setting its stick.
struct Walker {
  // The engine must stay declared before the physics reference, whose initialiser registers the
  // physics module in it. The pointers below are only views of objects that the engine holds.
  Engine engine;
  PhysicsWorld& physics = RegisterPhysics(engine);
  GameObject* body = nullptr;
  CharacterController* capsule = nullptr;
  FP_Controller* fp = nullptr;
  FP_FootSteps* steps = nullptr;
  FP_Input* input = nullptr;
  FP_Button* jump = nullptr;
  FP_Button* run = nullptr;
  FP_Joystick* stick = nullptr;

  explicit Walker(bool withControls = false) {
    // A box one unit high centred at -0.5 puts its top at 0.
    Box("Floor", {0, -0.5f, 0}, {100, 1, 100});
    body = &engine.CreateGameObject("Player");
    // While the body is inactive its components do not start, so the controls and sounds are set
    // before any of them looks for them.
    body->SetActive(false);
    body->transform().SetPosition({0, 1.08f, 0});
    capsule = &body->AddComponent<CharacterController>();
    if (withControls) {
      input = &body->AddComponent<FP_Input>();
      jump = &engine.CreateGameObject("Jump").AddComponent<FP_Button>();
      run = &engine.CreateGameObject("Run").AddComponent<FP_Button>();
      stick = &engine.CreateGameObject("Stick").AddComponent<FP_Joystick>();
      stick->returnRate = 0;  // the test sets the knob and it stays there
      input->mobileInputs.jumpButton = jump;
      input->mobileInputs.runButton = run;
      input->mobileInputs.moveJoystick = stick;
    }
    steps = &body->AddComponent<FP_FootSteps>();
    steps->jumpSound = Clip("Jump");
    steps->landSound = Clip("Land");
    fp = &body->AddComponent<FP_Controller>();
    body->SetActive(true);
  }
  // The size goes to the collider and the transform keeps its scale, so a box can be turned later
  // without distortion.
  GameObject& Box(std::string name, Vector3 centre, Vector3 size) {
    GameObject& g = engine.CreateGameObject(std::move(name));
    g.transform().SetPosition(centre);
    g.AddComponent<BoxCollider>().size = size;
    return g;
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) engine.Step(kDt);
  }
  // The controller's own audio source, added at start for the jump and landing sounds.
  AudioSource* Sound() const { return body->GetComponent<AudioSource>(); }
};

TEST(FP_Controller, DiagonalInputMovesAtSevenTenthsOnEachAxis) {
  Walker w;
  // These steps let the walker settle on the floor, since movement on the ground is what the test
  // measures.
  w.Steps(20);
  ASSERT_TRUE(w.fp->IsGrounded());
  // 0.7071 is one over the square root of two. With both inputs at 1 each axis gets 0.7071 x 6 =
  // 4.24, and together they have length 6, the same speed as straight ahead.
  const std::vector<std::tuple<float, float, float>> cases = {{1, 0, 1}, {0, 1, 1}, {1, 1, 0.7071f}, {-1, 1, 0.7071f}};
  for (auto [x, z, factor] : cases) {
    SCOPED_TRACE(testing::Message() << x << ", " << z);
    w.fp->inputX = x;
    w.fp->inputZ = z;
    w.Steps(1);
    EXPECT_FLOAT_EQ(w.fp->inputModifyFactor, factor);
    EXPECT_NEAR(w.fp->moveDirection.x, x * factor * 6, 1e-4f);
    EXPECT_NEAR(w.fp->moveDirection.z, z * factor * 6, 1e-4f);
  }
}

// Follows one press through its whole life: read by the frame, turned into a jump by the fixed
// step, ignored while held, and accepted again after a release. jumpTimer stays at 0 while the
// button is down and counts grounded steps once it is up.
TEST(FP_Controller, AHeldJumpWaitsForTheKeyToBeLetGo) {
  Walker w(true);
  w.Steps(20);
  ASSERT_TRUE(w.fp->IsGrounded());
  w.jump->OnPointerDown({});
  w.Steps(1);
  EXPECT_EQ(w.fp->jumpState, 1) << "the frame reads the button and plays the jump sound once";
  ASSERT_NE(w.Sound(), nullptr);
  EXPECT_EQ(w.Sound()->clip.path, "Jump");
  w.Steps(1);
  EXPECT_EQ(w.fp->jumpTimer, 0) << "the next fixed step jumps";
  // Rising at more than 7 a second, one step of 0.02 s lifts the body by over 0.14, from about
  // 1.08 to past 1.2.
  EXPECT_GT(w.body->transform().position().y, 1.2f);
  // 80 steps are 1.6 s, well beyond the flight: a launch at 8 under a gravity of 20, for example,
  // is over after 0.8 s.
  w.Steps(80);  // up, down and standing again, the button still held
  ASSERT_TRUE(w.fp->IsGrounded());
  EXPECT_EQ(w.fp->jumpTimer, 0) << "no second jump while held";
  EXPECT_NEAR(w.body->transform().position().y, 1.08f, 0.05f);
  EXPECT_EQ(w.Sound()->clip.path, "Land") << "the landing sounded";
  w.jump->OnPointerUp({});
  // The first step reads the release and the second counts it.
  w.Steps(2);
  EXPECT_EQ(w.fp->jumpTimer, 1) << "one step without the jump";
  w.jump->OnPointerDown({});
  w.Steps(2);
  EXPECT_EQ(w.fp->jumpTimer, 0) << "is enough for the next jump";
  EXPECT_GT(w.fp->moveDirection.y, 7);
}

TEST(FP_Controller, UnderALowCeilingItStaysCrouchedAndSilent) {
  Walker w;
  w.Steps(20);
  w.fp->crouch = true;
  // The capsule needs time to shrink, and it must be low before the ceiling goes in, or the two
  // would overlap.
  w.Steps(30);
  EXPECT_NEAR(w.capsule->height, 1, 0.01f);
  // A height of 1 around -0.5 spans -1 to 0 below the body's origin. The centre moves with the
  // height, so the feet stay on the floor while the head comes down.
  EXPECT_NEAR(w.capsule->center.y, -0.5f, 0.01f);
  // A ceiling 1.3 above the floor: room for the crouched capsule only.
  w.Box("Ceiling", {0, 1.8f, 0}, {10, 1, 10});
  // Standing up, jumping and walking are all asked for at once, so a missing headroom check in one
  // of them would show.
  w.fp->crouch = false;
  w.fp->jump = true;
  w.fp->inputZ = 1;
  w.Steps(5);
  EXPECT_FALSE(w.fp->CanStand());
  EXPECT_NEAR(w.capsule->height, 1, 0.01f) << "stays crouched";
  EXPECT_FLOAT_EQ(w.fp->speed, 2) << "at crouch speed";
  EXPECT_EQ(w.fp->jumpState, 0) << "no jump sound";
  // An empty path means that the source has not been given a clip so far, neither the jump nor the
  // landing.
  EXPECT_EQ(w.Sound()->clip.path, "");
}

TEST(FP_Controller, SlidesDownASlopeTooSteepAndIgnoresTheStick) {
  Walker w;
  w.Steps(5);
  // Away from the floor, a slab tilted 60 degrees about z: its top faces up and toward -x.
  GameObject& ramp = w.Box("Ramp", {200, 0, 0}, {40, 1, 20});
  ramp.transform().SetRotation(Quaternion::Euler(0, 0, 60));
  // Turning up by 60 degrees about z gives (-0.866, 0.5, 0). Half the slab's thickness along it
  // leads from the centre to the surface.
  const Vector3 n = ramp.transform().up();
  const Vector3 onTop = Vector3(200, 0, 0) + n * 0.5f;
  // Resting on it: the lower sphere of the capsule touches the top, the ray down reaches it.
  w.body->transform().SetPosition(onTop + n * 0.5f + Vector3(0, 0.4f, 0));
  // The body and the ramp were moved by hand, so the physics world must learn their new places
  // before the controller casts its ray.
  w.physics.SyncTransforms();
  // The contact and the grounded flag would come from an earlier move. Setting them puts the
  // walker on the slope at once, without a fall onto it first.
  w.fp->contactPoint = onTop;
  w.fp->grounded = true;
  w.fp->inputZ = 1;
  w.Steps(1);
  EXPECT_NEAR(w.fp->hitNormal.y, 0.5f, 1e-3f);
  EXPECT_TRUE(w.fp->sliding);
  EXPECT_FALSE(w.fp->playerControl);
  // Down the slope at slideSpeed (before this step's gravity): along -x and down.
  const Vector3 slide = w.fp->moveDirection + Vector3(0, 20 * kDt, 0);
  // The slope runs down along (-0.5, -0.866), and at a speed of 2 that gives (-1, -1.7321). The
  // gravity added back above is 20 x 0.02 = 0.4.
  EXPECT_NEAR(slide.magnitude(), 2, 1e-3f);
  EXPECT_NEAR(slide.z, 0, 1e-4f) << "the stick's forward push is ignored";
  EXPECT_NEAR(slide.x, -1, 1e-3f);
  EXPECT_NEAR(slide.y, -1.7321f, 1e-3f);
}

TEST(FP_Controller, TheRunButtonWithTheStickForwardRunsAtRunSpeedNotTwice) {
  Walker w(true);
  w.Steps(20);
  w.run->OnPointerDown({});
  // An offset of the full drag radius is a stick pushed all the way, which reads as 1.
  w.stick->stickOffset = {0, w.stick->dragRadius};
  w.Steps(2);  // the frame's update reads the controls, the next fixed step moves
  // The button and the stick both ask for forward here. Their sum has to stay at 1, or the speed
  // below would be 22 instead of 11.
  EXPECT_FLOAT_EQ(w.fp->inputZ, 1);
  EXPECT_FLOAT_EQ(w.fp->speed, 11);
  EXPECT_NEAR(w.fp->moveDirection.z, 11, 1e-3f);
  w.stick->stickOffset = Vector2::zero;
  w.Steps(2);
  EXPECT_FLOAT_EQ(w.fp->inputZ, 1) << "the run button alone walks forward";
  EXPECT_NEAR(w.fp->moveDirection.z, 11, 1e-3f);
}

TEST(FP_FootSteps, AShortListPlaysWhatItHasAndNeverRangesOutside) {
  Random random(3);
  struct Case {
    int count;
    std::set<int> allowed;
  };
  // From two clips on, slot 0 is left out because it holds the clip played last, so four clips
  // choose among 1 to 3. A single clip has to use slot 0, and an empty list gives no step at all.
  const std::vector<Case> cases = {{0, {}}, {1, {0}}, {2, {1}}, {4, {1, 2, 3}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    std::set<int> seen;
    // The generator has a fixed seed, so the run repeats exactly, and 200 draws are ample to meet
    // each of at most three slots.
    for (int i = 0; i < 200; ++i) {
      const std::optional<int> step = FP_FootSteps::ChooseStep(c.count, random);
      EXPECT_EQ(step.has_value(), c.count > 0);
      if (step) seen.insert(*step);
    }
    EXPECT_EQ(seen, c.allowed);
  }
}

TEST(FP_FootSteps, StepsComeFromTheSurfacesListWithoutRepeats) {
  Walker w;
  AudioSource& source = w.body->AddComponent<AudioSource>();
  w.steps->footsteps = {Footsteps{"Untagged", {Clip("A"), Clip("B"), Clip("C")}}, Footsteps{"Wood", {Clip("W")}},
                        Footsteps{"Sand", {}}};
  w.Steps(5);
  ASSERT_EQ(w.fp->SurfaceTag(), "Untagged");
  std::string last;
  // Each played clip is swapped into slot 0, which the next choice skips. That is why two
  // neighbouring steps differ even in a list of three.
  for (int i = 0; i < 30; ++i) {
    w.steps->PlayFootstepSounds(source);
    EXPECT_NE(source.clip.path, last) << "step " << i;
    last = source.clip.path;
  }
  w.steps->ResetFootstepSounds(source);
  EXPECT_EQ(source.clip.path, last) << "the reset plays slot 0: the clip played last";

  // The tag is written by hand and the engine is not stepped afterwards, so the controller cannot
  // replace it with the floor's own tag.
  w.fp->surfaceTag = "Wood";
  for (int i = 0; i < 3; ++i) {
    w.steps->PlayFootstepSounds(source);
    EXPECT_EQ(source.clip.path, "W") << "a single clip is the step every time";
  }
  // The source is emptied first, since a clip left from the wood steps would hide whether these
  // tags play something.
  source.clip = Asset<AudioClip>();
  // Sand has an entry with no clips, and Grass has no entry at all.
  for (const char* tag : {"Sand", "Grass"}) {
    w.fp->surfaceTag = tag;
    w.steps->PlayFootstepSounds(source);
    w.steps->ResetFootstepSounds(source);
    EXPECT_EQ(source.clip.path, "") << tag << ": an empty or missing list plays nothing";
  }
}

TEST(FP_CameraLook, ThePitchStaysWithinItsLimits) {
  Engine engine;
  GameObject& body = engine.CreateGameObject("Player");
  GameObject& head = engine.CreateGameObject("Head", &body.transform());
  FP_CameraLook& look = body.AddComponent<FP_CameraLook>();
  look.PlayerHead = &head.transform();
  engine.Step(kDt);
  // The push is far beyond what the limits allow, in both directions, and 30 frames give the look
  // time to come to rest on them.
  for (float push : {5000.0f, -5000.0f}) {
    look.InputX = 0;
    look.InputY = push;
    for (int i = 0; i < 30; ++i) engine.Step(kDt);
    EXPECT_FLOAT_EQ(look.rotationY, push > 0 ? 60 : -60);
    // Looking up turns the head by -60 degrees about x, and Euler angles read that back as 300.
    EXPECT_NEAR(head.transform().localEulerAngles().x, push > 0 ? 300 : 60, 1e-2f);
  }
  look.InputY = 0;
  look.InputX = 10;
  for (int i = 0; i < 30; ++i) engine.Step(kDt);
  EXPECT_GT(body.transform().eulerAngles().y, 0.5f) << "the horizontal look turns the body";
}

// A stick 200 px wide centred at (200, 200) with its knob, outside any canvas (world units are
// pixels then).
struct Stick {
  Engine engine;
  FP_Joystick* joystick = nullptr;
  RectTransform* knob = nullptr;
  Stick() {
    GameObject& base = engine.CreateGameObject("Joystick");
    // The stick must not start before its knob is assigned below.
    base.SetActive(false);
    RectTransform& rect = base.AddComponent<RectTransform>();
    rect.SetSizeDelta({200, 200});
    base.transform().SetPosition({200, 200, 0});
    GameObject& k = engine.CreateGameObject("Knob");
    knob = &k.AddComponent<RectTransform>();
    joystick = &base.AddComponent<FP_Joystick>();
    joystick->stick = knob;
    base.SetActive(true);
    // The first step lets the joystick start, which is when it takes the knob as its child.
    engine.Step(kDt);
  }
};

TEST(FP_Joystick, AFingerBeyondTheRadiusGivesAUnitVectorAndTheKnobStopsAtTheRadius) {
  Stick s;
  EXPECT_EQ(s.knob->transform().parent(), &s.joystick->transform()) << "the knob is put under the stick";
  int moves = 0;
  s.joystick->OnJoystickMovement.Add(&moves, 1, [&moves](FP_Joystick&, Vector2) { ++moves; });
  PointerEventData e;
  e.position = {200, 200};
  s.joystick->OnPointerDown(e);
  // The finger is 100 px from the centre and the radius is 65, so the knob stops at 65 and the
  // reading is 1, not 100 / 65.
  e.position = {300, 200};
  s.joystick->OnDrag(e);
  EXPECT_EQ(moves, 1);
  EXPECT_NEAR(s.joystick->Coordinates().x, 1, 1e-4f);
  EXPECT_NEAR(s.joystick->Coordinates().y, 0, 1e-4f);
  EXPECT_NEAR(s.knob->anchoredPosition().x, 65, 1e-3f);
  // 32.5 px above the centre is half of the radius of 65.
  e.position = {200, 232.5f};
  s.joystick->OnDrag(e);
  EXPECT_NEAR(s.joystick->Coordinates().y, 0.5f, 1e-4f) << "inside the radius: offset over radius";
  s.joystick->OnPointerUp(e);
  EXPECT_FALSE(s.joystick->IsPressed());
  // The bound of 60 frames makes a knob that never gets home fail the check below instead of
  // hanging the test.
  for (int i = 0; i < 60 && s.joystick->returnHandle; ++i) s.engine.Step(kDt);
  EXPECT_EQ(s.joystick->Coordinates(), Vector2::zero) << "it springs back to the centre";
  s.joystick->Enable(false);
  e.position = {300, 200};
  s.joystick->OnPointerDown(e);
  EXPECT_FALSE(s.joystick->IsPressed()) << "a disabled stick ignores touches";
}

TEST(FP_Button, PressToggleReleaseAndNoDragSpeedWithoutTime) {
  Engine engine;
  FP_Button& b = engine.CreateGameObject("Button").AddComponent<FP_Button>();
  engine.Step(kDt);
  PointerEventData e;
  e.position = {10, 10};
  b.OnPointerDown(e);
  EXPECT_TRUE(b.IsPressed());
  EXPECT_TRUE(b.OnPress());
  EXPECT_TRUE(b.Toggle());
  // From (10, 10) to (14, 7) the finger moves 4 right and 3 down within one frame, which is what
  // MoveInput reports.
  e.position = {14, 7};
  b.OnDrag(e);
  engine.Step(kDt);
  EXPECT_FALSE(b.OnPress()) << "a press lasts one frame";
  EXPECT_NEAR(b.MoveInput().x, 4, 1e-3f);
  EXPECT_NEAR(b.MoveInput().y, -3, 1e-3f);
  // At time scale 0 the frame has no length, and the next drag of 26 px must not be divided by it.
  engine.time().timeScale = 0;
  e.position = {40, 7};
  b.OnDrag(e);
  engine.Step(kDt);
  EXPECT_EQ(b.touchInput, Vector2::zero) << "a frame without time has no drag speed";
  engine.time().timeScale = 1;
  b.OnPointerUp(e);
  EXPECT_TRUE(b.OnRelease());
  EXPECT_FALSE(b.IsPressed());
  engine.Step(kDt);
  EXPECT_FALSE(b.OnRelease());
  // The toggle flips on each press and ignores releases, so the second press brings it back to
  // false.
  b.OnPointerDown(e);
  EXPECT_FALSE(b.Toggle()) << "a second press toggles back";
}

TEST(FP_FastTurn, TurnsHalfRoundAtItsSpeedAndClearsTheSharedFlag) {
  Engine engine;
  GameObject& body = engine.CreateGameObject("Player");
  FP_FastTurn& turn = body.AddComponent<FP_FastTurn>();
  // The flag is static and outlives each engine, so it is cleared in case an earlier test left it
  // set.
  FP_FastTurn::turn = false;
  engine.Step(kDt);
  turn.RightTurn();
  EXPECT_TRUE(FP_FastTurn::turn);
  int frames = 0;
  // A frame turns 550 x 0.02 = 11 degrees: 16 frames reach 176 and the 17th is cut short at 180.
  // The bound keeps a turn that never finishes from looping forever.
  while (FP_FastTurn::turn && frames < 100) {
    engine.Step(kDt);
    ++frames;
  }
  // 550 degrees a second: 180 in 17 frames of 0.02 s, and one more frame to see it is there.
  EXPECT_EQ(frames, 18);
  EXPECT_NEAR(Quaternion::Angle(body.transform().rotation(), Quaternion::identity), 180, 1e-2f);
  turn.LeftTurn();
  // 20 frames cover the 18 that half a turn takes.
  for (int i = 0; i < 20; ++i) engine.Step(kDt);
  EXPECT_FALSE(FP_FastTurn::turn);
  EXPECT_NEAR(Quaternion::Angle(body.transform().rotation(), Quaternion::identity), 0, 1e-2f);
}

// Walks the weapon through a refused reload, a held trigger, a dry magazine and a real reload.
// Taps go through the UI module and the log lines are counted, so a shot or a reload that happens
// twice is caught.
TEST(WeaponExample, AFullMagazineEmptiesInAboutTwoSecondsAndReloadsOnlyWhenShort) {
  Engine engine;
  UIModule& ui = RegisterUI(engine);
  GameObject& body = engine.CreateGameObject("Player");
  FP_Input& in = body.AddComponent<FP_Input>();
  GameObject& fire = engine.CreateGameObject("Fire");
  GameObject& reload = engine.CreateGameObject("Reload");
  in.mobileInputs.shotButton = &fire.AddComponent<FP_Button>();
  in.mobileInputs.reloadButton = &reload.AddComponent<FP_Button>();
  WeaponExample& gun = body.AddComponent<WeaponExample>();
  gun.playerInput = &in;
  LogCapture log(false);
  auto count = [&log](const char* text) {
    size_t n = 0;
    for (const LogLine& l : log.lines()) n += l.text == text;
    return n;
  };
  engine.Step(kDt);
  EXPECT_EQ(gun.ammo, 15);
  ASSERT_TRUE(ui.Tap(reload));
  for (int i = 0; i < 3; ++i) engine.Step(kDt);
  EXPECT_FALSE(gun.reloading) << "a full magazine does not reload";

  // The trigger is held for 3 s, longer than the magazine lasts, so that the weapon is also asked
  // to fire when empty.
  ASSERT_TRUE(ui.Tap(fire, 3.0f));
  double firstAt = -1, emptyAt = -1;
  for (int i = 0; i < 150 && emptyAt < 0; ++i) {
    engine.Step(kDt);
    // Falling from 15 to 14 marks the first shot. Timing starts there, which leaves out the delay
    // before the press is read.
    if (gun.ammoCount == 14 && firstAt < 0) firstAt = engine.time().time;
    if (gun.ammoCount == 0) emptyAt = engine.time().time;
  }
  // A shot on the first frame past each 0.15 s: every 8th frame of 0.02 s, so the 15th comes
  // 14 x 0.16 s after the first.
  EXPECT_NEAR(emptyAt - firstAt, 14 * 0.16, 1e-3) << "the magazine runs dry in about 2.25 s";
  for (int i = 0; i < 60; ++i) engine.Step(kDt);
  EXPECT_EQ(count("Shoot"), 15u);
  EXPECT_GE(count("Empty"), 1u) << "held past the last round it clicks";

  ASSERT_TRUE(ui.Tap(reload));
  engine.Step(kDt);
  engine.Step(kDt);
  EXPECT_TRUE(gun.reloading);
  EXPECT_EQ(count("Reloading"), 1u);
  gun.Reload();  // a second ask while reloading starts nothing
  // 45 frames are 0.9 s, and the frames already stepped do not bring the reload to its full
  // second. The 10 further frames below carry it past.
  for (int i = 0; i < 45; ++i) engine.Step(kDt);
  EXPECT_EQ(gun.ammoCount, 0) << "still reloading before a second has passed";
  for (int i = 0; i < 10; ++i) engine.Step(kDt);
  EXPECT_EQ(gun.ammoCount, 15);
  EXPECT_FALSE(gun.reloading);
  // One completion line shows that the second request did not start a reload of its own.
  EXPECT_EQ(count("Reloading Complete"), 1u);
}

}  // namespace
}  // namespace vel
