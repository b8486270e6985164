/*
 * Tests the controls that turn keyboard keys into finger touches on the on-screen stick and
 * buttons. The fixture builds a canvas with a stick and a jump button, and its Frame passes keys
 * through the controls, hands the resulting touches to the input module and steps the engine.
 * Tests can so check both ends: the touches produced, and what the stick logged or how often the
 * button was clicked. The controls remember held keys from one frame to the next, so a touch lasts
 * until its keys are released.
 */
#include "platform/window/key_controls.h"

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/input/input_module.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/pointer_handlers.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_module.h"

namespace vel {
namespace {

// Stands in for the game's stick: it hears the presses and drags on its rectangle.
class StickProbe : public Component, public PointerDownHandler, public DragHandler, public PointerUpHandler {
public:
  std::vector<std::pair<std::string, Vector2>> log;
  void OnPointerDown(const PointerEventData& e) override { log.emplace_back("down", e.position); }
  void OnDrag(const PointerEventData& e) override { log.emplace_back("drag", e.position); }
  void OnPointerUp(const PointerEventData& e) override { log.emplace_back("up", e.position); }
};

InputEvent Key(KeyCode k, bool down) {
  InputEvent e;
  e.kind = InputEvent::Kind::Key;
  e.key = k;
  e.down = down;
  return e;
}

class KeyControlsTest : public testing::Test {
protected:
  KeyControlsTest() : ui(RegisterUI(engine)), input(*engine.GetModule<InputModule>()) {
    // The object itself is called "Stick", so this registered type name is the only "Joystick" in
    // the scene.
    engine.components().Register<StickProbe>("Joystick");
    ui.SetScreenSize(800, 600);
    GameObject& canvas = engine.CreateGameObject("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject& s = Place(canvas, "Stick", {100, 100}, {200, 200});
    s.AddComponent<Image>();
    stick = &s.AddComponent<StickProbe>();
    GameObject& j = Place(canvas, "JumpButton", {700, 100}, {80, 80});
    j.AddComponent<Image>();
    jump = &j.AddComponent<Button>();
    jump->onClick.AddListener([this] { ++jumps; });
    engine.Step(0.02f);
  }
  // The offset counts from the parent's lower-left corner, so centre is a screen point only for
  // children of the canvas. The stick at (100, 100) with size 200 covers 0 to 200 both ways.
  GameObject& Place(GameObject& parent, const std::string& name, Vector2 centre, Vector2 size) {
    GameObject& g = engine.CreateGameObject(name, &parent.transform());
    RectTransform& rt = EnsureRectTransform(g);
    rt.SetAnchors({0, 0}, {0, 0});
    rt.SetSizeDelta(size);
    rt.SetAnchoredPosition(centre);
    return g;
  }
  // One frame: the keys go through the controls into the input module, as the window's pump does.
  std::vector<InputEvent> Frame(std::vector<InputEvent> keys = {}) {
    // A new queue each time, so the returned touches are those of this frame alone.
    InputQueue q;
    controls.Process(engine, keys, q);
    const std::vector<InputEvent> touches = q.events();
    // The touches must be queued before the step for the engine to handle them in the same frame.
    for (const InputEvent& e : touches) input.queue().Queue(e);
    engine.Step(0.02f);
    return touches;
  }

  Engine engine;
  UIModule& ui;
  InputModule& input;
  StickProbe* stick = nullptr;
  Button* jump = nullptr;
  int jumps = 0;
  KeyControls controls;
};

TEST_F(KeyControlsTest, StickKeysHoldAFingerOnTheJoystickPushedTheirWay) {
  std::vector<InputEvent> t = Frame({Key(KeyCode::W, true)});
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].fingerId, KeyControls::kStickFinger);
  EXPECT_EQ(t[0].phase, TouchPhase::Began);
  EXPECT_EQ(t[0].position, Vector2(100, 100));  // pressed at the centre
  // No key event arrives here; the push comes from W still being held. The press had to come
  // first, at the centre, and the drag follows a frame later.
  t = Frame();
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].phase, TouchPhase::Moved);
  EXPECT_EQ(t[0].position, Vector2(100, 200));  // then pushed up to the rim
  t = Frame({Key(KeyCode::D, true)});
  ASSERT_EQ(t.size(), 1u);
  // The push keeps its length of 100 when two keys are held: 100 * 0.7071 = 70.71 on each axis, so
  // the finger stays on the rim.
  EXPECT_NEAR(t[0].position.x, 100 + 70.71f, 0.01f);  // up and right: the diagonal
  EXPECT_NEAR(t[0].position.y, 100 + 70.71f, 0.01f);
  EXPECT_TRUE(Frame({Key(KeyCode::D, true)}).empty());  // a repeat changes nothing
  Frame({Key(KeyCode::W, false)});
  // D was still held after W came up, so only this release, the last one, lifts the finger.
  t = Frame({Key(KeyCode::D, false)});
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].phase, TouchPhase::Ended);
  Frame();

  // The stick heard a press at its centre, drags toward the pushes and the release.
  ASSERT_GE(stick->log.size(), 3u);
  EXPECT_EQ(stick->log.front().first, "down");
  EXPECT_EQ(stick->log.front().second, Vector2(100, 100));
  EXPECT_EQ(stick->log[1].first, "drag");
  EXPECT_EQ(stick->log[1].second, Vector2(100, 200));
  EXPECT_EQ(stick->log.back().first, "up");
}

TEST_F(KeyControlsTest, ActionKeysHoldTheButtonNamedForTheAction) {
  std::vector<InputEvent> t = Frame({Key(KeyCode::Space, true)});
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].fingerId, KeyControls::kFirstButtonFinger);
  EXPECT_EQ(t[0].position, Vector2(700, 100));
  Frame();
  EXPECT_TRUE(jump->IsPressed());
  // Holding the key presses the button without clicking it; the click comes with the release
  // below.
  EXPECT_EQ(jumps, 0);
  t = Frame({Key(KeyCode::Space, false)});
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].phase, TouchPhase::Ended);
  Frame();
  EXPECT_EQ(jumps, 1);
  EXPECT_FALSE(jump->IsPressed());
}

TEST_F(KeyControlsTest, NothingHappensWithoutTheControlOrForOtherKeys) {
  EXPECT_TRUE(Frame({Key(KeyCode::E, true)}).empty());  // no "Eat" button in this scene
  // The press made no touch, so its release has none to end.
  EXPECT_TRUE(Frame({Key(KeyCode::E, false)}).empty());
  EXPECT_TRUE(Frame({Key(KeyCode::M, true), Key(KeyCode::M, false)}).empty());
  InputEvent move;
  move.kind = InputEvent::Kind::MouseMove;
  EXPECT_TRUE(Frame({move}).empty());
  // An inactive stick is not found, so a stick key has nothing to hold.
  engine.Find("Canvas/Stick")->SetActive(false);
  EXPECT_TRUE(Frame({Key(KeyCode::UpArrow, true)}).empty());
  EXPECT_EQ(KeyControls::FindJoystick(engine), nullptr);
  // The lookup ignores case: "JUMP" finds "JumpButton".
  EXPECT_EQ(KeyControls::FindButton(engine, "JUMP"), engine.Find("Canvas/JumpButton"));
}

}  // namespace
}  // namespace vel
