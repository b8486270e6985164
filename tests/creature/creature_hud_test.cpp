// The player's bars and buttons following the vitals.
#include <gtest/gtest.h>

#include "creature_fixture.h"
#include "platform/log/log.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_module.h"

namespace vel::test {
namespace {

constexpr int kNoTick = -1000000000;

constexpr Color kGreen{0, 1, 0, 1};
constexpr Color kYellow{1, 0.92156863f, 0.015686275f, 1};
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kOrange{1, 0.5f, 0, 1};
constexpr Color kCyan{0, 1, 1, 1};
constexpr Color kBlue{0, 0, 1, 1};
constexpr Color kGrey{0.5f, 0.5f, 0.5f, 1};
constexpr Color kWhite{1, 1, 1, 1};

// A player creature with its bars and buttons, the dash button labelled by a child text.
struct Hud {
  // Builds the creature first and attaches the widgets before the first step, so start-up already
  // finds them in place. Tests therefore receive a started creature whose HUD is wired.
  explicit Hud(CreatureParts parts = {}) : creature(w.Make(parts)) {
    RegisterUI(w.engine);
    GameObject& canvas = w.engine.CreateGameObject("HUD");
    auto image = [&](const char* name) {
      return &w.engine.CreateGameObject(name, &canvas.transform()).AddComponent<Image>();
    };
    auto button = [&](const char* name) {
      return &w.engine.CreateGameObject(name, &canvas.transform()).AddComponent<Button>();
    };
    creature.healthBar = image("Health");
    creature.foodBar = image("Food");
    creature.waterBar = image("Water");
    creature.staminaBar = image("Stamina");
    creature.eatButton = button("Eat");
    creature.drinkButton = button("Drink");
    creature.runButton = button("Run");
    creature.dashButton = button("Dash");
    GameObject& label = w.engine.CreateGameObject("Label", &creature.dashButton->transform());
    dashLabel = &label.AddComponent<Text>();
    w.Step();
    // Set after the step, because start-up draws `loop` from 0-99 and would overwrite it. Counting
    // up by one per step, it stays negative for the length of these tests.
    creature.loop = kNoTick;
  }
  // Must be declared before `creature`: members are initialised in declaration order, and the
  // creature is made by this world.
  CreatureWorld w;
  TestLP& creature;
  Text* dashLabel = nullptr;
};

void ExpectColor(const Color& got, const Color& want) {
  EXPECT_FLOAT_EQ(got.r, want.r);
  EXPECT_FLOAT_EQ(got.g, want.g);
  EXPECT_FLOAT_EQ(got.b, want.b);
  EXPECT_FLOAT_EQ(got.a, want.a);
}

TEST(CreatureHud, BarsFillAndTint) {
  struct Case {
    float health, food, water, stamina;
    Color healthColor, foodColor, waterColor, staminaColor;
  };
  // Thresholds are strict: exactly 60 takes the middle colour, exactly 30 the low one.
  const Case cases[] = {
      {100, 100, 100, 100, kGreen, kOrange, kCyan, kGreen},
      {45, 60.5f, 30.5f, 60, kYellow, kOrange, kBlue, kYellow},
      {61, 60, 30, 30.5f, kGreen, kYellow, kRed, kYellow},
      {60, 30.5f, 60, 30, kYellow, kYellow, kBlue, kRed},
      {30, 30, 61, 0, kRed, kRed, kCyan, kRed},
  };
  Hud h;
  Creature& c = h.creature;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.health);
    c.health = k.health;
    c.food = k.food;
    c.water = k.water;
    c.stamina = k.stamina;
    c.UpdateUIBars();
    EXPECT_FLOAT_EQ(c.healthBar->fillAmount(), k.health / 100);
    EXPECT_FLOAT_EQ(c.foodBar->fillAmount(), k.food / 100);
    EXPECT_FLOAT_EQ(c.waterBar->fillAmount(), k.water / 100);
    EXPECT_FLOAT_EQ(c.staminaBar->fillAmount(), k.stamina / 100);
    ExpectColor(c.healthBar->color, k.healthColor);
    ExpectColor(c.foodBar->color, k.foodColor);
    ExpectColor(c.waterBar->color, k.waterColor);
    ExpectColor(c.staminaBar->color, k.staminaColor);
  }
}

// With a growth component on the object, the bar is measured against its current maximum, not
// against 100. Health 150 of 300 fills half and lands in the yellow band; 200 of 300 is about 67
// percent, which is green. The component is added after start-up and still takes effect.
TEST(CreatureHud, HealthBarThroughGrowth) {
  Hud h;
  Creature& c = h.creature;
  TestGrowth& g = c.gameObject().AddComponent<TestGrowth>();
  g.creature = &c;
  g.currentMaxHealth = 300;
  c.health = 150;
  c.UpdateUIBars();
  EXPECT_FLOAT_EQ(c.healthBar->fillAmount(), 0.5f);
  ExpectColor(c.healthBar->color, kYellow);
  c.health = 200;
  c.UpdateUIBars();
  ExpectColor(c.healthBar->color, kGreen);
}

TEST(CreatureHud, BarsFollowEachFrame) {
  Hud h;
  h.creature.food = 25;
  // No direct call to the bar update here: the frame itself has to refresh the bar.
  h.w.Step();
  EXPECT_FLOAT_EQ(h.creature.foodBar->fillAmount(), 0.25f);
  ExpectColor(h.creature.foodBar->color, kRed);
}

TEST(CreatureHud, EatAndDrinkButtons) {
  Hud h;
  TestLP& c = h.creature;
  // The carcass lies exactly at the player's head so that it is within reach for eating.
  TestLP& carcass = h.w.Make({.name = "Carcass", .position = c.Head->position()});
  // Starts the carcass, since neighbours cannot find a creature that has not started.
  h.w.Step();
  carcass.isDead = true;
  const ColorBlock before = c.eatButton->colors;

  struct Case {
    const char* name;
    float food, water;
    bool onWater, dead;
    bool eat, drink;
  };
  const Case cases[] = {
      {"hungry at a carcass, on water", 50, 50, true, false, true, true},
      {"full at a carcass", 100, 50, true, false, false, true},
      {"thirsty off the water", 50, 50, false, false, true, false},
      {"quenched on water", 50, 100, true, false, true, false},
      {"dead", 50, 50, true, true, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    c.food = k.food;
    c.water = k.water;
    c.isOnWater = k.onWater;
    c.isDead = k.dead;
    // Called directly, without a step, so the flags and vitals set above are exactly what the
    // buttons are judged by.
    c.UpdateFoodDrinkButtons();
    EXPECT_EQ(c.eatButton->interactable(), k.eat);
    ExpectColor(c.eatButton->colors.normalColor, k.eat ? kGreen : kGrey);
    // The tint goes into the disabled colour as well, so it shows whether or not the button can be
    // pressed.
    ExpectColor(c.eatButton->colors.disabledColor, k.eat ? kGreen : kGrey);
    EXPECT_EQ(c.drinkButton->interactable(), k.drink);
    ExpectColor(c.drinkButton->colors.normalColor, k.drink ? kCyan : kGrey);
    ExpectColor(c.drinkButton->colors.disabledColor, k.drink ? kCyan : kGrey);
    // The other colours of the set stay.
    ExpectColor(c.eatButton->colors.pressedColor, before.pressedColor);
    EXPECT_FLOAT_EQ(c.eatButton->colors.fadeDuration, before.fadeDuration);
  }
}

// Steps of 0.125 s are exact in binary floating point, so the timers reach their ends on a known
// frame without rounding drift.
TEST(CreatureHud, DashButtonThroughADash) {
  Hud h;
  TestLP& c = h.creature;
  c.canSwim = true;
  c.isInWater = true;
  c.stamina = 100;
  h.w.engine.Step(0.125f);
  EXPECT_TRUE(c.dashButton->interactable());
  ExpectColor(c.dashButton->colors.normalColor, kCyan);
  EXPECT_EQ(h.dashLabel->text, "DASH");

  // A dash of half a second, then the two-second cooldown.
  c.isDashing = true;
  // Four frames of 0.125 s use up the half second. After three of them 0.125 s is left, so the
  // button is still red.
  c.dashTimer = 0.5f;
  for (int i = 0; i < 3; ++i) {
    h.w.engine.Step(0.125f);
    EXPECT_FALSE(c.dashButton->interactable());
    ExpectColor(c.dashButton->colors.normalColor, kRed);
    EXPECT_EQ(h.dashLabel->text, "DASH");
  }
  h.w.engine.Step(0.125f);  // the dash ends; the cooldown has run one frame
  ExpectColor(c.dashButton->colors.normalColor, kGrey);
  EXPECT_FALSE(c.dashButton->interactable());
  // The cooldown starts at 2 s and loses 0.125 s in the same frame, leaving 1.875, which is shown
  // as 1.9.
  EXPECT_EQ(h.dashLabel->text, "DASH\n1.9s");
  // Seven more frames take off 0.875 s: 1.875 - 0.875 = 1.0. The eight after that bring the timer
  // to exactly zero.
  for (int i = 0; i < 7; ++i) h.w.engine.Step(0.125f);
  EXPECT_EQ(h.dashLabel->text, "DASH\n1.0s");
  for (int i = 0; i < 8; ++i) h.w.engine.Step(0.125f);
  EXPECT_FLOAT_EQ(c.dashCooldownTimer, 0);
  EXPECT_TRUE(c.dashButton->interactable());
  ExpectColor(c.dashButton->colors.normalColor, kCyan);
  EXPECT_EQ(h.dashLabel->text, "DASH");
}

// Readiness needs a swimmer, water (in it or on it) and enough stamina for the dash cost of 15.
// The limit is inclusive: 15 is ready, 14.9 is not.
TEST(CreatureHud, DashButtonReadiness) {
  struct Case {
    const char* name;
    bool canSwim, inWater, onWater;
    float stamina;
    bool ready;
  };
  const Case cases[] = {
      {"swimmer in water", true, true, false, 15, true},
      {"swimmer on water", true, false, true, 15, true},
      {"swimmer short of stamina", true, true, false, 14.9f, false},
      {"swimmer ashore", true, false, false, 100, false},
      {"land creature in water", false, true, false, 100, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // A new world for each row, so no button colour or timer carries over from the row before.
    Hud h;
    TestLP& c = h.creature;
    c.canSwim = k.canSwim;
    c.isInWater = k.inWater;
    c.isOnWater = k.onWater;
    c.stamina = k.stamina;
    c.UpdateDashButton();
    EXPECT_EQ(c.dashButton->interactable(), k.ready);
    // White, not grey: grey marks a running cooldown, and no dash has happened here.
    ExpectColor(c.dashButton->colors.normalColor, k.ready ? kCyan : kWhite);
  }
}

TEST(CreatureHud, DashButtonKeepsItsStateAfterDeath) {
  Hud h;
  TestLP& c = h.creature;
  c.canSwim = true;
  c.isInWater = true;
  h.w.engine.Step(0.1f);
  ASSERT_TRUE(c.dashButton->interactable());
  // Zero health leads to `isDead` within the next steps. From then on the button is no longer
  // refreshed, so the cyan from before the death remains.
  c.health = 0;
  h.w.Steps(3);
  ASSERT_TRUE(c.isDead);
  EXPECT_TRUE(c.dashButton->interactable());
  ExpectColor(c.dashButton->colors.normalColor, kCyan);
}

TEST(CreatureHud, RunButtonFollowsStaminaAndDropsTheToggle) {
  Hud h;
  TestLP& c = h.creature;
  ColorBlock colors = c.runButton->colors;
  colors.normalColor = kYellow;  // the toggle's "on" tint
  colors.pressedColor = kBlue;
  c.runButton->colors = colors;
  c.isRunToggled = true;
  c.stamina = 10.05f;
  // Move 2 is running, which is what drains the stamina in the steps below.
  c.anm->SetInteger("Move", 2);
  // At a drain of 1 per second this costs 0.02, leaving 10.03, still above the minimum of 10. The
  // next step costs 0.1 and goes below it, which disables the button and clears the toggle.
  h.w.engine.Step(0.02f);
  EXPECT_TRUE(c.runButton->interactable());
  EXPECT_TRUE(c.isRunToggled);
  h.w.engine.Step(0.1f);
  EXPECT_LT(c.stamina, 10);
  EXPECT_FALSE(c.runButton->interactable());
  EXPECT_FALSE(c.isRunToggled);
  // Dropping the toggle resets the normal colour alone; the pressed colour set above survives.
  ExpectColor(c.runButton->colors.normalColor, kWhite);
  ExpectColor(c.runButton->colors.pressedColor, kBlue);

  // Running to empty: back to walking.
  c.stamina = 0.05f;
  h.w.engine.Step(0.1f);
  // The 0.05 left is less than the 0.1 this step costs, so stamina runs out and Move falls from 2
  // to 1.
  EXPECT_EQ(c.anm->GetInteger("Move"), 1);
}

TEST(CreatureHud, LowStaminaBlinkOfFliers) {
  Hud h;
  TestLP& c = h.creature;
  c.canFly = true;
  c.isOnGround = false;
  c.flyStaminaDrain = 0;  // hold the stamina where it is
  c.stamina = 4;
  for (int i = 0; i < 12; ++i) {
    h.w.engine.Step(0.05f);
    const float time = static_cast<float>(h.w.engine.time().time);
    // A triangle wave between 0 and 1 with a period of 2/3 s. At time 0.5, 3 * 0.5 = 1.5 and k = 1
    // - |1.5 - 1| = 0.5, halfway from red to yellow.
    const float k = 1 - std::fabs(std::fmod(3 * time, 2.0f) - 1);
    const Color want = kRed + (kYellow - kRed) * k;
    SCOPED_TRACE(time);
    // Red is 1 in both end colours, so green and blue carry the whole blink.
    EXPECT_NEAR(c.staminaBar->color.g, want.g, 1e-5f);
    EXPECT_NEAR(c.staminaBar->color.b, want.b, 1e-5f);
  }
  c.isOnGround = true;  // landed: the HUD tint stands
  h.w.engine.Step(0.05f);
  // Stamina is still about 4, deep in the low band, so the ordinary bar tint is a steady red.
  ExpectColor(c.staminaBar->color, kRed);
}

}  // namespace
}  // namespace vel::test
