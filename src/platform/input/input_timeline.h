#pragma once
// A scripted input timeline: device events and UI actions at given times, played by the
// input module through the same state game code reads. Used by tests and headless runs.
//
// File format (JSON; a bare array of steps, or { "steps": [ ... ] }):
//
//   [ { "t": 0.5, "key": "W", "down": true },          key down (or "down": false for up)
//     { "after": 1.0, "key": "W", "down": false },     1 s after the previous step
//     { "t": 2, "press": "Space" },                    down now, up on the next frame
//     { "t": 2, "text": "Rex" },                       typed characters (UTF-8)
//     { "t": 3, "mouseMove": [640, 360] },             pointer to a screen position
//     { "t": 3, "mouseDelta": [5, -2] },               relative motion (locked cursor)
//     { "t": 3, "mouse": 0, "down": true, "x": 10, "y": 20 },   button 0-6; x, y optional
//     { "t": 3, "mouseClick": 0, "x": 10, "y": 20 },   move, down now, up on the next frame
//     { "t": 3, "scroll": -1 },                        wheel notches (or [x, y])
//     { "t": 4, "touch": 0, "phase": "Began", "x": 100, "y": 200 },  phases Began, Moved,
//                                                      Stationary, Ended, Canceled
//     { "t": 4, "tap": [100, 200], "finger": 1 },      began now, ended on the next frame
//     { "t": 5, "click": "Canvas/Menu/PlayButton", "hold": 0.2 },  press a UI element by object
//                                                      name or path; released after `hold`
//                                                      seconds (default: the next frame)
//     { "t": 6, "guiButton": "Reset Tutorial" },       press an immediate-mode button by label
//     { "t": 6, "guiField": "nickname", "text": "Rex" },  set an immediate-mode text field
//     { "wait": 2 },                                   move the time cursor only
//     { "t": 7, "waitFor": "Canvas/Popup/OK", "timeout": 60 },  hold the timeline's clock until
//                                                      an active object of that name or path
//                                                      shows (what a player waits to see that
//                                                      comes when it comes, e.g. from another
//                                                      machine); at most `timeout` seconds
//                                                      (default 30), then an error line and
//                                                      the timeline goes on
//     { "t": 9, "quit": 0 } ]                          ask the engine to quit with a code
//
// Times: "t" is seconds since the timeline started; "after" is seconds after the previous
// step's time; a step with neither happens with the previous one. Steps run in time order
// (file order for equal times). The timeline's clock reads 0 on the first frame after it
// starts and advances by each frame's unscaled time, so a paused game still gets its input.
// Screen positions are pixels from the bottom-left corner, y up.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/key_code.h"
#include "platform/input/touch.h"
#include "platform/math/vector2.h"

namespace vel {

struct InputStep {
  enum class Action {
    Key,
    Press,
    MouseButton,
    MouseClick,
    MouseMove,
    MouseDelta,
    Scroll,
    Touch,
    Tap,
    Text,
    UiClick,
    GuiButton,
    GuiField,
    Quit,
    Wait,
    WaitFor
  };
  double time = 0;
  Action action = Action::Wait;
  KeyCode key = KeyCode::None;
  bool down = false;
  int button = 0;
  bool hasPosition = false;
  Vector2 position;
  Vector2 delta;
  int fingerId = 0;
  TouchPhase phase = TouchPhase::Began;
  std::string text;    // Text, GuiField: the text
  std::string target;  // UiClick, GuiButton, GuiField, WaitFor: the object, button or field
  float timeout = 30;  // WaitFor: seconds held at most
  float hold = 0;      // UiClick: seconds held (0: released on the next frame)
  int exitCode = 0;    // Quit
};

class InputTimeline {
public:
  InputTimeline() = default;
  // On a malformed document: nothing, and `error` names the step and the member.
  static std::optional<InputTimeline> Parse(std::string_view json, std::string* error = nullptr);
  static std::optional<InputTimeline> LoadFile(const std::filesystem::path& file, std::string* error = nullptr);

  // Inserts a step keeping time order (after steps of the same time).
  void Add(InputStep step);
  const std::vector<InputStep>& steps() const { return steps_; }
  // Time of the last step.
  double duration() const { return steps_.empty() ? 0 : steps_.back().time; }

private:
  std::vector<InputStep> steps_;
};

}  // namespace vel
