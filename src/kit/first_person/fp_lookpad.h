#pragma once

#include "platform/core/component.h"
#include "platform/math/vector2.h"
#include "platform/ui/pointer_handlers.h"

namespace vel {

// A touch look area of the first-person kit: the finger's drag, as screen pixels a second
// while pressed. It is fully transparent; the free-look camera rig also reads it.
class FP_Lookpad : public Component, public PointerDownHandler, public DragHandler, public PointerUpHandler {
public:
  Vector2 touchInput;
  Vector2 prevDelta;
  Vector2 dragInput;
  bool isPressed = false;

  // This frame's drag: touchInput times the frame time (pixels moved since the last frame).
  Vector2 LookInput() const;
  bool IsPressed() const { return isPressed; }

  void Start() override;
  void Update() override;
  void OnPointerDown(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;

  void Visit(FieldVisitor& v) override {
    v("touchInput", touchInput);
    v("prevDelta", prevDelta);
    v("dragInput", dragInput);
    v("isPressed", isPressed);
  }
};

}  // namespace vel
