/*
 * Turns a pointer drag into an input vector, measured from the base's centre on screen. A press
 * takes the centre afresh and passes straight into the drag handler, which limits the offset to
 * the range, moves the knob and rescales what lies beyond the dead zone. Release zeroes both input
 * and knob. Input is computed in screen units, while the knob's position is converted to its
 * parent's units.
 */
#include "creature/joystick.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/log/log.h"
#include "platform/ui/canvas.h"
#include "platform/ui/pointer_event_data.h"
#include "platform/ui/rect_transform_utility.h"

namespace vel {

void Joystick::Start() {
  RangeUsable();  // reports bad settings once, at start
  UpdateCenter();
  if (joystickHandle) joystickHandle->SetAnchoredPosition(Vector2::zero);
}

void Joystick::OnDestroy() { Debug::ForgetOnce(this); }

void Joystick::OnPointerDown(const PointerEventData& e) {
  isDragging = true;
  // Measured at each press, as the base may have moved since the start; it then stays fixed for
  // the whole drag.
  UpdateCenter();
  // Gives input from the press itself, before any movement; the drag flag must already be set or
  // this returns at once.
  OnDrag(e);
}

void Joystick::OnDrag(const PointerEventData& e) {
  if (!isDragging) return;
  // Guards both divisions below: a range of 0 or a dead zone of 1 would divide by zero.
  if (!RangeUsable()) {
    inputVector = Vector2::zero;
    PlaceKnob(Vector2::zero);
    return;
  }
  Vector2 offset = e.position - joystickCenter;
  // Keeps the direction and cuts the length: with range 100, (300, 400) becomes (60, 80).
  if (offset.magnitude() > joystickRange) offset = offset.normalized() * joystickRange;
  PlaceKnob(offset);

  const Vector2 v = offset / joystickRange;
  const float length = v.magnitude();
  const float dead = deadZone > 0 ? deadZone : 0.0f;
  // Rescaling makes input grow from 0 at the dead zone's edge to 1 at full range: with a dead zone
  // of 0.2, length 0.6 gives 0.4 / 0.8 = 0.5.
  if (length < dead)
    inputVector = Vector2::zero;
  else
    inputVector = v.normalized() * ((length - dead) / (1 - dead));
}

void Joystick::OnPointerUp(const PointerEventData&) {
  isDragging = false;
  inputVector = Vector2::zero;
  if (joystickHandle) joystickHandle->SetAnchoredPosition(Vector2::zero);
}

bool Joystick::RangeUsable() {
  const bool rangeOk = joystickRange > 0 && std::isfinite(joystickRange);
  // A negative dead zone passes, because the drag handler treats it as 0.
  const bool deadOk = deadZone < 1 && !std::isnan(deadZone);
  if (!rangeOk)
    Debug::LogWarningOnce(this, "range",
                          Format("[Joystick] {0}: range {1} is not above 0; the stick gives no input",
                                 gameObject().name(), joystickRange));
  if (!deadOk)
    Debug::LogWarningOnce(this, "dead-zone",
                          Format("[Joystick] {0}: dead zone {1} covers the whole range; the stick gives no input",
                                 gameObject().name(), deadZone));
  return rangeOk && deadOk;
}

void Joystick::UpdateCenter() {
  if (!joystickBackground) {
    Debug::LogWarningOnce(
        this, "background",
        Format("[Joystick] {0}: no base; its centre stays at {1}", gameObject().name(), joystickCenter));
    return;
  }
  joystickCenter = RectTransformUtility::WorldToScreenPoint(EventCamera(), joystickBackground->transform().position());
}

void Joystick::PlaceKnob(Vector2 offset) {
  if (!joystickHandle) return;
  // The knob's units are those of its parent: map the centre and the finger's point into that
  // rectangle and take the difference, which follows the canvas scale and any scaled base.
  RectTransform* space = joystickHandle->parentRect();
  if (!space) space = joystickBackground.get();
  if (!space) {
    joystickHandle->SetAnchoredPosition(offset);
    return;
  }
  const Component* camera = EventCamera();
  const std::optional<Vector2> from =
      RectTransformUtility::ScreenPointToLocalPointInRectangle(*space, joystickCenter, camera);
  const std::optional<Vector2> to =
      RectTransformUtility::ScreenPointToLocalPointInRectangle(*space, joystickCenter + offset, camera);
  // If either point cannot be mapped the knob stays put, though the input still updates.
  if (from && to) joystickHandle->SetAnchoredPosition(*to - *from);
}

// Used for both the centre and the knob, so the two mappings agree.
const Component* Joystick::EventCamera() const {
  const Canvas* canvas = gameObject().GetComponentInParent<Canvas>();
  return canvas ? canvas->eventCamera() : nullptr;
}

}  // namespace vel
