/*
 * Turns key presses into touches on the on-screen controls. Process folds the events into the list
 * of held keys; action keys queue their touch at once, while stick keys only mark the direction as
 * changed. After the loop one direction is worked out from the stick keys still held, so the stick
 * finger gets at most one touch event per call. That finger goes down at the joystick's centre, is
 * pushed outward in a later call and lifts when the direction becomes zero, so its state is kept
 * between calls.
 */
#include "platform/window/key_controls.h"

#include <algorithm>
#include <cctype>

#include "platform/core/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"

namespace vel {

namespace {

constexpr KeyCode kStickKeys[] = {KeyCode::W,       KeyCode::A,         KeyCode::S,         KeyCode::D,
                                  KeyCode::UpArrow, KeyCode::LeftArrow, KeyCode::DownArrow, KeyCode::RightArrow};

bool IsStickKey(KeyCode k) {
  return std::find(std::begin(kStickKeys), std::end(kStickKeys), k) != std::end(kStickKeys);
}

std::string Lower(std::string s) {
  // The cast matters because tolower is undefined for negative char values other than EOF.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The rectangle's centre and size in screen pixels; none off a screen-space canvas.
std::optional<Rect> ScreenRect(const GameObject& g) {
  const RectTransform* rt = g.GetComponent<RectTransform>();
  const Canvas* canvas = g.GetComponentInParent<Canvas>();
  if (!rt || !canvas || !canvas->screenSpace()) return std::nullopt;
  const auto c = rt->GetWorldCorners();
  // Taking the extremes of all four corners gives an upright bounding box even for a rotated or
  // mirrored rectangle.
  const float x0 = std::min({c[0].x, c[1].x, c[2].x, c[3].x}), x1 = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
  const float y0 = std::min({c[0].y, c[1].y, c[2].y, c[3].y}), y1 = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
  return Rect::MinMaxRect(x0, y0, x1, y1);
}

}  // namespace

const std::vector<KeyControls::Binding>& KeyControls::bindings() {
  static const std::vector<Binding> list = {
      {KeyCode::Space, "jump"}, {KeyCode::F, "attack"}, {KeyCode::R, "roar"},  {KeyCode::E, "eat"},
      {KeyCode::Q, "drink"},    {KeyCode::C, "crouch"}, {KeyCode::Z, "sleep"}, {KeyCode::LeftShift, "run"},
      {KeyCode::B, "dash"},     {KeyCode::V, "precise"}};
  return list;
}

std::optional<Vector2> KeyControls::StickPoint(const GameObject& joystick, Vector2 direction) {
  const std::optional<Rect> r = ScreenRect(joystick);
  if (!r) return std::nullopt;
  // Half the shorter side: on a 200 x 100 joystick centred at (150, 100), direction (1, 0) gives
  // (200, 100), and a diagonal is cut to length 1, about 35 pixels on each axis.
  const float reach = std::min(r->width, r->height) * 0.5f;
  Vector2 d = direction;
  if (d.sqrMagnitude() > 1) d = d.normalized();
  return r->center() + d * reach;
}

std::optional<Vector2> KeyControls::ButtonPoint(const GameObject& button) {
  const std::optional<Rect> r = ScreenRect(button);
  if (!r) return std::nullopt;
  return r->center();
}

GameObject* KeyControls::FindJoystick(Engine& engine) {
  for (GameObject* g : engine.AllGameObjects()) {
    if (!g->activeInHierarchy()) continue;
    Component* c = g->GetComponentByTypeName("Joystick");
    if (c && c->isActiveAndEnabled() && ScreenRect(*g)) return g;
  }
  return nullptr;
}

GameObject* KeyControls::FindButton(Engine& engine, const std::string& word) {
  const std::string w = Lower(word);
  for (GameObject* g : engine.AllGameObjects()) {
    // The word may sit anywhere in the name, so "run" fits RunButton as well as Trunk; the first
    // match with an enabled selectable on a screen canvas wins.
    if (!g->activeInHierarchy() || Lower(g->name()).find(w) == std::string::npos) continue;
    for (Selectable* s : g->GetComponents<Selectable>())
      if (s->isActiveAndEnabled() && ScreenRect(*g)) return g;
  }
  return nullptr;
}

bool KeyControls::IsHeld(KeyCode key) const { return std::find(keys_.begin(), keys_.end(), key) != keys_.end(); }

Vector2 KeyControls::StickDirection() const {
  Vector2 d;
  if (IsHeld(KeyCode::W) || IsHeld(KeyCode::UpArrow)) d.y += 1;
  if (IsHeld(KeyCode::S) || IsHeld(KeyCode::DownArrow)) d.y -= 1;
  if (IsHeld(KeyCode::D) || IsHeld(KeyCode::RightArrow)) d.x += 1;
  if (IsHeld(KeyCode::A) || IsHeld(KeyCode::LeftArrow)) d.x -= 1;
  // Opposite keys cancel to zero, and W with D is shortened so that diagonals push no further than
  // straight directions.
  return d.sqrMagnitude() > 1 ? d.normalized() : d;
}

void KeyControls::Process(Engine& engine, const std::vector<InputEvent>& events, InputQueue& queue) {
  bool stickChanged = false;
  for (const InputEvent& e : events) {
    if (e.kind != InputEvent::Kind::Key) continue;
    const auto& b = bindings();
    const auto binding = std::find_if(b.begin(), b.end(), [&](const Binding& x) { return x.key == e.key; });
    if (!IsStickKey(e.key) && binding == b.end()) continue;
    // This also drops the release of a key whose press was never recorded.
    if (e.down == IsHeld(e.key)) continue;  // a repeat
    if (e.down)
      keys_.push_back(e.key);
    else
      std::erase(keys_, e.key);
    if (IsStickKey(e.key)) {
      stickChanged = true;
      continue;
    }
    if (e.down) {
      GameObject* button = FindButton(engine, binding->word);
      const std::optional<Vector2> at = button ? ButtonPoint(*button) : std::nullopt;
      // The key stays in the held list without a touch, so its release finds no entry below and
      // queues nothing.
      if (!at) continue;
      // Takes the lowest free number so that buttons held together keep separate touches: with 21
      // and 23 in use, the next is 22.
      int finger = kFirstButtonFinger;
      while (std::any_of(buttons_.begin(), buttons_.end(), [&](const Held& h) { return h.finger == finger; })) ++finger;
      buttons_.push_back({e.key, Ref<GameObject>(button), *at, finger});
      queue.QueueTouch(finger, TouchPhase::Began, *at);
    } else {
      auto it = std::find_if(buttons_.begin(), buttons_.end(), [&](const Held& h) { return h.key == e.key; });
      if (it == buttons_.end()) continue;
      // Lifts at the stored press point, so the button is not looked up again and may have moved
      // or gone.
      queue.QueueTouch(it->finger, TouchPhase::Ended, it->at);
      buttons_.erase(it);
    }
  }
  // A touch that begins and moves in one frame would be pressed where it moved to: the push
  // toward the direction waits for the next frame.
  if (stickDown_ && movePending_) {
    movePending_ = false;
    stickChanged = true;
  }
  if (!stickChanged) return;
  const Vector2 dir = StickDirection();
  // Also reached with keys still held, when they cancel out; the finger lifts where it was last
  // put.
  if (dir == Vector2::zero) {
    if (stickDown_) queue.QueueTouch(kStickFinger, TouchPhase::Ended, stickAt_);
    stickDown_ = movePending_ = false;
    return;
  }
  if (!stickDown_) {
    GameObject* joystick = FindJoystick(engine);
    const std::optional<Vector2> centre = joystick ? StickPoint(*joystick, {}) : std::nullopt;
    // Without a joystick the finger stays up, and the search runs again only at the next stick key
    // change.
    if (!centre) return;
    stick_ = joystick;
    stickDown_ = movePending_ = true;
    stickAt_ = *centre;
    queue.QueueTouch(kStickFinger, TouchPhase::Began, *centre);
    return;
  }
  const std::optional<Vector2> to = stick_ ? StickPoint(*stick_, dir) : std::nullopt;
  // With no point to go to, the finger stays down at its last place until the direction returns to
  // zero.
  if (!to) return;
  stickAt_ = *to;
  queue.QueueTouch(kStickFinger, TouchPhase::Moved, *to);
}

}  // namespace vel
