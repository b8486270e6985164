#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "platform/input/input_backend.h"
#include "platform/math/vector2.h"

union SDL_Event;

namespace vel {

// The game's key for an SDL key code (layout keys: the key that types 'w' is W); none for
// keys the game has no name for.
std::optional<KeyCode> KeyFromSdl(std::int32_t sdlKeycode);

// Turns window-system events into the input module's device events. Positions become pixels of
// the drawable from its bottom-left corner. The left mouse button also acts as a touch (finger
// 0), so controls that listen for fingers work with the mouse; real fingers get ids from 1.
class SdlEventTranslator {
public:
  static constexpr int kMouseFinger = 0;

  // Window size in window coordinates and the drawable's size in pixels.
  void SetSizes(Vector2 window, Vector2 drawable);
  bool relativeMouse = false;  // a locked cursor reports motion only

  // False for events that are not input (window, quit...).
  bool Translate(const SDL_Event& e, InputQueue& queue);

private:
  Vector2 ToPixels(float x, float y) const;
  Vector2 window_{1, 1};
  Vector2 drawable_{1, 1};
  bool leftHeld_ = false;
  std::map<std::int64_t, int> fingers_;  // SDL finger id -> our finger id
};

}  // namespace vel
