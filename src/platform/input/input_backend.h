#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/input/key_code.h"
#include "platform/input/touch.h"
#include "platform/math/vector2.h"

namespace vel {

// One device event, as a backend or a scripted timeline reports it.
struct InputEvent {
  enum class Kind { Key, MouseButton, MouseMove, MouseDelta, Scroll, Touch, Text };
  Kind kind = Kind::Key;
  KeyCode key = KeyCode::None;           // Key
  bool down = false;                     // Key, MouseButton
  int button = 0;                        // MouseButton
  Vector2 position;                      // MouseMove, Touch: screen pixels from the bottom-left, y up
  Vector2 delta;                         // MouseDelta (pixels), Scroll (wheel notches)
  int fingerId = 0;                      // Touch
  TouchPhase phase = TouchPhase::Began;  // Touch (Stationary is implied and never queued)
  std::string text;                      // Text: typed characters, UTF-8
};

// Events waiting for the input module's next early update, applied in order.
class InputQueue {
public:
  void QueueKey(KeyCode key, bool down);
  void QueueMouseButton(int button, bool down);
  void QueueMouseMove(Vector2 position);
  // Relative motion without a new position (a locked cursor).
  void QueueMouseDelta(Vector2 delta);
  void QueueScroll(Vector2 notches);
  void QueueTouch(int fingerId, TouchPhase phase, Vector2 position);
  void QueueText(std::string utf8);
  void Queue(InputEvent event) { events_.push_back(std::move(event)); }

  const std::vector<InputEvent>& events() const { return events_; }
  bool empty() const { return events_.empty(); }
  void Clear() { events_.clear(); }
  // Hands over the queued events and empties the queue.
  std::vector<InputEvent> Take() { return std::exchange(events_, {}); }

private:
  std::vector<InputEvent> events_;
};

// Where device events come from. The headless backend has none; a windowed backend
// translates its window system's events into the queue each frame.
class InputBackend {
public:
  virtual ~InputBackend() = default;
  // Called once per frame, in the input module's early update.
  virtual void Poll(InputQueue& queue) = 0;
  virtual bool touchSupported() const { return false; }
  virtual bool mousePresent() const { return false; }
};

class HeadlessInputBackend final : public InputBackend {
public:
  void Poll(InputQueue&) override {}
};

}  // namespace vel
