/*
 * Queues raw input events in arrival order and answers the game's questions about keys, mouse
 * buttons, touches and axes. Queries by key name, mouse button or virtual button all end in Key,
 * which guards the lookup in the key table. Axis queries search axes_, which the constructor fills
 * from the default set and SetAxis replaces or extends. An unknown name makes the key, button and
 * axis value queries report an error and answer false or zero.
 */
#include "platform/input/input.h"

#include "platform/input/input_backend.h"
#include "platform/log/log.h"

namespace vel {

// ---------------------------------------------------------------- touch phases

std::string_view ToString(TouchPhase phase) {
  switch (phase) {
    case TouchPhase::Began: return "Began";
    case TouchPhase::Moved: return "Moved";
    case TouchPhase::Stationary: return "Stationary";
    case TouchPhase::Ended: return "Ended";
    case TouchPhase::Canceled: return "Canceled";
  }
  // Reached only for a value outside the enumerators, which then reads as Began.
  return "Began";
}

std::optional<TouchPhase> TouchPhaseFromName(std::string_view name) {
  // Searching through ToString keeps both directions on the same spellings. Case matters: "began"
  // gives nullopt.
  for (TouchPhase p :
       {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Stationary, TouchPhase::Ended, TouchPhase::Canceled})
    if (ToString(p) == name) return p;
  return std::nullopt;
}

// ---------------------------------------------------------------- queue

namespace {
// Appends an event of `kind`, its other fields at their defaults, for the caller to fill in.
InputEvent& Append(std::vector<InputEvent>& events, InputEvent::Kind kind) {
  // The reference points into the vector and holds only until the next append, which may move the
  // elements.
  InputEvent& e = events.emplace_back();
  e.kind = kind;
  return e;
}
}  // namespace

void InputQueue::QueueKey(KeyCode key, bool down) {
  InputEvent& e = Append(events_, InputEvent::Kind::Key);
  e.key = key;
  e.down = down;
}

void InputQueue::QueueMouseButton(int button, bool down) {
  InputEvent& e = Append(events_, InputEvent::Kind::MouseButton);
  e.button = button;
  e.down = down;
}

void InputQueue::QueueMouseMove(Vector2 position) { Append(events_, InputEvent::Kind::MouseMove).position = position; }

void InputQueue::QueueMouseDelta(Vector2 delta) { Append(events_, InputEvent::Kind::MouseDelta).delta = delta; }

// Notches share the delta field with mouse movement, so a reader must look at kind to tell them
// apart.
void InputQueue::QueueScroll(Vector2 notches) { Append(events_, InputEvent::Kind::Scroll).delta = notches; }

void InputQueue::QueueTouch(int fingerId, TouchPhase phase, Vector2 position) {
  InputEvent& e = Append(events_, InputEvent::Kind::Touch);
  e.fingerId = fingerId;
  e.phase = phase;
  e.position = position;
}

void InputQueue::QueueText(std::string utf8) { Append(events_, InputEvent::Kind::Text).text = std::move(utf8); }

// ---------------------------------------------------------------- axes

std::vector<InputAxis> DefaultInputAxes() {
  std::vector<InputAxis> out;
  // The key arguments run negative, positive, then the alternatives in the same order; fields not
  // set here keep their InputAxis defaults.
  auto keys = [&](std::string name, KeyCode neg, KeyCode pos, KeyCode altNeg, KeyCode altPos, float gravity,
                  float sensitivity) {
    InputAxis a;
    a.name = std::move(name);
    a.negative = neg;
    a.positive = pos;
    a.altNegative = altNeg;
    a.altPositive = altPos;
    a.gravity = gravity;
    a.sensitivity = sensitivity;
    out.push_back(a);
  };
  keys("Horizontal", KeyCode::LeftArrow, KeyCode::RightArrow, KeyCode::A, KeyCode::D, 3, 3);
  keys("Vertical", KeyCode::DownArrow, KeyCode::UpArrow, KeyCode::S, KeyCode::W, 3, 3);
  auto motion = [&](std::string name, InputAxis::Source source) {
    InputAxis a;
    a.name = std::move(name);
    a.source = source;
    a.sensitivity = 0.1f;
    a.gravity = 0;
    a.dead = 0;
    a.snap = false;
    out.push_back(a);
  };
  motion("Mouse X", InputAxis::Source::MouseX);
  motion("Mouse Y", InputAxis::Source::MouseY);
  motion("Mouse ScrollWheel", InputAxis::Source::Scroll);
  // These axes double as buttons: GetButton("Fire1") is true while LeftControl or Mouse0 is held,
  // because ButtonOf reads both positive keys.
  keys("Fire1", KeyCode::None, KeyCode::LeftControl, KeyCode::None, KeyCode::Mouse0, 1000, 1000);
  keys("Fire2", KeyCode::None, KeyCode::LeftAlt, KeyCode::None, KeyCode::Mouse1, 1000, 1000);
  keys("Fire3", KeyCode::None, KeyCode::LeftCommand, KeyCode::None, KeyCode::Mouse2, 1000, 1000);
  keys("Jump", KeyCode::None, KeyCode::Space, KeyCode::None, KeyCode::None, 1000, 1000);
  keys("Submit", KeyCode::None, KeyCode::Return, KeyCode::None, KeyCode::KeypadEnter, 1000, 1000);
  keys("Cancel", KeyCode::None, KeyCode::Escape, KeyCode::None, KeyCode::None, 1000, 1000);
  return out;
}

// ---------------------------------------------------------------- input

Input::Input() {
  // The returned vector lives until the loop ends, so its axes can be moved out. The zeros start
  // each axis at rest.
  for (InputAxis& a : DefaultInputAxes()) axes_.push_back({std::move(a), 0, 0, 0});
}

// The log-once calls pass this object's address, which a later object could reuse, so its entries
// are dropped here.
Input::~Input() { Debug::ForgetOnce(this); }

// Codes of 0 or less, or past the table, read as a button that is not pressed. The static object
// makes it valid to return a reference for them.
const Input::ButtonState& Input::Key(KeyCode key) const {
  static const ButtonState none{};
  const int i = static_cast<int>(key);
  if (i <= 0 || i >= kKeyCodeCount) return none;
  return keys_[i];
}

bool Input::GetKey(KeyCode key) const { return Key(key).held; }
bool Input::GetKeyDown(KeyCode key) const { return Key(key).down; }
bool Input::GetKeyUp(KeyCode key) const { return Key(key).up; }

namespace {
// Resolves the name and passes the code to read, so the held, down and up queries share one path
// for unknown names.
template <class F>
bool ByName(const Input* self, std::string_view name, F&& read) {
  std::optional<KeyCode> key = KeyCodeFromName(name);
  if (!key) {
    Debug::LogErrorOnce(self, "key:" + std::string(name), "Input key '" + std::string(name) + "' is not known");
    return false;
  }
  return read(*key);
}
}  // namespace

bool Input::GetKey(std::string_view name) const {
  // k is a KeyCode, so this picks the other overload and does not recurse.
  return ByName(this, name, [&](KeyCode k) { return GetKey(k); });
}
bool Input::GetKeyDown(std::string_view name) const {
  return ByName(this, name, [&](KeyCode k) { return GetKeyDown(k); });
}
bool Input::GetKeyUp(std::string_view name) const {
  return ByName(this, name, [&](KeyCode k) { return GetKeyUp(k); });
}

bool Input::anyKey() const {
  // Starts at 1, the lowest index Key accepts. Mouse buttons count as well, since they are read
  // from the same table.
  for (int i = 1; i < kKeyCodeCount; ++i)
    if (keys_[i].held) return true;
  return false;
}

bool Input::anyKeyDown() const {
  for (int i = 1; i < kKeyCodeCount; ++i)
    if (keys_[i].down) return true;
  return false;
}

bool Input::GetMouseButton(int button) const {
  // Mouse buttons are looked up as key codes; a button number without one gives an empty optional
  // and reads as false.
  auto k = MouseButtonKey(button);
  return k && GetKey(*k);
}
bool Input::GetMouseButtonDown(int button) const {
  auto k = MouseButtonKey(button);
  return k && GetKeyDown(*k);
}
bool Input::GetMouseButtonUp(int button) const {
  auto k = MouseButtonKey(button);
  return k && GetKeyUp(*k);
}

Touch Input::GetTouch(int index) const {
  // With 2 touches only the indices 0 and 1 are valid; any other logs an error and returns a
  // default Touch.
  if (index < 0 || index >= touchCount()) {
    Debug::LogError("Input.GetTouch: index {0} out of range ({1} touches)", index, touchCount());
    return {};
  }
  return touches_[index];
}

// The match is exact, case included. The pointer leads into axes_, so it must not be kept across a
// SetAxis call that adds an axis.
const Input::AxisState* Input::Axis(std::string_view name) const {
  for (const AxisState& a : axes_)
    if (a.axis.name == name) return &a;
  Debug::LogErrorOnce(this, "axis:" + std::string(name), "Input axis '" + std::string(name) + "' is not set up");
  return nullptr;
}

float Input::GetAxis(std::string_view name) const {
  const AxisState* a = Axis(name);
  return a ? a->value : 0.0f;
}

float Input::GetAxisRaw(std::string_view name) const {
  const AxisState* a = Axis(name);
  return a ? a->raw : 0.0f;
}

// The member pointer selects held, down or up, so one function serves three queries. Negative keys
// do not count: for the default "Horizontal", D and RightArrow do, A and LeftArrow do not.
bool Input::ButtonOf(std::string_view name, bool ButtonState::*field) const {
  const AxisState* a = Axis(name);
  if (!a) return false;
  return Key(a->axis.positive).*field || Key(a->axis.altPositive).*field;
}

bool Input::GetButton(std::string_view name) const { return ButtonOf(name, &ButtonState::held); }
bool Input::GetButtonDown(std::string_view name) const { return ButtonOf(name, &ButtonState::down); }
bool Input::GetButtonUp(std::string_view name) const { return ButtonOf(name, &ButtonState::up); }

void Input::SetAxis(InputAxis axis) {
  for (AxisState& a : axes_)
    if (a.axis.name == axis.name) {
      // Replacing an axis also zeroes its running values, so the new settings start from rest.
      a = {std::move(axis), 0, 0, 0};
      return;
    }
  axes_.push_back({std::move(axis), 0, 0, 0});
}

// A miss is not logged here, unlike in Axis, so a caller can test whether an axis exists.
const InputAxis* Input::FindAxis(std::string_view name) const {
  for (const AxisState& a : axes_)
    if (a.axis.name == name) return &a.axis;
  return nullptr;
}

void Input::ResetInputAxes() {
  // Only the running values are cleared. The axis settings and the key table stay, so a held key
  // still reads as held.
  for (AxisState& a : axes_) a.smooth = a.value = a.raw = 0;
}

}  // namespace vel
