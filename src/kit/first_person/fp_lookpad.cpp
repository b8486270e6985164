#include "kit/first_person/fp_lookpad.h"

#include "platform/core/engine.h"
#include "platform/ui/graphic.h"
#include "platform/ui/pointer_event_data.h"

namespace vel {

void FP_Lookpad::Start() {
  if (Graphic* g = GetComponent<Graphic>()) {
    Color c = g->color;
    c.a = 0;
    g->color = c;
  }
}

void FP_Lookpad::Update() {
  // A frame without time (a paused game) moves nothing; the speed is kept at zero then.
  const float dt = engine().time().deltaTime;
  touchInput = dt > 0 ? (dragInput - prevDelta) / dt : Vector2::zero;
  prevDelta = dragInput;
}

Vector2 FP_Lookpad::LookInput() const { return touchInput * engine().time().deltaTime; }

void FP_Lookpad::OnPointerDown(const PointerEventData& e) {
  isPressed = true;
  dragInput = prevDelta = e.position;
}

void FP_Lookpad::OnDrag(const PointerEventData& e) { dragInput = e.position; }

void FP_Lookpad::OnPointerUp(const PointerEventData&) {
  isPressed = false;
  touchInput = Vector2::zero;
  dragInput = prevDelta;
}

}  // namespace vel
