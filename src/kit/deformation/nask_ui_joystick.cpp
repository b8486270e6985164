/*
 * Turns a finger's screen position into a stick vector and moves the handle to match. Start stores
 * the background's centre in screen coordinates, and OnDrag measures from that stored point, while
 * the radius is measured anew on each drag. Release and disabling both go through ResetStick, so
 * no input stays behind.
 */
#include "kit/deformation/nask_ui_joystick.h"

#include <array>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/log/log.h"
#include "platform/ui/canvas.h"
#include "platform/ui/pointer_event_data.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rect_transform_utility.h"

namespace vel {

namespace {

const Component* EventCamera(const RectTransform& rect) {
  const Canvas* canvas = rect.gameObject().GetComponentInParent<Canvas>();
  return canvas ? canvas->eventCamera() : nullptr;
}

}  // namespace

void Nask_UIJoystick::Start() {
  if (!backgroundSprite) return;
  // Corners 0 and 2 are diagonal opposites, so their average is the centre whatever the pivot.
  const std::array<Vector3, 4> corners = backgroundSprite->GetWorldCorners();
  joystickPosition =
      RectTransformUtility::WorldToScreenPoint(EventCamera(*backgroundSprite), (corners[0] + corners[2]) * 0.5f);
}

void Nask_UIJoystick::OnDisable() { ResetStick(); }

void Nask_UIJoystick::OnDestroy() { Debug::ForgetOnce(this); }

void Nask_UIJoystick::OnDrag(const PointerEventData& e) {
  const float r = ScreenRadius();
  // Written as a negated comparison so that NaN is caught too.
  if (!(r > 0) || !std::isfinite(r)) {
    // Nothing to divide by: the stick stands still rather than yielding an endless vector.
    Debug::LogOnce(LogLevel::Warning, this, "width", [&] {
      return Format("[Nask_UIJoystick] {0}: the background has no width; the stick gives no input",
                    gameObject().name());
    });
    ResetStick();
    return;
  }
  const Vector2 offset = e.position - joystickPosition;
  // With r = 50, an offset of (30, 0) gives (0.6, 0), and (100, 0) is cut to (1, 0).
  inputVector = offset.magnitude() <= r ? offset / r : offset.normalized();
  // The background is present here: without one the radius is 0 and the method has already
  // returned.
  if (handleSprite) handleSprite->SetAnchoredPosition(inputVector * (backgroundSprite->rect().width * 0.5f));
}

void Nask_UIJoystick::OnPointerUp(const PointerEventData&) { ResetStick(); }

void Nask_UIJoystick::ResetStick() {
  inputVector = Vector2::zero;
  if (handleSprite) handleSprite->SetAnchoredPosition(Vector2::zero);
}

float Nask_UIJoystick::ScreenRadius() const {
  if (!backgroundSprite) return 0;
  const std::array<Vector3, 4> corners = backgroundSprite->GetWorldCorners();
  const Component* camera = EventCamera(*backgroundSprite);
  const Vector2 left = RectTransformUtility::WorldToScreenPoint(camera, corners[0]);
  const Vector2 right = RectTransformUtility::WorldToScreenPoint(camera, corners[3]);
  return Vector2::Distance(left, right) * 0.5f;
}

}  // namespace vel
