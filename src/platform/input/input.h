#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/key_code.h"
#include "platform/input/touch.h"
#include "platform/math/vector2.h"
#include "platform/math/vector3.h"

namespace vel {

enum class CursorLockMode { None, Locked, Confined };

// The pointer's lock and visibility. Game code writes it; a windowed backend applies it.
struct CursorState {
  CursorLockMode lockState = CursorLockMode::None;
  bool visible = true;
};

// A named axis ("Horizontal") or virtual button ("Jump").
//   Keys:   driven by two key pairs; the smoothed value moves toward the raw -1/0/1 at
//           `sensitivity` units per second and falls back to 0 at `gravity` units per second;
//           with `snap`, pressing the opposite direction jumps to 0 first. Values below `dead`
//           in size read as 0.
//   Mouse X / Mouse Y / Scroll: the motion of this frame (pixels, or wheel notches) times
//           `sensitivity`; raw and smoothed are the same.
struct InputAxis {
  enum class Source { Keys, MouseX, MouseY, Scroll };
  std::string name;
  Source source = Source::Keys;
  KeyCode negative = KeyCode::None;
  KeyCode positive = KeyCode::None;
  KeyCode altNegative = KeyCode::None;
  KeyCode altPositive = KeyCode::None;
  float gravity = 3;
  float sensitivity = 3;
  float dead = 0.001f;
  bool snap = true;
  bool invert = false;
};

// The axes every input module starts with: "Horizontal" (A/D, arrows), "Vertical" (S/W, arrows),
// "Mouse X", "Mouse Y" (0.1 per pixel), "Mouse ScrollWheel" (0.1 per notch), and the buttons
// "Fire1" (left ctrl, mouse 0), "Fire2" (left alt, mouse 1), "Fire3" (left cmd, mouse 2),
// "Jump" (space), "Submit" (return, keypad enter), "Cancel" (escape).
std::vector<InputAxis> DefaultInputAxes();

// What game code reads: keys, mouse, touches, axes and typed text for the current frame.
// The input module writes it at the start of every frame. Screen positions are pixels from
// the bottom-left corner, y up.
class Input {
public:
  Input();
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // Keys: held, went down this frame, went up this frame.
  bool GetKey(KeyCode key) const;
  bool GetKeyDown(KeyCode key) const;
  bool GetKeyUp(KeyCode key) const;
  // By name (see KeyCodeFromName); an unknown name logs an error once and reads false.
  bool GetKey(std::string_view name) const;
  bool GetKeyDown(std::string_view name) const;
  bool GetKeyUp(std::string_view name) const;
  // Any key or mouse button held / pressed this frame.
  bool anyKey() const;
  bool anyKeyDown() const;
  // Characters typed this frame (UTF-8), without control characters.
  const std::string& inputString() const { return inputString_; }

  // Mouse buttons 0 (left), 1 (right), 2 (middle) .. 6; others read false.
  bool GetMouseButton(int button) const;
  bool GetMouseButtonDown(int button) const;
  bool GetMouseButtonUp(int button) const;
  Vector3 mousePosition() const { return {mousePosition_.x, mousePosition_.y, 0}; }
  // Pointer motion of this frame in pixels (moves and relative motion together).
  Vector2 mouseDelta() const { return mouseDelta_; }
  Vector2 mouseScrollDelta() const { return scroll_; }
  bool mousePresent() const { return mousePresent_; }

  // Touches of this frame, in the order they began.
  int touchCount() const { return static_cast<int>(touches_.size()); }
  // Out of range: an error line and a default touch.
  Touch GetTouch(int index) const;
  const std::vector<Touch>& touches() const { return touches_; }
  bool touchSupported() const { return touchSupported_; }
  void SetTouchSupported(bool value) { touchSupported_ = value; }
  // The first touch also drives mouse button 0 and the mouse position.
  bool simulateMouseWithTouches = true;
  bool multiTouchEnabled = true;

  // Named axes; an unknown name logs an error once and reads 0.
  float GetAxis(std::string_view name) const;
  float GetAxisRaw(std::string_view name) const;
  // Virtual buttons: the axis' positive keys.
  bool GetButton(std::string_view name) const;
  bool GetButtonDown(std::string_view name) const;
  bool GetButtonUp(std::string_view name) const;
  // Adds an axis, or replaces the one with the same name (its value restarts at 0).
  void SetAxis(InputAxis axis);
  const InputAxis* FindAxis(std::string_view name) const;
  // Every smoothed axis back to 0 (after a pause or a focus change).
  void ResetInputAxes();

  CursorState cursor;

private:
  friend class InputModule;
  struct ButtonState {
    bool held = false;
    bool down = false;
    bool up = false;
    bool changed = false;  // one transition per frame; later ones wait for the next frame
  };
  struct AxisState {
    InputAxis axis;
    float smooth = 0;  // the smoothed value before the dead zone
    float value = 0;
    float raw = 0;
  };
  struct TouchTrack {
    bool began = false;  // began this frame
    double lastChange = 0;
  };
  const ButtonState& Key(KeyCode key) const;
  const AxisState* Axis(std::string_view name) const;
  bool ButtonOf(std::string_view name, bool ButtonState::*field) const;

  std::array<ButtonState, kKeyCodeCount> keys_{};
  Vector2 mousePosition_;
  Vector2 mouseDelta_;
  Vector2 scroll_;
  bool mousePresent_ = false;
  bool touchSupported_ = false;
  std::vector<Touch> touches_;
  std::vector<TouchTrack> touchTracks_;  // parallel to touches_
  std::string inputString_;
  std::vector<AxisState> axes_;
};

}  // namespace vel
