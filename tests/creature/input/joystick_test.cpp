// The on-screen stick driven by real touches through the UI: response, dead zone, range,
// knob placement on plain and scaled canvases, the press-drag-release cycle and bad settings.
#include <gtest/gtest.h>

#include <cmath>

#include "creature/joystick.h"
#include "platform/core/engine.h"
#include "platform/input/input_module.h"
#include "platform/log/log.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/pointer_event_data.h"
#include "platform/ui/ui_module.h"

namespace vel::test {
namespace {

constexpr Vector2 kCentre{300, 200};  // the base's centre in screen pixels

// An 800 x 600 screen with one overlay canvas of the given scale, a 200-pixel base centred at
// kCentre carrying the stick, and an 80-pixel knob centred in the base.
struct StickScene {
  // Sizes and positions are divided by the scale so that the screen picture stays the same: at
  // scale 2 the base is 100 units wide at (150, 100), which is still 200 pixels at (300, 200).
  void Build(float canvasScale = 1) {
    ui.SetScreenSize(800, 600);
    GameObject& canvasObject = engine.CreateGameObject("Canvas");
    canvas = &canvasObject.AddComponent<Canvas>();
    canvas->SetScaleFactor(canvasScale);

    GameObject& base = engine.CreateGameObject("Stick", &canvasObject.transform());
    baseRect = &EnsureRectTransform(base);
    baseRect->SetAnchors({0, 0}, {0, 0});
    baseRect->SetSizeDelta(Vector2(200, 200) / canvasScale);
    baseRect->SetAnchoredPosition(kCentre / canvasScale);
    base.AddComponent<Image>();

    GameObject& knob = engine.CreateGameObject("Knob", &base.transform());
    knobRect = &EnsureRectTransform(knob);
    knobRect->SetSizeDelta(Vector2(80, 80) / canvasScale);
    knob.AddComponent<Image>();

    stick = &base.AddComponent<Joystick>();
    stick->joystickBackground = baseRect;
    stick->joystickHandle = knobRect;
    // One step passes before a test changes settings or sends a touch.
    Frame();
  }
  void Frame() { engine.Step(0.02f); }
  // A queued touch takes effect only when the engine steps, so each call is one event followed by
  // one step, and a press and a drag never share a step.
  void Touch(TouchPhase phase, Vector2 at) {
    input.queue().QueueTouch(0, phase, at);
    Frame();
  }
  Vector2 KnobOnScreen() const {
    const Vector3 p = knobRect->transform().position();
    return {p.x, p.y};
  }

  // Members initialise in declaration order: the engine must come first, and `input` is looked up
  // only after `RegisterUI` has run.
  Engine engine;
  UIModule& ui = RegisterUI(engine);
  InputModule& input = *engine.GetModule<InputModule>();
  Canvas* canvas = nullptr;
  RectTransform* baseRect = nullptr;
  RectTransform* knobRect = nullptr;
  Joystick* stick = nullptr;
};

struct PressCase {
  const char* name;
  Vector2 offset;   // finger from the centre, screen pixels
  Vector2 input;    // expected stick value
  Vector2 knob;     // expected knob offset on screen, pixels
  float scale = 1;  // canvas scale factor
};

TEST(Joystick, PressesGiveTheResponseAndPlaceTheKnobUnderTheFinger) {
  // Each axis is about 70.7 pixels, which puts the finger exactly 100 pixels from the centre.
  const float diag = 100 / std::sqrt(2.0f);
  // The expected value is the distance as a share of the 100-pixel range, rescaled so that it
  // starts from 0 at the dead zone's edge: 50 pixels give (0.5 - 0.1) / 0.9 = 0.444. Past 100
  // pixels it stays at 1. The knob ignores the dead zone, so at 5 pixels it moves while the input
  // is 0. For (-30, 40) the length is 50 and the direction (-0.6, 0.8), each part multiplied by
  // 0.444.
  const std::vector<PressCase> cases = {
      {"centre", {0, 0}, {0, 0}, {0, 0}},
      {"inside the dead zone", {5, 0}, {0, 0}, {5, 0}},
      {"on the dead zone's edge", {10, 0}, {0, 0}, {10, 0}},
      {"half way right", {50, 0}, {0.4f / 0.9f, 0}, {50, 0}},
      {"half way down", {0, -50}, {0, -0.4f / 0.9f}, {0, -50}},
      {"the edge", {100, 0}, {1, 0}, {100, 0}},
      {"beyond the range", {150, 0}, {1, 0}, {100, 0}},
      {"the edge at 45 degrees", {diag, diag}, {0.70710677f, 0.70710677f}, {diag, diag}},
      {"scaled canvas, half way", {50, 0}, {0.4f / 0.9f, 0}, {50, 0}, 2},
      {"scaled canvas, beyond the range", {-150, 0}, {-1, 0}, {-100, 0}, 2},
      {"shrunk canvas, up-left", {-30, 40}, {-0.6f * 0.4f / 0.9f, 0.8f * 0.4f / 0.9f}, {-30, 40}, 0.5f},
  };
  for (const PressCase& k : cases) {
    SCOPED_TRACE(k.name);
    StickScene world;
    world.Build(k.scale);
    // A press lands on the base; points beyond it are reached by dragging there.
    const bool onBase = Mathf::Abs(k.offset.x) < 100 && Mathf::Abs(k.offset.y) < 100;
    // The comparison is strict, so the offset (100, 0) is pressed at the centre and then dragged.
    // The diagonal case is pressed directly, since the base is a square and 70.7 lies within it on
    // both axes.
    world.Touch(TouchPhase::Began, kCentre + (onBase ? k.offset : Vector2::zero));
    if (!onBase) world.Touch(TouchPhase::Moved, kCentre + k.offset);
    ASSERT_TRUE(world.stick->isDragging);
    EXPECT_NEAR(world.stick->Horizontal(), k.input.x, 1e-4f);
    EXPECT_NEAR(world.stick->Vertical(), k.input.y, 1e-4f);
    // The small allowance is for float rounding on diagonals, where the length may come out just
    // above 1.
    EXPECT_LE(world.stick->Direction().magnitude(), 1.0f + 1e-6f);
    const Vector2 knob = world.KnobOnScreen() - kCentre;
    EXPECT_NEAR(knob.x, k.knob.x, 1e-3f);
    EXPECT_NEAR(knob.y, k.knob.y, 1e-3f);
    // The knob's own offset is in canvas units.
    EXPECT_NEAR(world.knobRect->anchoredPosition().x, k.knob.x / k.scale, 1e-3f);
  }
}

TEST(Joystick, DraggingFollowsTheFingerAndLiftingRecentres) {
  StickScene s;
  s.Build();
  s.Touch(TouchPhase::Began, kCentre + Vector2(20, 0));
  // Horizontal falls back to 0 because the value follows from the finger's present place, not from
  // the path to it; 80 pixels up give (0.8 - 0.1) / 0.9 = 0.778.
  s.Touch(TouchPhase::Moved, kCentre + Vector2(0, 80));
  EXPECT_NEAR(s.stick->Horizontal(), 0, 1e-5f);
  EXPECT_NEAR(s.stick->Vertical(), 0.7f / 0.9f, 1e-4f);
  s.Touch(TouchPhase::Moved, kCentre + Vector2(-300, 0));  // far off the base: still this stick's drag
  EXPECT_NEAR(s.stick->Horizontal(), -1, 1e-5f);
  EXPECT_NEAR(s.KnobOnScreen().x, kCentre.x - 100, 1e-3f);

  s.Touch(TouchPhase::Ended, kCentre + Vector2(-300, 0));
  EXPECT_FALSE(s.stick->isDragging);
  EXPECT_EQ(s.stick->Direction(), Vector2::zero);
  EXPECT_EQ(s.knobRect->anchoredPosition(), Vector2::zero);
}

TEST(Joystick, DragsWithoutAPressChangeNothing) {
  StickScene s;
  s.Build();
  PointerEventData e;
  e.position = kCentre + Vector2(90, 0);
  // The event goes straight to the handler with no press before it. During a drag, 90 pixels would
  // give 0.889, so a zero here shows that the press is required.
  s.stick->OnDrag(e);
  EXPECT_EQ(s.stick->Direction(), Vector2::zero);
  EXPECT_EQ(s.knobRect->anchoredPosition(), Vector2::zero);
}

TEST(Joystick, TheCentreIsTakenAtEachPressNotDuringADrag) {
  StickScene s;
  s.Build();
  s.Touch(TouchPhase::Began, kCentre + Vector2(20, 0));
  s.baseRect->SetAnchoredPosition(kCentre + Vector2(0, 100));  // the base moves mid-drag
  // Measured from the moved base the offset would be (50, -100), which clamps to a horizontal
  // value of 0.447. That is close to the expected 0.444, so the tight tolerance is what tells the
  // two centres apart; do not loosen it.
  s.Touch(TouchPhase::Moved, kCentre + Vector2(50, 0));
  EXPECT_NEAR(s.stick->Horizontal(), 0.4f / 0.9f, 1e-4f) << "the old centre holds during the drag";
  s.Touch(TouchPhase::Ended, kCentre + Vector2(50, 0));

  const Vector2 moved = kCentre + Vector2(0, 100);
  // The finger is at (300, 250): 50 pixels below the new centre but 50 above the old one, so a
  // stale centre would flip the sign.
  s.Touch(TouchPhase::Began, moved + Vector2(0, -50));
  EXPECT_EQ(s.stick->joystickCenter, moved);
  EXPECT_NEAR(s.stick->Vertical(), -0.4f / 0.9f, 1e-4f);
}

TEST(Joystick, SettingsWithoutAResponseGiveNoInput) {
  struct Bad {
    const char* name;
    float range, deadZone;
    Vector2 input;
    const char* warning;
  };
  // A dead zone of 1 would leave 1 - 1 = 0 as the divisor. With -0.5 treated as 0, 50 pixels give
  // 0.5; used as it stands it would give (0.5 + 0.5) / 1.5 = 0.667.
  const std::vector<Bad> cases = {
      {"range 0", 0, 0.1f, {0, 0}, "[Joystick] Stick: range 0 is not above 0; the stick gives no input"},
      {"negative range", -50, 0.1f, {0, 0}, "[Joystick] Stick: range -50 is not above 0; the stick gives no input"},
      {"dead zone 1", 100, 1, {0, 0}, "[Joystick] Stick: dead zone 1 covers the whole range; the stick gives no input"},
      {"negative dead zone counts as none", 100, -0.5f, {0.5f, 0}, nullptr},
  };
  for (const Bad& k : cases) {
    SCOPED_TRACE(k.name);
    // Created before the scene so that it captures warnings from the build as well as from the
    // touches.
    LogCapture log(false);
    StickScene world;
    world.Build();
    world.stick->joystickRange = k.range;
    world.stick->deadZone = k.deadZone;
    // Three events run under the same bad setting, so a warning per event would break the count of
    // one below. The last returns to 50 pixels, the point the expected input is worked out for.
    world.Touch(TouchPhase::Began, kCentre + Vector2(50, 0));
    world.Touch(TouchPhase::Moved, kCentre + Vector2(70, 0));
    world.Touch(TouchPhase::Moved, kCentre + Vector2(50, 0));
    EXPECT_FALSE(std::isnan(world.stick->Horizontal()) || std::isnan(world.stick->Vertical()));
    EXPECT_NEAR(world.stick->Horizontal(), k.input.x, 1e-5f);
    EXPECT_NEAR(world.stick->Vertical(), k.input.y, 1e-5f);
    // A null warning marks the setting that still gives input; the knob is off centre there, so
    // only the other cases expect it at zero.
    if (k.warning) {
      EXPECT_TRUE(log.Contains(LogLevel::Warning, k.warning));
      EXPECT_EQ(log.Count(LogLevel::Warning), 1u) << "reported once";
      EXPECT_EQ(world.knobRect->anchoredPosition(), Vector2::zero);
    }
  }
}

}  // namespace
}  // namespace vel::test
