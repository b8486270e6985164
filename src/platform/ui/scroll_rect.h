#pragma once

#include "platform/core/component.h"
#include "platform/math/rect.h"
#include "platform/ui/pointer_handlers.h"
#include "platform/ui/ui_event.h"

namespace vel {

class RectTransform;

// Scrolls `content` inside `viewport` (the ScrollRect's own rectangle when unset) by drags and
// the mouse wheel. Normalised positions run 0..1: horizontally 0 is the left edge, vertically
// 0 is the bottom. Clamped movement keeps the content inside; elastic pulls it back over time;
// with inertia a released drag keeps moving and slows by `decelerationRate` per second.
class ScrollRect : public Component, public PointerDownHandler, public DragHandler, public PointerUpHandler {
public:
  enum class MovementType { Unrestricted, Elastic, Clamped };

  Ref<RectTransform> content;
  Ref<RectTransform> viewport;
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;
  bool inertia = true;
  float decelerationRate = 0.135f;
  float scrollSensitivity = 1;
  Vector2 velocity;
  UIEvent<Vector2> onValueChanged;

  Vector2 normalizedPosition() const { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }
  void SetNormalizedPosition(Vector2 p);
  float horizontalNormalizedPosition() const;
  float verticalNormalizedPosition() const;
  void SetHorizontalNormalizedPosition(float v) { SetNormalized(0, v); }
  void SetVerticalNormalizedPosition(float v) { SetNormalized(1, v); }
  void StopMovement() { velocity = {}; }

  // The content's rectangle in the viewport's local space.
  Rect contentBounds() const;
  Rect viewBounds() const;

  void Awake() override;
  void LateUpdate() override;
  void OnPointerDown(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;
  // Wheel notches while the pointer is over it (from the UI module).
  void OnScroll(Vector2 notches);
  void Visit(FieldVisitor& v) override;

private:
  RectTransform* View() const;
  float Normalized(int axis) const;
  void SetNormalized(int axis, float value);
  void MoveContent(Vector2 localDelta);
  Vector2 Overflow(Vector2 extraDelta) const;  // how far the content lies outside the view
  void Notify();

  bool dragging_ = false;
  Vector2 pointerStartLocal_;
  Vector2 contentStart_;
  Vector2 lastPosition_;
  Vector2 previousContent_;
  bool hasPrevious_ = false;
};

}  // namespace vel
