/*
 * Turns pointer events into a knob offset that other code reads as a direction. PlaceStick limits
 * the finger's point to dragRadius and stores it in stickOffset, from which Coordinates and the
 * knob's position are both derived. Letting go or disabling sets returnHandle, and FixedUpdate
 * then shrinks the offset until it is centred; a new press clears the flag so that the return does
 * not fight the finger.
 */
#include "kit/first_person/fp_joystick.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/pointer_event_data.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rect_transform_utility.h"

namespace vel {

namespace {
// Below this many pixels a returning knob is taken as centred.
constexpr float kCentred = 0.01f;
}  // namespace

void FP_Joystick::Visit(FieldVisitor& v) {
  v("stick", stick);
  v("returnRate", returnRate);
  v("dragRadius", dragRadius);
  v("colorAlpha", colorAlpha);
  v("isEnabled", isEnabled);
  v("pressed", pressed);
  v("returnHandle", returnHandle);
  v("globalStickPos", globalStickPos);
  v("stickOffset", stickOffset);
}

Vector2 FP_Joystick::Coordinates() const {
  // The negated test also turns away a NaN radius, which a plain "<= 0" would let through to the
  // division.
  if (!(dragRadius > 0)) return Vector2::zero;
  const Vector2 c = stickOffset / dragRadius;
  return c.magnitude() > 1 ? c.normalized() : c;
}

void FP_Joystick::Enable(bool value) {
  isEnabled = value;
  if (!isEnabled) {
    // With pressed cleared, later drags are ignored and the pointer-up returns early, so a press
    // cut short here raises no end event.
    pressed = false;
    returnHandle = true;
  }
}

void FP_Joystick::Rotate(Transform& target, float speed) const {
  const Vector2 c = Coordinates();
  if (c == Vector2::zero) return;
  const Quaternion look = Quaternion::LookRotation(Vector3(c.x, 0, c.y));
  target.SetRotation(Quaternion::Slerp(target.rotation(), look, engine().time().deltaTime * speed));
}

void FP_Joystick::Start() {
  canvasGroup = GetComponent<CanvasGroup>();
  returnHandle = true;
  if (RectTransform* own = GetComponent<RectTransform>()) own->SetPivot({0.5f, 0.5f});
  if (stick) {
    stick->transform().SetParent(&transform(), false);
    // Centred anchors and pivots make the anchored position count from the pad's centre, as
    // stickOffset does.
    stick->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    stick->SetPivot({0.5f, 0.5f});
  }
  canvas = gameObject().GetComponentInParent<Canvas>();
  ApplyOffset();
}

void FP_Joystick::Update() {
  if (!canvasGroup) return;
  canvasGroup->alpha = !isEnabled ? 0.0f : pressed ? colorAlpha.pressedAlpha : colorAlpha.idleAlpha;
  canvasGroup->blocksRaycasts = isEnabled;
}

void FP_Joystick::FixedUpdate() {
  if (!returnHandle) return;
  // A rate of 15 over a 0.02 second step takes back 0.3, so an offset of 10 becomes 7. The clamp
  // keeps a long step from throwing the knob past the centre.
  const float share = std::clamp(returnRate * engine().time().deltaTime, 0.0f, 1.0f);
  stickOffset -= stickOffset * share;
  // Shrinking by a share never quite reaches zero, so a tiny remainder is snapped to the centre
  // and the return ends.
  if (stickOffset.magnitude() < kCentred) {
    stickOffset = Vector2::zero;
    returnHandle = false;
  }
  ApplyOffset();
}

void FP_Joystick::OnPointerDown(const PointerEventData& e) {
  if (!isEnabled) return;
  pressed = true;
  returnHandle = false;
  PlaceStick(e.position);
  OnStartJoystickMovement.Invoke(*this, Coordinates());
}

void FP_Joystick::OnDrag(const PointerEventData& e) {
  if (!isEnabled || !pressed) return;
  PlaceStick(e.position);
  OnJoystickMovement.Invoke(*this, Coordinates());
}

void FP_Joystick::OnPointerUp(const PointerEventData&) {
  if (!pressed) return;
  returnHandle = true;
  pressed = false;
  OnEndJoystickMovement.Invoke(*this);
}

void FP_Joystick::PlaceStick(Vector2 screen) {
  // The finger's point on the stick's own plane, from its centre (the pivot).
  const RectTransform* own = GetComponent<RectTransform>();
  const Canvas* root = canvas ? canvas->rootCanvas() : nullptr;
  const Component* camera = root && !root->screenSpace() ? root->worldCamera.get() : nullptr;
  const std::optional<Vector2> local =
      own ? RectTransformUtility::ScreenPointToLocalPointInRectangle(*own, screen, camera) : std::nullopt;
  // Without a rectangle or a hit on its plane, the plain distance from the transform's position is
  // used.
  Vector2 offset = local.value_or(screen - Vector2(transform().position().x, transform().position().y));
  // A negative radius counts as zero here, which holds the knob at the centre instead of flipping
  // it to the far side.
  if (offset.magnitude() > dragRadius) offset = offset.normalized() * std::max(dragRadius, 0.0f);
  stickOffset = offset;
  ApplyOffset();
}

void FP_Joystick::ApplyOffset() {
  if (!stick) return;
  stick->SetAnchoredPosition(stickOffset);
  const Vector3 p = stick->transform().position();
  globalStickPos = {p.x, p.y};
}

}  // namespace vel
