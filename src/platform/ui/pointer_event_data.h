#pragma once

#include "platform/core/object.h"
#include "platform/math/vector2.h"

namespace vel {

class GameObject;

enum class PointerButton { Left, Right, Middle };

// Pointer ids: touches use their finger id; the mouse buttons use these.
inline constexpr int kMouseLeftPointerId = -1;
inline constexpr int kMouseRightPointerId = -2;
inline constexpr int kMouseMiddlePointerId = -3;
// Presses made by UIModule::Tap (scripted clicks).
inline constexpr int kTapPointerId = -100;

// What a pointer hook receives. Positions are screen pixels from the bottom-left, y up.
struct PointerEventData {
  int pointerId = kMouseLeftPointerId;
  PointerButton button = PointerButton::Left;
  Vector2 position;
  Vector2 delta;                    // motion since the previous frame
  Vector2 pressPosition;            // where the press began
  Ref<GameObject> pointerEnter;     // the topmost raycast target under the pointer
  Ref<GameObject> rawPointerPress;  // what was under the pointer at the press
  Ref<GameObject> pointerPress;     // the object that received the press (gets up and click)
  Ref<GameObject> pointerDrag;      // the object that receives drags of this press
  bool eligibleForClick = false;    // cleared when a drag takes the press over
  bool dragging = false;            // moved beyond the drag threshold since the press
  int clickCount = 0;
  double clickTime = 0;  // unscaled time of the last click
};

}  // namespace vel
