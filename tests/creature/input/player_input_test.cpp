// The player's controls: buttons and toggles wired as scene calls, and the per-step reading of
// the stick and flags into animation parameters, behaviour names and actions, through a
// controller that calls the core in its fixed order.
#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "input_fixture.h"

namespace vel::test {
namespace {

constexpr Color kGreen{0, 1, 0, 1};
// The green and blue parts are 235/255 and 4/255 as floats. The toggle test compares the tint with
// EXPECT_EQ, so the digits matter.
constexpr Color kYellow{1, 0.92156863f, 0.015686275f, 1};
constexpr Color kBlue{0, 0, 1, 1};

// Runs a handler by its name through the component registry, the way a button wired in a scene
// does. The result tells whether the call was made, which catches a handler that was never
// registered.
bool Call(Creature& c, const std::string& method) {
  PersistentCall call;
  call.target = &c;
  call.method = method;
  return call.Invoke(c.engine().components());
}

// In the cases below 0 stands, 1 walks, 2 runs, 3 jumps, -1 backs up, and 10 or -10 turns in place
// to the left or right.
int Move(const Creature& c) { return c.anm->GetInteger("Move"); }
int Idle(const Creature& c) { return c.anm->GetInteger("Idle"); }
float Turn(const Creature& c) { return c.anm->GetFloat("Turn"); }
float Pitch(const Creature& c) { return c.anm->GetFloat("Pitch"); }

// ---------------------------------------------------------------- buttons and toggles

TEST(PlayerButtons, WiredHandlersSetAndClearTheirFlags) {
  struct Held {
    const char* down;
    const char* up;
    // A pointer to member lets one loop check a different flag for each pair of handlers.
    bool Creature::*flag;
    // A null line means that no message is checked; it does not demand silence.
    const char* downLine;
    const char* upLine;
  };
  const std::vector<Held> cases = {
      {"AttackButtonDown", "AttackButtonUp", &Creature::isAttackPressed, nullptr, nullptr},
      {"JumpButtonDown", "JumpButtonUp", &Creature::isJumpPressed, nullptr, nullptr},
      {"SleepButtonDown", "SleepButtonUp", &Creature::isSleepPressed, nullptr, nullptr},
      {"EatButtonDown", "EatButtonUp", &Creature::isEatPressed, nullptr, nullptr},
      {"DrinkButtonDown", "DrinkButtonUp", &Creature::isDrinkPressed, nullptr, nullptr},
      {"CrouchButtonDown", "CrouchButtonUp", &Creature::isCrouchPressed, "CROUCH BUTTON DOWN ACTIVADO",
       "CROUCH BUTTON UP ACTIVADO"},
      {"RoarButtonDown", "RoarButtonUp", &Creature::isRoarPressed, nullptr, nullptr},
      {"DashButtonDown", "DashButtonUp", &Creature::isDashPressed, "DASH BUTTON PRESSED", nullptr},
  };
  PlayerWorld w(false);
  PlayerLP& c = w.Make();
  // Needed for the dash pair, since a creature that cannot swim ignores the dash button.
  c.canSwim = true;
  w.Start();
  for (const Held& k : cases) {
    SCOPED_TRACE(k.down);
    // A fresh capture for each case, so that a message from an earlier button cannot satisfy a
    // later check.
    LogCapture log(false);
    ASSERT_TRUE(Call(c, k.down));
    EXPECT_TRUE(c.*k.flag);
    if (k.downLine) {
      EXPECT_TRUE(log.Contains(k.downLine));
    }
    ASSERT_TRUE(Call(c, k.up));
    EXPECT_FALSE(c.*k.flag);
    if (k.upLine) {
      EXPECT_TRUE(log.Contains(k.upLine));
    }
  }
}

TEST(PlayerButtons, RoarSetsTheSpeciesIdleAndLogsIt) {
  PlayerWorld w(false);
  // The roar's idle depends on the species name the type is registered under. RapLP has the single
  // value 2, which lets this test expect an exact number.
  w.engine.components().Register<NamedLP<1>>("RapLP");
  NamedLP<1>& c = w.Make<NamedLP<1>>({.name = "Raptor"});
  w.Start();
  LogCapture log(false);
  c.RoarButtonDown();
  EXPECT_TRUE(c.isRoarPressed);
  EXPECT_EQ(Idle(c), 2);
  EXPECT_TRUE(log.Contains("ROAR EJECUTADO - Idle: 2 de Raptor"));
}

TEST(PlayerButtons, RoarAndDashIgnoreTheDeadAndDashIsForSwimmers) {
  PlayerWorld w(false);
  PlayerLP& swimmer = w.Make({.name = "Swimmer"});
  swimmer.canSwim = true;
  PlayerLP& walker = w.Make({.name = "Walker"});
  w.Start();

  walker.DashButtonDown();
  EXPECT_FALSE(walker.isDashPressed) << "a land creature has no dash";

  swimmer.RoarButtonDown();  // pressed while alive: nothing resets it at death
  swimmer.health = 0;
  // Health 0 alone is not death: the step is what sets `isDead`, and the roar flag passes through
  // it unchanged.
  w.Step();
  ASSERT_TRUE(swimmer.isDead);
  // No roar writes -1, since roar idles run from 1 to 4, so finding it again later proves that the
  // parameter was not touched.
  swimmer.anm->SetInteger("Idle", -1);
  swimmer.RoarButtonUp();
  EXPECT_TRUE(swimmer.isRoarPressed);
  // Cleared by hand because the dead creature ignored the release; otherwise the next press could
  // not be seen to do nothing.
  swimmer.isRoarPressed = false;
  swimmer.RoarButtonDown();
  EXPECT_FALSE(swimmer.isRoarPressed);
  EXPECT_EQ(Idle(swimmer), -1);
  // This one can swim, so its death is the reason for the refusal.
  swimmer.DashButtonDown();
  EXPECT_FALSE(swimmer.isDashPressed);
}

TEST(PlayerButtons, RoarIdleBySpecies) {
  struct Species {
    const char* name;
    // The values that the draws may give, all of which must turn up.
    std::set<int> values;
  };
  const std::vector<Species> cases = {
      {"CarnLP", {1}},  {"RapLP", {2}},    {"AnkyLP", {1, 2}}, {"DiloLP", {2, 3}}, {"DimeLP", {1}},
      {"BaryLP", {1}},  {"OviLP", {1, 2}}, {"QuetLP", {1, 3}}, {"SpinoLP", {1}},   {"StegLP", {1, 2, 3}},
      {"PachyLP", {3}}, {"KentLP", {2}},   {"SarcoLP", {1}},   {"RexLP", {1}},     {"PlesioLP", {1, 2, 3, 4}},
  };
  PlayerWorld w(false);
  // Filled in the order of `cases`, so that the same index finds a creature and its species. The
  // pointers do not own the creatures.
  std::vector<Creature*> made;
  // One C++ type per species name.
  auto add = [&]<int N>(std::integral_constant<int, N>) {
    w.engine.components().Register<NamedLP<N>>(cases[N].name);
    made.push_back(&w.Make<NamedLP<N>>({.name = cases[N].name}));
  };
  // Calls `add` with 0 to 14. The fold over the comma operator runs from left to right, which
  // keeps `made` in step with `cases`. The 15 below has to match the length of the table, because
  // each number is also used as an index into it.
  [&]<int... I>(std::integer_sequence<int, I...>) { (add(std::integral_constant<int, I>{}), ...); }
  (std::make_integer_sequence<int, 15>{});
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    std::set<int> seen;
    // If four values are equally likely, 200 draws miss one of them with a chance of about 4 *
    // 0.75^200, below 1e-24, so the random draw does not make the test unstable.
    for (int n = 0; n < 200; ++n) seen.insert(made[i]->GetRandomRoarIdle());
    // Comparing whole sets fails on a missing value as well as on one the species should not have.
    EXPECT_EQ(seen, cases[i].values);
  }
}

TEST(PlayerButtons, TogglesFlipAndTintTheirWiredButtons) {
  PlayerWorld w(false);
  PlayerLP& c = w.Make();
  Button& run = w.MakeButton("Run");
  Button& crouch = w.MakeButton("Crouch");
  Button& precise = w.MakeButton("Precise");
  // The wiring goes both ways: the creature needs its buttons to tint them, and each button needs
  // the call added below to reach the creature.
  c.runButton = &run;
  c.crouchButton = &crouch;
  c.preciseMovementButton = &precise;
  const std::vector<std::pair<Button*, const char*>> wiring = {
      {&run, "ToggleRun"}, {&crouch, "ToggleCrouch"}, {&precise, "TogglePreciseMovement"}};
  for (const auto& [button, method] : wiring) {
    PersistentCall call;
    call.target = &c;
    call.method = method;
    button->onClick.persistentCalls.push_back(call);
  }
  w.Start();
  // A copy taken before the first click, as the toggles write into the button's own colours.
  const ColorBlock untouched = run.colors;

  struct Click {
    Button* button;
    bool Creature::*flag;
    bool on;
    Color tint;
    const char* line;
  };
  // The clicks share one creature and build on each other: each button is pressed once to switch
  // on and once to switch off, so the order of a pair matters.
  const std::vector<Click> clicks = {
      {&run, &Creature::isRunToggled, true, kGreen, "RUN TOGGLE: True"},
      {&run, &Creature::isRunToggled, false, Color::white, "RUN TOGGLE: False"},
      {&crouch, &Creature::isCrouchPressed, true, kYellow, nullptr},
      {&crouch, &Creature::isCrouchPressed, false, Color::white, nullptr},
      {&precise, &Creature::isPreciseMovementToggled, true, kBlue, nullptr},
      {&precise, &Creature::isPreciseMovementToggled, false, Color::white, nullptr},
  };
  for (const Click& k : clicks) {
    SCOPED_TRACE(k.button->gameObject().name() + (k.on ? " on" : " off"));
    LogCapture log(false);
    k.button->Press();
    EXPECT_EQ(c.*k.flag, k.on);
    EXPECT_EQ(k.button->colors.normalColor, k.tint);
    EXPECT_EQ(k.button->colors.highlightedColor, untouched.highlightedColor) << "only the normal colour changes";
    if (k.line) {
      EXPECT_TRUE(log.Contains(k.line));
    }
  }
}

TEST(PlayerButtons, RunCannotBeSwitchedOnWithoutStamina) {
  PlayerWorld w(false);
  PlayerLP& c = w.Make();
  Button& run = w.MakeButton("Run");
  c.runButton = &run;
  w.Start();

  // One below the minimum. The press at exactly 10 further down succeeds, so the limit itself is
  // enough to run.
  c.stamina = 9;
  {
    LogCapture log(false);
    c.ToggleRun();
    EXPECT_FALSE(c.isRunToggled);
    EXPECT_TRUE(log.Contains("Sin stamina para correr!"));
  }
  c.stamina = 10;
  c.ToggleRun();
  EXPECT_TRUE(c.isRunToggled);
  c.stamina = 0;
  c.ToggleRun();
  EXPECT_FALSE(c.isRunToggled) << "switching off is always allowed";

  // Stamina is ample again, so that the refusal below can come from death alone.
  c.stamina = 50;
  c.health = 0;
  w.Step();
  c.ToggleRun();
  EXPECT_FALSE(c.isRunToggled) << "not for the dead";
}

// ---------------------------------------------------------------- stick to Move and Turn

struct StickCase {
  const char* name;
  Vector2 stick;
  // Added to the stick's own heading unless precise movement is on: stick right is 90, and with
  // the camera at 90 the result is 180.
  float cameraYaw = 0;
  bool precise = false, run = false;
  float stamina = 100;
  bool canSwim = false, canFly = false, canJump = false, jump = false, onJump = false, onGround = true;
  bool crouch = false;
  // The expected "Move" after one step. Fields a case leaves out keep the defaults given here, so
  // each case names just what sets it apart.
  int move = 0;
  std::optional<float> turn = std::nullopt;  // "Turn" starts at 0
  bool runAfter = false;                     // the run toggle after the step
};

TEST(PlayerInput, StickToMoveAndTurn) {
  // Headings are in degrees, clockwise from straight up. A stick at (-0.5, -0.5) points to -135.
  // At (0.05, 0.8) the true angle would be about 3.6, but a sideways part below the threshold
  // counts as 0. Precise steering adds to "Turn" instead of setting it: 0.5 * 45 degrees a second
  // * 0.02 s = 0.45 degrees in one step.
  const std::vector<StickCase> cases = {
      {.name = "still", .stick = {0, 0}, .move = 0, .turn = 0},
      {.name = "a stick below the threshold", .stick = {0.09f, -0.09f}, .move = 0, .turn = 0},
      {.name = "a small sideways part counts as straight up", .stick = {0.05f, 0.8f}, .move = 1, .turn = 0},
      {.name = "camera yaw 90, stick right", .stick = {1, 0}, .cameraYaw = 90, .move = 1, .turn = 180},
      {.name = "stick down-left", .stick = {-0.5f, -0.5f}, .move = 1, .turn = -135},
      {.name = "running", .stick = {0, 1}, .run = true, .move = 2, .turn = 0, .runAfter = true},
      {.name = "run at the stamina minimum", .stick = {0, 1}, .run = true, .stamina = 10, .move = 2, .runAfter = true},
      {.name = "run below the stamina minimum switches off",
       .stick = {0, 1},
       .run = true,
       .stamina = 9,
       .move = 1,
       .runAfter = false},
      {.name = "precise right turns in place", .stick = {1, 0}, .precise = true, .move = -10, .turn = 0},
      {.name = "precise left turns in place", .stick = {-1, 0}, .precise = true, .move = 10, .turn = 0},
      {.name = "precise up", .stick = {0, 1}, .precise = true, .move = 1, .turn = 0},
      {.name = "precise down backs", .stick = {0, -1}, .precise = true, .move = -1},
      {.name = "precise up, running", .stick = {0, 1}, .precise = true, .run = true, .move = 2, .runAfter = true},
      {.name = "precise up-right turns gently",
       .stick = {0.5f, 0.5f},
       .precise = true,
       .move = 1,
       .turn = 0.5f * 45 * 0.02f},
      {.name = "precise with low stamina keeps the toggle",
       .stick = {0, 1},
       .precise = true,
       .run = true,
       .stamina = 9,
       .move = 1,
       .runAfter = true},
      {.name = "jump", .stick = {0, 1}, .canJump = true, .jump = true, .move = 3},
      {.name = "jump while jumping", .stick = {0, 1}, .canJump = true, .jump = true, .onJump = true, .move = 1},
      {.name = "jump without the ability", .stick = {0, 0}, .jump = true, .move = 0},
      {.name = "swimmer diving off the ground keeps swimming",
       .stick = {0, 0},
       .canSwim = true,
       .onGround = false,
       .crouch = true,
       .move = 1},
      {.name = "swimmer climbing off the ground, running",
       .stick = {0, 0},
       .run = true,
       .canSwim = true,
       .jump = true,
       .onGround = false,
       .move = 2,
       .runAfter = true},
      {.name = "swimmer on the ground stands", .stick = {0, 0}, .canSwim = true, .crouch = true, .move = 0},
      {.name = "flier holding crouch stands",
       .stick = {0, 0},
       .canFly = true,
       .onGround = false,
       .crouch = true,
       .move = 0},
  };
  for (const StickCase& k : cases) {
    SCOPED_TRACE(k.name);
    PlayerWorld w(false);
    PlayerLP& c = w.Make();
    Joystick& stick = w.MakeStick();
    c.movementJoystick = &stick;
    w.MakeCamera({195, 65, 150}, k.cameraYaw);
    w.Start();
    // The inputs and the creature's state are written after Start and directly before the one step
    // that reads them.
    stick.inputVector = k.stick;
    c.isPreciseMovementToggled = k.precise;
    c.isRunToggled = k.run;
    c.stamina = k.stamina;
    c.canSwim = k.canSwim;
    c.canFly = k.canFly;
    c.canJump = k.canJump;
    c.isJumpPressed = k.jump;
    c.onJump = k.onJump;
    c.isOnGround = k.onGround;
    c.isCrouchPressed = k.crouch;
    // The gentle precise turn adds to the present value, so it has to start from a known 0.
    c.anm->SetFloat("Turn", 0);
    w.Step();
    EXPECT_EQ(Move(c), k.move);
    // Cases without a `turn` check the gait alone.
    if (k.turn) {
      EXPECT_NEAR(Turn(c), *k.turn, 1e-4f);
    }
    // The two modes treat low stamina differently. At 9 both walk, but normal movement also
    // switches the toggle off, while precise movement leaves it on.
    EXPECT_EQ(c.isRunToggled, k.runAfter);
  }
}

TEST(PlayerInput, PitchOfSwimmersAndFliers) {
  struct PitchCase {
    const char* name;
    bool canSwim = false, canFly = false, crouch = false, jump = false;
    bool cameraControl = false;
    float cameraPitch = 0, sensitivity = 1;
    float pitch;
  };
  // Crouch and jump have opposite signs for swimmers and fliers, and a creature that can do both
  // follows the swimmer. With a dead zone of 5 the camera cases fit (angle - 5) / 30: 20 degrees
  // give 0.5, 35 give 1, and 60 are held at 1. A sensitivity of 2 doubles the 0.5 to 1.
  const std::vector<PitchCase> cases = {
      {.name = "swimmer diving", .canSwim = true, .crouch = true, .pitch = 1},
      {.name = "swimmer climbing", .canSwim = true, .jump = true, .pitch = -1},
      {.name = "swimmer level", .canSwim = true, .pitch = 0},
      {.name = "swimming flier dives like a swimmer", .canSwim = true, .canFly = true, .crouch = true, .pitch = 1},
      {.name = "flier holding crouch", .canFly = true, .crouch = true, .pitch = -1},
      {.name = "flier holding jump", .canFly = true, .jump = true, .pitch = 1},
      {.name = "flier level without camera control", .canFly = true, .cameraPitch = 30, .pitch = 0},
      {.name = "camera 20 down", .canFly = true, .cameraControl = true, .cameraPitch = 20, .pitch = 0.5f},
      {.name = "camera 35 down", .canFly = true, .cameraControl = true, .cameraPitch = 35, .pitch = 1},
      {.name = "camera 60 down", .canFly = true, .cameraControl = true, .cameraPitch = 60, .pitch = 1},
      {.name = "camera 20 up", .canFly = true, .cameraControl = true, .cameraPitch = -20, .pitch = -0.5f},
      {.name = "camera within the dead zone", .canFly = true, .cameraControl = true, .cameraPitch = 4, .pitch = 0},
      {.name = "camera 20 down, sensitivity 2",
       .canFly = true,
       .cameraControl = true,
       .cameraPitch = 20,
       .sensitivity = 2,
       .pitch = 1},
      {.name = "buttons win over the camera",
       .canFly = true,
       .jump = true,
       .cameraControl = true,
       .cameraPitch = -20,
       .pitch = 1},
      {.name = "a walker keeps its pitch", .crouch = true, .pitch = 0.25f},
  };
  for (const PitchCase& k : cases) {
    SCOPED_TRACE(k.name);
    PlayerWorld w(false);
    PlayerLP& c = w.Make();
    w.MakeCamera({195, 65, 150}, 0, k.cameraPitch);
    w.Start();
    c.canSwim = k.canSwim;
    c.canFly = k.canFly;
    c.isCrouchPressed = k.crouch;
    c.isJumpPressed = k.jump;
    c.useCameraPitchControl = k.cameraControl;
    c.cameraPitchDeadZone = 5;
    c.cameraPitchSensitivity = k.sensitivity;
    // A starting value that no other case expects. The walker must still have it after the step,
    // while the swimmers and fliers must overwrite it, even when they are level and expect 0.
    c.anm->SetFloat("Pitch", 0.25f);
    w.Step();
    EXPECT_NEAR(Pitch(c), k.pitch, 1e-4f);
  }
}

TEST(PlayerInput, HeadingErrorAgainstTheCamera) {
  struct DeltaCase {
    float cameraYaw, turn, delta;
  };
  // The error is "Turn" minus the camera's yaw, taken the short way round. 10 - 200 = -190 becomes
  // 170, 30 - 200 = -170 stays, and 440 - 350 gives 90.
  for (const DeltaCase& k : std::vector<DeltaCase>{{0, 0, 0}, {200, 10, 170}, {200, 30, -170}, {350, 440, 90}}) {
    SCOPED_TRACE(testing::Message() << "camera " << k.cameraYaw << ", turn " << k.turn);
    PlayerWorld w(false);
    PlayerLP& c = w.Make();
    w.MakeCamera({195, 65, 150}, k.cameraYaw);
    w.Start();
    // Far outside the range from -180 to 180, so a step that failed to write the value would show.
    c.delta = 999;
    c.anm->SetFloat("Turn", k.turn);  // no stick: "Turn" stays
    w.Step();
    EXPECT_NEAR(c.delta, k.delta, 1e-3f);
  }
  PlayerWorld w(false);
  PlayerLP& c = w.Make();
  // This second world has no camera, so the step has nothing to measure against and must leave the
  // marker alone.
  w.Start();
  c.delta = 999;
  w.Step();
  EXPECT_EQ(c.delta, 999) << "no camera, no heading error";
}

TEST(PlayerInput, CrouchLowersTheBodyOnlyWithLegPosing) {
  for (bool ik : {true, false}) {
    SCOPED_TRACE(ik ? "leg posing" : "no leg posing");
    PlayerWorld w(false);
    PlayerLP& c = w.Make();
    c.crouch_Max = 0.5f;
    c.useIK = ik;
    w.Start();
    c.SetScale(2);
    c.CrouchButtonDown();
    w.Step();
    EXPECT_EQ(c.onCrouch, ik);
    // The depth grows with the creature: 0.5 * a scale of 2 = 1, reached within the one step.
    // Without leg posing the pressed button has no effect on the body.
    EXPECT_FLOAT_EQ(c.crouch, ik ? 1.0f : 0.0f);
  }
}

// ---------------------------------------------------------------- behaviour names

TEST(PlayerInput, AttackingHuntsFor500StepsAfterRelease) {
  PlayerWorld w(false);
  PlayerLP& c = w.Make();
  GameObject& prey = w.engine.CreateGameObject("Prey");
  w.Start();
  EXPECT_EQ(c.behavior, "Player");

  c.AttackButtonDown();
  w.Step();
  EXPECT_TRUE(c.anm->GetBool("Attack"));
  EXPECT_TRUE(c.onAttack);
  EXPECT_EQ(c.behavior, "Hunt");
  EXPECT_EQ(c.behaviorCount, 500);
  // Given after the attack step, so that the test can watch the target being dropped when the hunt
  // ends.
  c.objTGT = &prey;

  c.AttackButtonUp();
  // The count falls by one each step after the release, from 500 to 0. The hunt still holds on the
  // step that reaches 0 and ends on the next one.
  w.Steps(500);
  EXPECT_FALSE(c.anm->GetBool("Attack"));
  EXPECT_EQ(c.behavior, "Hunt");
  EXPECT_EQ(c.behaviorCount, 0);
  w.Step();
  EXPECT_EQ(c.behavior, "Player");
  EXPECT_EQ(c.objTGT.get(), nullptr) << "the hunt's target is dropped";

  // The button is pressed again with the ability taken away, so neither the attack nor a new hunt
  // may begin.
  c.canAttack = false;
  c.AttackButtonDown();
  w.Step();
  EXPECT_FALSE(c.anm->GetBool("Attack")) << "a creature that cannot attack does not";
  EXPECT_EQ(c.behavior, "Player");
}

TEST(PlayerInput, SleepingRestsAndHeals) {
  struct SleepCase {
    const char* name;
    bool growth;
    float health, after;
  };
  // Without growth one step of sleep adds 1 and stops at 100, so 99.5 becomes 100. With a growth
  // component the healing goes through it at 0.08 a step, and health may lie above 100.
  for (const SleepCase& k : std::vector<SleepCase>{{"without growth", false, 50, 51},
                                                   {"without growth, capped", false, 99.5f, 100},
                                                   {"through growth", true, 250, 250.08f}}) {
    SCOPED_TRACE(k.name);
    PlayerWorld w(false);
    PlayerLP& c = w.Make();
    TestGrowth* g = nullptr;
    if (k.growth) {
      g = &c.gameObject().AddComponent<TestGrowth>();
      g->creature = &c;
    }
    w.Start();
    c.health = k.health;
    c.stamina = 50;
    c.anm->Play("Rex|Sleep");
    w.Step();  // the animator shows the state from here on
    // The first step has already healed the sleeper, so health is put back and the check covers
    // one step alone.
    c.health = k.health;
    c.SleepButtonDown();
    w.Step();
    EXPECT_EQ(c.behavior, "Repose");
    EXPECT_NEAR(c.health, k.after, 1e-4f);
    EXPECT_EQ(Idle(c), PlayerLP::kSleep);
    if (g) {
      // Both steps healed, because the creature was already in its sleep state during the first.
      // That makes 2 calls and 2 * 0.08 = 0.16 in total, although health was put back in between.
      EXPECT_EQ(g->heals, 2);
      EXPECT_NEAR(g->healed, 0.16f, 1e-5f);
    }
  }
}

TEST(PlayerInput, WakingAndMovingLeavesTheRest) {
  PlayerWorld w(false);
  PlayerLP& c = w.Make();
  Joystick& stick = w.MakeStick();
  c.movementJoystick = &stick;
  w.Start();
  c.anm->Play("Rex|Sleep");
  w.Steps(2);
  ASSERT_EQ(c.behavior, "Repose");
  c.behaviorCount = 40;  // a timer left running does not keep it resting
  c.anm->Play("Rex|Walk");
  stick.inputVector = {0, 1};
  // Two steps, as the animator shows the newly played state from the first one and the behaviour
  // can follow it on the next.
  w.Steps(2);
  EXPECT_EQ(c.behavior, "Player");
}

// ---------------------------------------------------------------- actions

// The target a creature had before the step, the spot it stands on, and none.
constexpr Vector3 kKept{1, 2, 3};
// The spot where Make puts a creature when no position is given; drinking takes it as the target.
constexpr Vector3 kRoot{200, 62, 150};
constexpr Vector3 kNone{0, 0, 0};

struct ActionCase {
  const char* name;
  bool eat = false, drink = false, sleep = false, jump = false;
  // The idle number used for rising. It takes effect together with jump: with 7 here, a held jump
  // gives "Idle" 7.
  int rise = 0;
  bool onWater = false, canSwim = false;
  Vector2 stick{};
  float water = 50;
  // A result of 9 means that the step left the parameter alone, as the refused actions do.
  int idle;  // "Idle" after the step; it starts at 9
  float dWater = 0, dFood = 0;
  const char* behavior = "Player";
  const char* line = nullptr;
  Vector3 target = kKept;  // `posTGT` afterwards
};

TEST(PlayerInput, ActionsInTheirOrder) {
  // Eat is looked at before drink and drink before sleep, and the first one held decides even when
  // it is refused: eat and drink together on water just log the hint. A drink adds 0.05, so 50
  // becomes 50.05. At 100 the drinking idle still plays, but nothing is added and the behaviour
  // stays "Player".
  const std::vector<ActionCase> cases = {
      {.name = "nothing held", .idle = 0, .target = kNone},
      {.name = "sleeping", .sleep = true, .idle = PlayerLP::kSleep},
      {.name = "no sleeping on the move", .sleep = true, .stick = {0, 1}, .idle = 0},
      {.name = "rising needs jump", .jump = true, .rise = 7, .idle = 7},
      {.name = "jump alone is no action", .jump = true, .idle = 0, .target = kNone},
      {.name = "drinking on water",
       .drink = true,
       .onWater = true,
       .idle = PlayerLP::kDrink,
       .dWater = 0.05f,
       .behavior = "Water",
       .target = kRoot},
      {.name = "drinking without thirst",
       .drink = true,
       .onWater = true,
       .water = 100,
       .idle = PlayerLP::kDrink,
       .target = kRoot},
      {.name = "drinking on dry land", .drink = true, .idle = 9, .line = "No water source nearby to drink..."},
      {.name = "eating on water",
       .eat = true,
       .onWater = true,
       .idle = 9,
       .line = "Use Drink button to drink water...",
       .target = kNone},
      {.name = "eating nothing", .eat = true, .idle = 9, .line = "Nothing to eat...", .target = kNone},
      {.name = "eat before drink",
       .eat = true,
       .drink = true,
       .onWater = true,
       .idle = 9,
       .line = "Use Drink button to drink water...",
       .target = kNone},
      {.name = "drink before sleep",
       .drink = true,
       .sleep = true,
       .onWater = true,
       .idle = PlayerLP::kDrink,
       .dWater = 0.05f,
       .behavior = "Water",
       .target = kRoot},
  };
  for (const ActionCase& k : cases) {
    SCOPED_TRACE(k.name);
    PlayerWorld w(false);
    PlayerLP& c = w.Make();
    Joystick& stick = w.MakeStick();
    c.movementJoystick = &stick;
    w.Start();
    stick.inputVector = k.stick;
    c.rise = k.rise;
    c.isEatPressed = k.eat;
    c.isDrinkPressed = k.drink;
    c.isSleepPressed = k.sleep;
    c.isJumpPressed = k.jump;
    c.isOnWater = k.onWater;
    c.canSwim = k.canSwim;
    c.water = k.water;
    c.food = 50;
    // A marker that shows which actions touch the target. Sleeping, rising and a drink refused on
    // dry land keep it, drinking replaces it, and eating without food or holding no action clears
    // it.
    c.posTGT = kKept;
    c.anm->SetInteger("Idle", 9);
    LogCapture log(false);
    w.Step();
    EXPECT_EQ(Idle(c), k.idle);
    EXPECT_NEAR(c.water, k.water + k.dWater, 1e-4f);
    // No case here has food in reach, so the food has to stay at 50.
    EXPECT_NEAR(c.food, 50 + k.dFood, 1e-4f);
    EXPECT_EQ(c.behavior, k.behavior);
    if (k.line) {
      EXPECT_TRUE(log.Contains(k.line));
    }
    EXPECT_EQ(c.posTGT, k.target);
  }
}

TEST(PlayerInput, AHeldRoarKeepsItsIdleOverOtherActions) {
  PlayerWorld w(false);
  PlayerLP& c = w.Make();
  w.Start();
  // On water, so that drinking would be possible if the roar did not hold it back.
  c.isOnWater = true;
  c.RoarButtonDown();
  // The roar is drawn when the button goes down. The value is read once here and must then survive
  // three steps with the other buttons held.
  const int roar = Idle(c);
  ASSERT_GE(roar, 1);
  ASSERT_LE(roar, 4);
  c.EatButtonDown();
  c.DrinkButtonDown();
  c.SleepButtonDown();
  w.Steps(3);
  EXPECT_EQ(Idle(c), roar);
  EXPECT_EQ(c.water, 100) << "nothing drunk while roaring";
  // All four buttons are released, since any of the others would take over as soon as the roar
  // ends.
  c.RoarButtonUp();
  c.EatButtonUp();
  c.DrinkButtonUp();
  c.SleepButtonUp();
  w.Step();
  EXPECT_EQ(Idle(c), 0);
}

// ---------------------------------------------------------------- eating

class EatingTest : public testing::Test {
protected:
  // The members below are already built when this body runs. The needs are set after Start, and
  // the closing step turns the carcass's zero health into death, so each test begins with a dead
  // body in reach.
  EatingTest() {
    eater.canAttack = false;
    w.Start();
    eater.food = 50;
    eater.water = 20;
    carcass.health = 0;
    w.Step();
  }
  // Declared before the two references, because members are initialised in the order of
  // declaration and both creatures are made by this world.
  PlayerWorld w{false};
  PlayerLP& eater = w.Make({.name = "Eater"});
  // Its root 1.8 m from the eater's head (the eater's reach is boxscale.z = 2).
  PlayerLP& carcass = w.Make({.name = "Carcass", .position = {200, 62.5f, 152}, .useAI = true});
};

TEST_F(EatingTest, HoldingEatNextToACarcassFeedsEveryStep) {
  ASSERT_TRUE(carcass.isDead);
  eater.EatButtonDown();
  w.Step();
  EXPECT_EQ(eater.objTGT.get(), &carcass.gameObject());
  EXPECT_EQ(eater.posTGT, carcass.body->worldCenterOfMass());
  EXPECT_EQ(Idle(eater), PlayerLP::kEat);
  EXPECT_EQ(eater.behavior, "Food");
  w.Steps(9);
  // Ten steps have fed by now, one above and nine here: 10 * 0.05 = 0.5. The water rises by the
  // same amount.
  EXPECT_NEAR(eater.food, 50.5f, 1e-4f);
  EXPECT_NEAR(eater.water, 20.5f, 1e-4f) << "thirst is quenched a little below 25";

  // The release must clear the target and the idle on the next step and add no more food.
  eater.EatButtonUp();
  w.Step();
  EXPECT_EQ(eater.posTGT, Vector3::zero);
  EXPECT_EQ(Idle(eater), 0);
  EXPECT_NEAR(eater.food, 50.5f, 1e-4f);
}

TEST_F(EatingTest, FoodLeftBehindOrGoneFeedsNoMore) {
  eater.EatButtonDown();
  w.Steps(2);
  ASSERT_NEAR(eater.food, 50.1f, 1e-4f);

  // The button stays down, so the creature has to notice by itself that the carcass is 20 m
  // further away and drop the target.
  eater.transform().SetPosition(eater.transform().position() + Vector3(0, 0, -20));  // walks away, eat held
  LogCapture log(false);
  w.Steps(3);
  EXPECT_NEAR(eater.food, 50.1f, 1e-4f);
  EXPECT_TRUE(log.Contains("Nothing to eat..."));
  EXPECT_EQ(eater.posTGT, Vector3::zero);
  EXPECT_EQ(eater.objTGT.get(), nullptr);

  // Back in reach with the button still held, one step finds the carcass again and feeds 0.05
  // without a new press.
  eater.transform().SetPosition(Vector3(200, 62, 150));
  w.Step();
  ASSERT_NEAR(eater.food, 50.15f, 1e-4f);
  // Destroyed while it is the current target, so the following steps must cope with an object that
  // no longer exists.
  w.engine.DestroyImmediate(&carcass.gameObject());
  w.Steps(2);
  EXPECT_NEAR(eater.food, 50.15f, 1e-4f) << "a carcass that is gone feeds nobody";
}

TEST_F(EatingTest, DrinkingStraightIntoEatingFindsNoFoodAtTheDrinkingSpot) {
  // With the carcass removed, the single spot left in `posTGT` is the one that drinking sets.
  w.engine.DestroyImmediate(&carcass.gameObject());
  eater.canSwim = true;  // a swimmer may eat where it stands, even on water
  eater.isOnWater = true;
  eater.DrinkButtonDown();
  w.Step();
  ASSERT_EQ(eater.posTGT, eater.transform().position());
  // Eat goes down before drink comes up, so no step passes without an action. Such a step would
  // clear the drinking spot and hide the case this test is about.
  eater.EatButtonDown();
  eater.DrinkButtonUp();
  w.Steps(3);
  EXPECT_NEAR(eater.food, 50, 1e-4f);
  EXPECT_EQ(eater.posTGT, Vector3::zero);
}

TEST(PlayerEating, PlantEatersGrazeGrassAndBrowseTrees) {
  struct Graze {
    const char* name;
    Vector3 position;
    // Decides what the plant eater looks for: at 2 it grazes the ground, at 10 it browses trees.
    float withers;
    std::optional<Vector3> target;  // nothing: no food there
  };
  // The grass target lies 2 m below the creature's root at the same x and z. The tree target is 1
  // m ahead and 2 m above it.
  const std::vector<Graze> cases = {
      {"grass underfoot", {256, 62, 256}, 2, Vector3{256, 60, 256}},
      {"no grass", {200, 62, 150}, 2, std::nullopt},
      {"a tall browser by a tree", {256, 62, 268}, 10, Vector3{256, 64, 269}},
      {"a tall browser away from trees", {200, 62, 150}, 10, std::nullopt},
  };
  for (const Graze& k : cases) {
    SCOPED_TRACE(k.name);
    PlayerWorld w;
    PlayerLP& c = w.Make({.position = k.position});
    c.herbivorous = true;
    // Names the layer of the test world's trees, for the browsing cases.
    c.treeLayer = TestWorld::kTreeLayer;
    w.Start();
    c.withersSize = k.withers;
    c.food = 50;
    c.EatButtonDown();
    LogCapture log(false);
    w.Step();
    if (k.target) {
      EXPECT_LT(Vector3::Distance(c.posTGT, *k.target), 1e-3f) << c.posTGT;
      // One step with food in reach feeds 0.05, the same rate as at a carcass.
      EXPECT_NEAR(c.food, 50.05f, 1e-4f);
      EXPECT_EQ(Idle(c), PlayerLP::kEat);
    } else {
      EXPECT_EQ(c.posTGT, Vector3::zero);
      EXPECT_NEAR(c.food, 50, 1e-4f);
      EXPECT_TRUE(log.Contains("Nothing to eat..."));
    }
  }
}

// ---------------------------------------------------------------- on the test world

TEST(PlayerOnTheWorld, WalksTowardTheStickHeadingAndRunsOnlyWithStamina) {
  PlayerWorld w;
  PlayerLP& c = w.Make({.position = {200, 62, 150}});
  // Lets the test creature really move according to its gait, so that the distances below can be
  // measured.
  c.drive = true;
  Joystick& stick = w.MakeStick();
  c.movementJoystick = &stick;
  w.MakeCamera({190, 66, 150}, 90);  // behind the creature, looking east
  w.Start();

  const Vector3 start = c.transform().position();
  stick.inputVector = {0, 1};
  // 50 steps make 1 s, so walking at 2 m/s covers 2 m. With the camera at 90, stick up leads along
  // +x.
  w.Steps(50);
  const Vector3 walked = c.transform().position() - start;
  EXPECT_NEAR(walked.x, 2, 0.1f) << walked;
  EXPECT_NEAR(walked.z, 0, 0.05f) << "stick up goes the way the camera looks";

  // One above the minimum, which leaves about 1 s of running, or 50 of the 100 steps that follow.
  c.stamina = 11;
  c.ToggleRun();
  ASSERT_TRUE(c.isRunToggled);
  int running = 0;
  const Vector3 before = c.transform().position();
  for (int i = 0; i < 100; ++i) {
    w.Step();
    if (Move(c) == 2) ++running;
  }
  // Running drains 1 stamina a second: it stops once below the minimum of 10.
  EXPECT_NEAR(running, 50, 2);
  EXPECT_FALSE(c.isRunToggled) << "the toggle switches itself off";
  EXPECT_EQ(Move(c), 1);
  // About 1 s of running at 6 m/s and 1 s of walking at 2 m/s, 8 m together.
  EXPECT_NEAR((c.transform().position() - before).x, 6 * 1 + 2 * 1, 0.3f);
}

// ---------------------------------------------------------------- the swimmers' dash

TEST(PlayerDash, OnlyASwimmerInWaterWithStaminaDashes) {
  struct DashCase {
    const char* name;
    bool canSwim = true, inWater = true, onWater = false, dead = false, dashing = false;
    // A dash costs 15, so the case with 14 falls just short.
    float stamina = 100;
    bool dashes;
    const char* line = nullptr;
  };
  const std::vector<DashCase> cases = {
      {.name = "in water", .dashes = true},
      {.name = "on water", .inWater = false, .onWater = true, .dashes = true},
      {.name = "a land creature", .canSwim = false, .dashes = false},
      {.name = "a swimmer on land", .inWater = false, .dashes = false},
      {.name = "dead", .dead = true, .dashes = false},
      {.name = "already dashing", .dashing = true, .dashes = false},
      {.name = "low stamina", .stamina = 14, .dashes = false, .line = "Sin stamina para dash!"},
  };
  for (const DashCase& k : cases) {
    SCOPED_TRACE(k.name);
    PlayerWorld w(false);
    PlayerLP& c = w.Make();
    w.Start();
    // The state is written by hand and the dash called without a step, so that nothing recomputes
    // the flags in between.
    c.canSwim = k.canSwim;
    c.isInWater = k.inWater;
    c.isOnWater = k.onWater;
    c.isDead = k.dead;
    c.isDashing = k.dashing;
    c.stamina = k.stamina;
    LogCapture log(false);
    c.ExecuteAquaticDash();
    EXPECT_EQ(log.ContainsSubstring("DASH EJECUTADO"), k.dashes);
    // A refused dash must cost nothing.
    EXPECT_NEAR(c.stamina, k.dashes ? k.stamina - 15 : k.stamina, 1e-4f);
    if (k.line) {
      EXPECT_TRUE(log.Contains(k.line));
    }
  }
}

TEST(PlayerDash, ABurstAlongItsHeadingThatFreezesTurningForOneStep) {
  struct Burst {
    const char* name;
    bool inWater;
    float pitch;
    Vector2 stick;
    float cameraYaw;
    Vector3 direction;
  };
  // At pitch 1 the dash direction is (0, 0.3, 1) brought to length 1. Its length is sqrt(1 +
  // 0.09), about 1.044, which gives the parts 0.287 and 0.958.
  const float tilt = 0.3f / std::sqrt(1.09f);
  // A usable stick sets the direction, turned by the camera: stick up with the camera at 90 leads
  // along +x. Otherwise the creature's own forward counts, here +z, even with the camera turned.
  // The pitch tilts the burst under water alone.
  const std::vector<Burst> cases = {
      {"under water, diving", true, 1, {0, 0}, 0, {0, tilt, 1 / std::sqrt(1.09f)}},
      {"under water, level", true, 0, {0, 0}, 0, {0, 0, 1}},
      {"at the surface the pitch is ignored", false, 1, {0, 0}, 0, {0, 0, 1}},
      {"along the stick", false, 0, {1, 0}, 0, {1, 0, 0}},
      {"along the stick, camera relative", false, 0, {0, 1}, 90, {1, 0, 0}},
      {"a stick inside the threshold is none", false, 0, {0.1f, 0.05f}, 90, {0, 0, 1}},
  };
  for (const Burst& k : cases) {
    SCOPED_TRACE(k.name);
    PlayerWorld w(false);
    PlayerLP& c = w.Make();
    Joystick& stick = w.MakeStick();
    c.movementJoystick = &stick;
    w.MakeCamera({195, 65, 150}, k.cameraYaw);
    w.Start();
    c.canSwim = true;
    c.isInWater = k.inWater;
    c.isOnWater = !k.inWater;
    stick.inputVector = k.stick;
    c.anm->SetFloat("Pitch", k.pitch);
    // Chosen to differ from what the dash sets, so that both the freeze and the later return to
    // the old constraints can be seen.
    c.body->constraints = RigidbodyConstraints::None;
    // A speed across most of the bursts, which would show up in the final velocity if the dash
    // added to it instead of replacing it.
    c.body->SetVelocity({3, 0, 0});

    LogCapture log(false);
    c.ExecuteAquaticDash();
    EXPECT_TRUE(log.Contains("DASH DEBUG - Masa: 1, Drag: 0, Constraints: None"));
    EXPECT_TRUE(log.Contains("DASH DEBUG - Velocidad actual: 3"));
    EXPECT_TRUE(log.Contains("DASH EJECUTADO: Dirección=" + ToString(k.direction) + ", Velocidad=100"));
    EXPECT_EQ(c.body->constraints, RigidbodyConstraints::FreezeRotation);
    EXPECT_FLOAT_EQ(c.body->drag, 0.1f);
    EXPECT_TRUE(c.isDashing);
    EXPECT_FLOAT_EQ(c.dashTimer, 0.5f);
    // The cost is taken at once: 100 - 15 = 85.
    EXPECT_FLOAT_EQ(c.stamina, 85);

    c.isInWater = c.isOnWater = false;  // no second dash from the held state
    w.Step();
    EXPECT_EQ(c.body->constraints, RigidbodyConstraints::None) << "restored one step later";
    // The old speed is dropped; the burst is divided once by the drag of the step.
    const Vector3 expected = k.direction * (100 / (1 + 0.1f * 0.02f));
    // 100 / 1.002 is about 99.80. The tolerance of 0.05 is tight enough to reject a full 100, so
    // the drag has to have acted exactly once.
    EXPECT_LT(Vector3::Distance(c.body->velocity(), expected), 0.05f) << c.body->velocity();
  }
}

TEST(PlayerDash, HoldingTheButtonDashesOncePerCooldown) {
  PlayerWorld w;
  // In the deep middle of the basin.
  PlayerLP& c = w.Make({.position = {128, 52, 384}});
  c.canSwim = true;
  w.Start();
  c.isInWater = true;  // what ground and water sensing would find there
  c.DashButtonDown();
  std::vector<int> dashSteps;
  // 300 steps last 6 s. Dashes 2.5 s apart fit three times, near steps 0, 125 and 250, and a
  // fourth would come after the end.
  for (int i = 0; i < 300; ++i) {
    // Opened anew for each step, so that a dash message belongs to the step that logged it.
    LogCapture log(false);
    w.Step();
    if (log.ContainsSubstring("DASH EJECUTADO")) dashSteps.push_back(i);
  }
  ASSERT_EQ(dashSteps.size(), 3u);
  // 0.5 s of dash and 2 s of cooldown at 50 steps a second.
  for (size_t i = 1; i < dashSteps.size(); ++i) EXPECT_NEAR(dashSteps[i] - dashSteps[i - 1], 125, 2);
  // Three dashes cost 45. The extra 10 leaves room for stamina regained in between, so the bound
  // is 65.
  EXPECT_LT(c.stamina, 100 - 3 * 15 + 10) << "each dash costs its stamina";
}

TEST(PlayerDash, TestDashForceReportsAndDashes) {
  PlayerWorld w(false);
  PlayerLP& c = w.Make();
  w.Start();
  c.isInWater = true;
  {
    LogCapture log(false);
    c.TestDashForce();
    // The creature is in water but cannot swim yet, so not even the report is written.
    EXPECT_TRUE(log.lines().empty()) << "not a swimmer: nothing";
  }
  c.canSwim = true;
  LogCapture log(false);
  c.TestDashForce();
  // The report describes the state before the dash: the stamina reads 100, not 85, next to the
  // cost of 15, and the drag is still 0.
  for (const char* line : {"=== PRUEBA DE DASH ===", "CanSwim: True", "IsInWater: True", "IsOnWater: False",
                           "Stamina: 100/15", "Cooldown: 0", "IsDashing: False", "Masa del body: 1", "Drag del body: 0",
                           "Constraints: FreezeRotation", "DashForceMultiplier: 5"})
    EXPECT_TRUE(log.Contains(line)) << line;
  EXPECT_TRUE(log.ContainsSubstring("DASH EJECUTADO"));
}

}  // namespace
}  // namespace vel::test
