#pragma once

#include <optional>
#include <string_view>

#include "platform/math/vector2.h"

namespace vel {

// Began: first frame of a contact. Moved / Stationary: later frames, with or without motion.
// Ended / Canceled: the last frame; the touch is gone the frame after.
enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

std::string_view ToString(TouchPhase phase);                          // "Began", "Moved", ...
std::optional<TouchPhase> TouchPhaseFromName(std::string_view name);  // exact names

// One finger on the screen. Positions are screen pixels from the bottom-left corner, y up.
struct Touch {
  int fingerId = 0;
  Vector2 position;
  Vector2 rawPosition;    // where the contact began
  Vector2 deltaPosition;  // motion since the previous frame
  float deltaTime = 0;    // seconds since the touch last changed
  int tapCount = 1;
  TouchPhase phase = TouchPhase::Began;
};

}  // namespace vel
