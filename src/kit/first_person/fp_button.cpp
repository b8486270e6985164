/*
 * Keeps a touch button's state between pointer events and frames. The pointer handlers record the
 * press, release and finger position; Update then expires the one-frame flags, turns the finger's
 * movement into a speed, and sets the transparency and, for a dynamic button, the place. Start
 * must see the button at its resting place, because that becomes defaultPos.
 */
#include "kit/first_person/fp_button.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/graphic.h"
#include "platform/ui/pointer_event_data.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rect_transform_utility.h"

namespace vel {

void FP_Button::Visit(FieldVisitor& v) {
  v("myCanvas", myCanvas);
  v("defaultAlpha", defaultAlpha);
  v("activeAlpha", activeAlpha);
  v("Interactable", Interactable);
  v("Dynamic", Dynamic);
  v("isPressed", isPressed);
  v("toggle", toggle);
  v("clicked", clicked);
  v("released", released);
  v("touchInput", touchInput);
  v("prevDelta", prevDelta);
  v("dragInput", dragInput);
  v("defaultPos", defaultPos);
  v("targetPos", targetPos);
}

// The flag alone would still be true early in the next frame, before Update clears it, so the
// frame number is compared as well.
bool FP_Button::OnPress() const { return clicked && clickFrame_ == engine().time().frameCount; }
bool FP_Button::OnRelease() const { return released && releaseFrame_ == engine().time().frameCount; }
Vector2 FP_Button::MoveInput() const { return touchInput * engine().time().deltaTime; }

void FP_Button::Start() {
  SetAlpha(defaultAlpha);
  if (RectTransform* rect = GetComponent<RectTransform>()) defaultPos = targetPos = rect->anchoredPosition();
}

void FP_Button::OnPointerDown(const PointerEventData& e) {
  isPressed = true;
  toggle = !toggle;
  clicked = true;
  clickFrame_ = engine().time().frameCount;
  // Both points start at the finger, so the jump from the previous touch does not count as a drag.
  dragInput = prevDelta = e.position;
  pressPlace_ = PlacePoint(e.position);
}

void FP_Button::OnDrag(const PointerEventData& e) { dragInput = e.position; }

void FP_Button::OnPointerUp(const PointerEventData&) {
  released = true;
  releaseFrame_ = engine().time().frameCount;
  isPressed = false;
  touchInput = Vector2::zero;
}

void FP_Button::Update() {
  const long frame = engine().time().frameCount;
  if (clickFrame_ != frame) clicked = false;
  if (releaseFrame_ != frame) released = false;
  // A frame without time (a paused game) has no drag speed.
  const float dt = engine().time().deltaTime;
  // A speed in screen units per second: 12 units in 0.02 s give 600, and MoveInput multiplies by
  // the frame time to get 12 back.
  touchInput = dt > 0 ? (dragInput - prevDelta) / dt : Vector2::zero;
  prevDelta = dragInput;
  SetAlpha(isPressed && Interactable ? activeAlpha : defaultAlpha);
  if (!Dynamic) return;
  RectTransform* rect = GetComponent<RectTransform>();
  if (!rect) return;
  // The button moves by the finger's travel, not to the finger, so an off-centre press causes no
  // jump: from (100, 50), a travel of (20, 0) leads to (120, 50).
  targetPos = isPressed ? defaultPos + (PlacePoint(dragInput) - pressPlace_) : defaultPos;
  rect->SetAnchoredPosition(targetPos);
}

void FP_Button::SetAlpha(float alpha) {
  if (CanvasGroup* group = GetComponent<CanvasGroup>()) {
    group->alpha = alpha;
  } else if (Graphic* g = GetComponent<Graphic>()) {
    Color c = g->color;
    c.a = alpha;
    g->color = c;
  }
}

Vector2 FP_Button::PlacePoint(Vector2 screen) const {
  // The canvas's rectangle comes first, then the parent's; with neither, or when the conversion
  // fails, the raw screen point is used.
  const RectTransform* space = myCanvas ? myCanvas->GetComponent<RectTransform>() : nullptr;
  if (!space)
    if (const RectTransform* own = GetComponent<RectTransform>()) space = own->parentRect();
  if (!space) return screen;
  return RectTransformUtility::ScreenPointToLocalPointInRectangle(*space, screen).value_or(screen);
}

}  // namespace vel
