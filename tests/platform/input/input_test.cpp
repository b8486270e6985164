/*
 * Steps an engine frame by frame and checks what Input then reports for keys, touches, the
 * simulated mouse, axes and typed text. Events enter through module.queue() or from a parsed
 * InputTimeline given to module.PlayTimeline, and are read after the next Engine::Step. The order
 * is therefore queue or play, step, then read, and down and up flags describe just the frame last
 * stepped. The tests of InputTimeline::Parse and of key names need no engine.
 */
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/input/input_module.h"
#include "platform/log/log.h"

namespace vel {
namespace {

class InputTest : public testing::Test {
protected:
  // Members are initialised in declaration order, so engine must stay declared before module, and
  // module before input: each reference is obtained from the one above it.
  InputTest() : module(RegisterInput(engine)), input(module.input()) {}
  void Frame(float dt = 0.02f) { engine.Step(dt); }

  Engine engine;
  InputModule& module;
  Input& input;
};

// A press reads {true, true, false}, since a key is already held on its down frame. A release
// reads {false, false, true}, since it is no longer held on its up frame.
struct KeyFrame {
  bool down, held, up;
};

void ExpectKey(const Input& in, KeyCode key, KeyFrame want, int frame) {
  EXPECT_EQ(in.GetKeyDown(key), want.down) << "frame " << frame;
  EXPECT_EQ(in.GetKey(key), want.held) << "frame " << frame;
  EXPECT_EQ(in.GetKeyUp(key), want.up) << "frame " << frame;
}

TEST_F(InputTest, TimelineKeyIsDownHeldThenUpOnTheScheduledFrames) {
  std::string error;
  auto timeline = InputTimeline::Parse(R"([
      {"t": 0.04, "key": "W", "down": true},
      {"after": 0.04, "key": "W", "down": false}])",
                                       &error);
  ASSERT_TRUE(timeline) << error;
  module.PlayTimeline(*timeline);
  // Timeline clock per frame: 0, 0.02, 0.04, 0.06, 0.08, 0.10.
  const KeyFrame expected[] = {{false, false, false}, {false, false, false}, {true, true, false},
                               {false, true, false},  {false, false, true},  {false, false, false}};
  // The first step runs the timeline at clock 0, so the press at 0.04 shows on frame 2. The
  // release is relative to the step before it, 0.04 + 0.04 = 0.08, and shows on frame 4.
  for (int f = 0; f < 6; ++f) {
    Frame();
    ExpectKey(input, KeyCode::W, expected[f], f);
    EXPECT_EQ(input.GetKey("w"), expected[f].held) << "by name, frame " << f;
  }
  EXPECT_FALSE(module.timelinePlaying());
}

TEST_F(InputTest, DownAndUpInOneFrameAreSeenOnTwoFrames) {
  // A key changes state at most once a frame, and later changes wait in the queue in order. These
  // three events therefore take frames 0, 1 and 2, and frame 3 has nothing left but the held key.
  // Without the wait, a quick tap would vanish between two reads.
  module.queue().QueueKey(KeyCode::Space, true);
  module.queue().QueueKey(KeyCode::Space, false);
  module.queue().QueueKey(KeyCode::Space, true);
  Frame();
  ExpectKey(input, KeyCode::Space, {true, true, false}, 0);
  Frame();
  ExpectKey(input, KeyCode::Space, {false, false, true}, 1);
  Frame();
  ExpectKey(input, KeyCode::Space, {true, true, false}, 2);
  Frame();
  ExpectKey(input, KeyCode::Space, {false, true, false}, 3);
}

TEST_F(InputTest, TimelineTouchBeganMovedEndedWithPositionsAndSimulatedMouse) {
  std::string error;
  auto timeline = InputTimeline::Parse(R"({"steps": [
      {"t": 0, "touch": 3, "phase": "Began", "x": 100, "y": 200},
      {"t": 0.02, "touch": 3, "phase": "Moved", "x": 130, "y": 260},
      {"t": 0.06, "touch": 3, "phase": "Ended", "x": 150, "y": 260}]})",
                                       &error);
  ASSERT_TRUE(timeline) << error;
  module.PlayTimeline(*timeline);

  struct Want {
    int count;
    TouchPhase phase;
    Vector2 position, delta;
    bool mouseDown, mouseHeld, mouseUp;
  };
  // With 0.02 s frames, the clock reaches 0.04 on frame 2, where no step is due: the touch is
  // still listed but Stationary with zero delta. Deltas are taken from the previous frame's
  // position, so the end at x 150 after 130 gives 20. The ended touch stays listed for that one
  // frame, then the count drops to 0.
  const Want frames[] = {
      {1, TouchPhase::Began, {100, 200}, {0, 0}, true, true, false},
      {1, TouchPhase::Moved, {130, 260}, {30, 60}, false, true, false},
      {1, TouchPhase::Stationary, {130, 260}, {0, 0}, false, true, false},
      {1, TouchPhase::Ended, {150, 260}, {20, 0}, false, false, true},
      {0, TouchPhase::Began, {}, {}, false, false, false},
  };
  int f = 0;
  for (const Want& w : frames) {
    Frame();
    ASSERT_EQ(input.touchCount(), w.count) << "frame " << f;
    if (w.count) {
      const Touch t = input.GetTouch(0);
      EXPECT_EQ(t.fingerId, 3);
      EXPECT_EQ(t.phase, w.phase) << "frame " << f;
      EXPECT_EQ(t.position, w.position) << "frame " << f;
      EXPECT_EQ(t.deltaPosition, w.delta) << "frame " << f;
      // rawPosition keeps the point where the touch began, whatever moves follow.
      EXPECT_EQ(t.rawPosition, Vector2(100, 200));
      EXPECT_EQ(Vector2(input.mousePosition().x, input.mousePosition().y), w.position) << "frame " << f;
    }
    EXPECT_EQ(input.GetMouseButtonDown(0), w.mouseDown) << "frame " << f;
    EXPECT_EQ(input.GetMouseButton(0), w.mouseHeld) << "frame " << f;
    EXPECT_EQ(input.GetMouseButtonUp(0), w.mouseUp) << "frame " << f;
    ++f;
  }
}

TEST_F(InputTest, TapBeginsAndEndsOnConsecutiveFrames) {
  module.PlayTimeline(*InputTimeline::Parse(R"([{"t": 0, "tap": [10, 20], "finger": 1}])"));
  // The fixture's default lets touches drive mouse button 0, as the touch test above relies on. It
  // is switched off before the first step, so the tap must leave the button unpressed.
  input.simulateMouseWithTouches = false;
  Frame();
  ASSERT_EQ(input.touchCount(), 1);
  // The argument is an index into the current touches, not a finger id: finger 1 is found at index
  // 0.
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
  EXPECT_FALSE(input.GetMouseButton(0));
  Frame();
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
  Frame();
  EXPECT_EQ(input.touchCount(), 0);
}

TEST_F(InputTest, TwoFingersKeepTheirOrderAndIds) {
  module.queue().QueueTouch(5, TouchPhase::Began, {1, 1});
  module.queue().QueueTouch(2, TouchPhase::Began, {2, 2});
  Frame();
  ASSERT_EQ(input.touchCount(), 2);
  EXPECT_EQ(input.GetTouch(0).fingerId, 5);
  EXPECT_EQ(input.GetTouch(1).fingerId, 2);
  module.queue().QueueTouch(5, TouchPhase::Ended, {1, 1});
  // The first step delivers the end of finger 5, which is still listed on that frame. The second
  // removes it, and finger 2 moves down to index 0 with its id unchanged.
  Frame();
  Frame();
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).fingerId, 2);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Stationary);
}

TEST_F(InputTest, KeyAxisSmoothsTowardRawAndFallsBackWithGravity) {
  module.queue().QueueKey(KeyCode::D, true);
  Frame(0.1f);
  EXPECT_FLOAT_EQ(input.GetAxisRaw("Horizontal"), 1);
  EXPECT_NEAR(input.GetAxis("Horizontal"), 0.3f, 1e-5f);  // sensitivity 3 per second
  // Five more steps would add 1.5 to 0.3, but the smoothed value is capped at the raw value 1.
  for (int i = 0; i < 5; ++i) Frame(0.1f);
  EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), 1);
  // The opposite key snaps through zero before moving toward -1.
  module.queue().QueueKey(KeyCode::D, false);
  // The release of D and this press are different keys, so both take effect in the same frame. The
  // value drops from 1 to 0 and then moves by 3 * 0.1 to -0.3; without the snap it would read 0.7.
  module.queue().QueueKey(KeyCode::LeftArrow, true);
  Frame(0.1f);
  EXPECT_FLOAT_EQ(input.GetAxisRaw("Horizontal"), -1);
  EXPECT_NEAR(input.GetAxis("Horizontal"), -0.3f, 1e-5f);
  module.queue().QueueKey(KeyCode::LeftArrow, false);
  Frame(0.05f);
  EXPECT_FLOAT_EQ(input.GetAxisRaw("Horizontal"), 0);
  EXPECT_NEAR(input.GetAxis("Horizontal"), -0.15f, 1e-5f);  // gravity 3 per second
  // Gravity could move the value by 0.3, but only 0.15 remains, so it stops at 0 and does not
  // overshoot.
  Frame(0.1f);
  EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), 0);
}

TEST_F(InputTest, MouseAxesFollowTheFramesMotion) {
  // The first move sets the position from which the next frame's motion is measured.
  module.queue().QueueMouseMove({100, 100});
  Frame();
  module.queue().QueueMouseMove({150, 80});
  // A raw delta adds to the motion from position changes: x is (150 - 100) + 10 = 60 and y is 80 -
  // 100 = -20. The axes scale by 0.1, giving 6 and -2, and a scroll of 2 gives 0.2. The delta
  // leaves mousePosition alone, which still reads (150, 80) at the end.
  module.queue().QueueMouseDelta({10, 0});
  module.queue().QueueScroll({0, 2});
  Frame();
  EXPECT_NEAR(input.GetAxis("Mouse X"), 6.0f, 1e-5f);
  EXPECT_NEAR(input.GetAxis("Mouse Y"), -2.0f, 1e-5f);
  EXPECT_NEAR(input.GetAxisRaw("Mouse ScrollWheel"), 0.2f, 1e-5f);
  Frame();
  EXPECT_EQ(input.GetAxis("Mouse X"), 0);
  EXPECT_EQ(Vector2(input.mousePosition().x, input.mousePosition().y), Vector2(150, 80));
}

TEST_F(InputTest, UnknownNamesLogOnceAndReadNothing) {
  LogCapture log(false);
  EXPECT_EQ(input.GetAxis("Throttle"), 0);
  EXPECT_EQ(input.GetAxis("Throttle"), 0);
  EXPECT_FALSE(input.GetKey("hyperspace"));
  // Three lookups give two errors: the repeated axis name is logged once and the unknown key name
  // once. Unknown names read as 0 or false.
  EXPECT_EQ(log.Count(LogLevel::Error), 2u);
  EXPECT_TRUE(log.Contains("Input axis 'Throttle' is not set up"));
}

TEST_F(InputTest, TypedTextLastsOneFrameWithoutControlCharacters) {
  // The newline and the \x01 byte are dropped, while the two-byte ñ is kept whole.
  module.queue().QueueText("Rex\n\x01ñ");
  Frame();
  EXPECT_EQ(input.inputString(), "Rexñ");
  Frame();
  EXPECT_EQ(input.inputString(), "");
}

TEST_F(InputTest, QuitStepAsksTheEngineToStop) {
  // Frames run at clock 0, 0.02 and 0.04, so a step at 0.03 fires on the third, the first frame at
  // or past its time. The quit value becomes the exit code.
  module.PlayTimeline(*InputTimeline::Parse(R"([{"t": 0.03, "quit": 3}])"));
  Frame();
  Frame();
  EXPECT_FALSE(engine.quitRequested());
  Frame();
  EXPECT_TRUE(engine.quitRequested());
  EXPECT_EQ(engine.exitCode(), 3);
}

TEST_F(InputTest, ATimelineFilePlaysAndAMissingOneIsReported) {
  const std::filesystem::path file = testing::TempDir() + "/timeline_test.json";
  {
    // The inner block closes the stream, so the text is on disk before PlayTimelineFile reads it.
    std::ofstream out(file);
    out << R"(// a comment is allowed
    [{"t": 0, "press": "Escape"}])";
  }
  ASSERT_TRUE(module.PlayTimelineFile(file));
  Frame();
  EXPECT_TRUE(input.GetKeyDown(KeyCode::Escape));
  LogCapture log(false);
  std::string error;
  EXPECT_FALSE(module.PlayTimelineFile(file.string() + ".missing", &error));
  EXPECT_EQ(error, file.string() + ".missing: cannot be read");
  EXPECT_TRUE(log.Contains("Input timeline " + error));
  std::filesystem::remove(file);
}

TEST(InputTimelineTest, StepsAreOrderedByTimeWithRelativeSteps) {
  // An "after" or "wait" counts from the step before it in the file: 1 + 0.5 = 1.5, + 1 = 2.5, +
  // 0.25 = 2.75. A step without a time takes that of the step before it, so guiButton lands at
  // 0.5. Sorting by time comes after this and keeps file order for equal times, so Key stays ahead
  // of GuiButton.
  auto t = InputTimeline::Parse(R"([
      {"t": 1, "press": "Space"},
      {"after": 0.5, "text": "a"},
      {"wait": 1},
      {"after": 0.25, "mouseClick": 1, "x": 3, "y": 4},
      {"t": 0.5, "key": "Escape", "down": true},
      {"guiButton": "OK"}])");
  ASSERT_TRUE(t);
  std::vector<double> times;
  for (const InputStep& s : t->steps()) times.push_back(s.time);
  EXPECT_EQ(times, (std::vector<double>{0.5, 0.5, 1, 1.5, 2.5, 2.75}));
  EXPECT_EQ(t->steps()[0].action, InputStep::Action::Key);
  EXPECT_EQ(t->steps()[1].action, InputStep::Action::GuiButton);  // same time as the step before it in the file
  EXPECT_EQ(t->steps()[5].button, 1);
  EXPECT_EQ(t->steps()[5].position, Vector2(3, 4));
}

TEST(InputTimelineTest, MalformedStepsAreRefusedWithTheStepNamed) {
  struct Case {
    const char* json;
    const char* error;
  };
  // Steps are counted from 1, and the whole message must match. Unknown members are refused, so a
  // misspelling such as 'dwon' is an error and not a silently ignored setting. Text that cannot be
  // parsed, or whose outer shape is wrong, has no step to name.
  const Case cases[] = {
      {"[{\"t\": 0}]", "step 1: has no action"},
      {"[{\"t\": 0, \"key\": \"W\"}]", "step 1: needs 'down'"},
      {"[{\"t\": 0, \"press\": \"Space\"}, {\"key\": \"Foo\", \"down\": true}]",
       "step 2: 'key' names no known key 'Foo'"},
      {"[{\"t\": 0, \"key\": \"W\", \"down\": true, \"dwon\": 1}]", "step 1: unknown member 'dwon' for 'key'"},
      {"[{\"t\": 0, \"touch\": 0, \"phase\": \"Began\"}]", "step 1: a touch that begins needs 'x' and 'y'"},
      {"[{\"t\": 0, \"touch\": 0, \"phase\": \"Pressed\", \"x\": 1, \"y\": 1}]",
       "step 1: unknown touch phase 'Pressed'"},
      {"[{\"t\": -1, \"press\": \"A\"}]", "step 1: time must not be negative"},
      {"[{\"t\": 1, \"after\": 1, \"press\": \"A\"}]", "step 1: has both 't' and 'after'"},
      {"[{\"press\": \"A\", \"text\": \"b\"}]", "step 1: has two actions, 'press' and 'text'"},
      {"[{\"mouse\": 9, \"down\": true}]", "step 1: 'mouse' must be a mouse button 0-6"},
      {"{\"events\": []}", "a timeline object holds only \"steps\""},
      {"[1, 2", "not valid JSON"},
      {"[{\"waitFor\": \"A\", \"timeout\": -1}]", "step 1: 'timeout' must not be negative"},
      {"[{\"waitFor\": \"A\", \"hold\": 1}]", "step 1: unknown member 'hold' for 'waitFor'"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(InputTimeline::Parse(c.json, &error)) << c.json;
    EXPECT_EQ(error, c.error) << c.json;
  }
}

TEST(KeyCodeTest, NamesAndAliases) {
  struct Case {
    const char* name;
    KeyCode key;
  };
  // Names match without regard to case, and some have a spaced form. Look-alikes differ: "3" is
  // the top row and "[3]" the keypad, "return" is Return but "enter" is KeypadEnter.
  const Case cases[] = {{"W", KeyCode::W},
                        {"space", KeyCode::Space},
                        {"LeftShift", KeyCode::LeftShift},
                        {"left shift", KeyCode::LeftShift},
                        {"up", KeyCode::UpArrow},
                        {"F12", KeyCode::F12},
                        {"3", KeyCode::Alpha3},
                        {"[3]", KeyCode::Keypad3},
                        {"mouse 1", KeyCode::Mouse1},
                        {"return", KeyCode::Return},
                        {"enter", KeyCode::KeypadEnter}};
  for (const Case& c : cases) EXPECT_EQ(KeyCodeFromName(c.name), c.key) << c.name;
  EXPECT_FALSE(KeyCodeFromName("mouse 9"));
  EXPECT_FALSE(KeyCodeFromName(""));
  EXPECT_EQ(KeyCodeName(KeyCode::RightControl), "RightControl");
}

// The letter keys run from A to Z without a gap (window backends map them by offset), each
// named by its letter and found by it in either case.
TEST(KeyCodeTest, LetterKeysAreContiguousAndNamedByTheirLetter) {
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    // Reaches the key by offset, C being A + 2, so a code inserted among the letters would fail
    // the name check below.
    const auto key = static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (letter - 'A'));
    const std::string upper(1, letter), lower(1, static_cast<char>(letter - 'A' + 'a'));
    EXPECT_EQ(KeyCodeName(key), upper);
    EXPECT_EQ(KeyCodeFromName(upper), key) << upper;
    EXPECT_EQ(KeyCodeFromName(lower), key) << lower;
  }
  EXPECT_EQ(static_cast<int>(KeyCode::Z) - static_cast<int>(KeyCode::A), 25);
  EXPECT_EQ(KeyCodeName(KeyCode::X), "X");
}

// Letter keys, X among them, play from a timeline by name and read by code and by name.
TEST_F(InputTest, TimelineLetterKeysReadByCodeAndName) {
  struct Case {
    const char* name;
    KeyCode key;
  };
  // The cases share one engine, so each must end with its key released: "X" and "x" are the same
  // key, and the second needs a fresh press. PlayTimeline starts its clock at 0 again each round,
  // and the release at 0.03 shows on the third frame, at 0.04.
  for (const Case& c : {Case{"X", KeyCode::X}, Case{"x", KeyCode::X}, Case{"W", KeyCode::W}, Case{"y", KeyCode::Y}}) {
    SCOPED_TRACE(c.name);
    const std::string name = c.name;
    std::string error;
    auto timeline = InputTimeline::Parse(R"([{"t": 0, "key": ")" + name + R"(", "down": true},
                                              {"t": 0.03, "key": ")" +
                                             name + R"(", "down": false}])",
                                         &error);
    ASSERT_TRUE(timeline) << error;
    module.PlayTimeline(*timeline);
    Frame();
    ExpectKey(input, c.key, {true, true, false}, 0);
    EXPECT_TRUE(input.GetKey(name));
    Frame();
    Frame();
    ExpectKey(input, c.key, {false, false, true}, 2);
    EXPECT_TRUE(input.GetKeyUp(name));
  }
}

}  // namespace
}  // namespace vel
