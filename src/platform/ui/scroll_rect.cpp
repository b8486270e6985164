/*
 * Moves a content rectangle behind a viewport in answer to drags, the wheel, set positions and
 * leftover velocity. Content and view are compared in the viewport's local space, and Overflow
 * gives the correction that input and LateUpdate use to hold or return the content at an edge. A
 * drag places the content relative to where the press began; while no drag is active, LateUpdate
 * moves it by spring or inertia. Notify and LateUpdate share hasPrevious_ so that a move already
 * reported is not reported twice. The masks here just make sure they have a rectangle.
 */
#include "platform/ui/scroll_rect.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/mask.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rect_transform_utility.h"

namespace vel {

void RectMask2D::Awake() { EnsureRectTransform(gameObject()); }
void Mask::Awake() { EnsureRectTransform(gameObject()); }

void ScrollRect::Awake() { EnsureRectTransform(gameObject()); }

RectTransform* ScrollRect::View() const {
  if (RectTransform* v = viewport.get()) return v;
  return gameObject().GetComponent<RectTransform>();
}

Rect ScrollRect::viewBounds() const {
  RectTransform* view = View();
  return view ? view->rect() : Rect();
}

// Goes through world corners so that scale and rotation between content and viewport count.
// Rotated content yields the upright box around its corners.
Rect ScrollRect::contentBounds() const {
  RectTransform* c = content.get();
  RectTransform* view = View();
  if (!c || !view) return {};
  Vector2 min{Mathf::Infinity, Mathf::Infinity}, max{Mathf::NegativeInfinity, Mathf::NegativeInfinity};
  for (const Vector3& w : c->GetWorldCorners()) {
    const Vector3 p = view->transform().InverseTransformPoint(w);
    min = Vector2::Min(min, {p.x, p.y});
    max = Vector2::Max(max, {p.x, p.y});
  }
  return Rect::MinMaxRect(min.x, min.y, max.x, max.y);
}

// Example: a view from -50 to 50 and content from -250 to 50 give (-50 + 250) / 200 = 1, the top.
// The result leaves 0 to 1 while the content is past an edge. Content no larger than the view gets
// 0 or 1, which also avoids dividing by zero.
float ScrollRect::Normalized(int axis) const {
  const Rect cb = contentBounds(), vb = viewBounds();
  const float contentSize = cb.size()[axis], viewSize = vb.size()[axis];
  const float contentMin = cb.min()[axis], viewMin = vb.min()[axis];
  if (contentSize <= viewSize) return viewMin > contentMin ? 1.0f : 0.0f;
  return (viewMin - contentMin) / (contentSize - viewSize);
}

float ScrollRect::horizontalNormalizedPosition() const { return Normalized(0); }
float ScrollRect::verticalNormalizedPosition() const { return Normalized(1); }

void ScrollRect::MoveContent(Vector2 localDelta) {
  RectTransform* c = content.get();
  if (!c || (localDelta.x == 0 && localDelta.y == 0)) return;
  c->SetAnchoredPosition(c->anchoredPosition() + localDelta);
}

void ScrollRect::SetNormalized(int axis, float value) {
  if (!content) return;
  const Rect cb = contentBounds(), vb = viewBounds();
  const float hidden = cb.size()[axis] - vb.size()[axis];
  // Example: with 200 hidden, a view starting at -50 and value 0.25, the content must start at
  // -100.
  const float contentMin = vb.min()[axis] - value * hidden;
  const float delta = contentMin - cb.min()[axis];
  // A shift this small is dropped without an event and leaves the velocity alone.
  if (std::fabs(delta) <= 0.01f) return;
  Vector2 d;
  d[axis] = delta;
  MoveContent(d);
  velocity[axis] = 0;
  Notify();
}

void ScrollRect::SetNormalizedPosition(Vector2 p) {
  SetNormalized(0, p.x);
  SetNormalized(1, p.y);
}

// Returns the shift that would bring the content back to the edge if it first moved by extra, or
// zero on an axis that is switched off. Example: a view from 0 to 100, content from 0 to 300 and
// extra 20 give -20 horizontally.
Vector2 ScrollRect::Overflow(Vector2 extra) const {
  Vector2 offset;
  if (movementType == MovementType::Unrestricted || !content) return offset;
  const Rect cb = contentBounds(), vb = viewBounds();
  Vector2 min = cb.min(), max = cb.max();
  if (horizontal) {
    min.x += extra.x;
    max.x += extra.x;
    if (min.x > vb.xMin())
      offset.x = vb.xMin() - min.x;
    else if (max.x < vb.xMax())
      offset.x = vb.xMax() - max.x;
  }
  if (vertical) {
    min.y += extra.y;
    max.y += extra.y;
    if (max.y < vb.yMax())
      offset.y = vb.yMax() - max.y;
    else if (min.y > vb.yMin())
      offset.y = vb.yMin() - min.y;
  }
  return offset;
}

void ScrollRect::Notify() {
  // Makes the next LateUpdate skip its comparison with the previous position, which would raise
  // the event again for this move.
  hasPrevious_ = false;
  onValueChanged.Invoke(normalizedPosition());
}

void ScrollRect::OnPointerDown(const PointerEventData& e) {
  if (e.button == PointerButton::Left) velocity = {};
}

void ScrollRect::OnDrag(const PointerEventData& e) {
  if (e.button != PointerButton::Left || !isActiveAndEnabled()) return;
  RectTransform* view = View();
  if (!view || !content) return;
  if (!dragging_) {
    // The drag starts where the press did, so the content stays under the finger.
    std::optional<Vector2> start = RectTransformUtility::ScreenPointToLocalPointInRectangle(*view, e.pressPosition);
    if (!start) return;
    velocity = {};
    pointerStartLocal_ = *start;
    contentStart_ = content->anchoredPosition();
    dragging_ = true;
  }
  std::optional<Vector2> local = RectTransformUtility::ScreenPointToLocalPointInRectangle(*view, e.position);
  if (!local) return;
  const Vector2 pointerDelta = *local - pointerStartLocal_;
  // Measured from the start of the drag rather than added up per event, so an edge correction in
  // one event does not carry into the next.
  Vector2 position = contentStart_ + pointerDelta;
  const Vector2 current = content->anchoredPosition();
  if (!horizontal) position.x = current.x;
  if (!vertical) position.y = current.y;
  const Vector2 offset = Overflow(position - current);
  // Puts the content exactly on the edge. Clamped movement ends here, while elastic movement gives
  // part of the excess back below.
  position += offset;
  if (movementType == MovementType::Elastic) {
    // Beyond the edge the content follows the pointer less and less.
    const Vector2 viewSize = viewBounds().size();
    for (int axis = 0; axis < 2; ++axis) {
      if (offset[axis] == 0 || !(viewSize[axis] > 0)) continue;
      const float over = offset[axis];
      // Example: pulling 100 past the edge of a 100 wide view gives 1 - 1 / 1.55, so the content
      // goes about 35 beyond it. The excess approaches the view size but does not reach it.
      position[axis] -= (1 - 1 / (std::fabs(over) * 0.55f / viewSize[axis] + 1)) * viewSize[axis] * Mathf::Sign(over);
    }
  }
  if (position != current) {
    content->SetAnchoredPosition(position);
    Notify();
  }
}

void ScrollRect::OnPointerUp(const PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  dragging_ = false;
}

void ScrollRect::OnScroll(Vector2 notches) {
  if (!content || !isActiveAndEnabled()) return;
  // A positive y notch moves the content down, which brings its upper part into view.
  Vector2 delta{notches.x, -notches.y};
  if (vertical && !horizontal) {
    // With one axis enabled the stronger of the two wheel directions drives it, so a sideways
    // wheel can scroll a vertical list.
    if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
    delta.x = 0;
  }
  if (horizontal && !vertical) {
    if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
    delta.y = 0;
  }
  Vector2 move = delta * scrollSensitivity;
  // Elastic content may pass the edge here; LateUpdate pulls it back.
  if (movementType == MovementType::Clamped) move += Overflow(move);
  MoveContent(move);
  Notify();
}

void ScrollRect::LateUpdate() {
  RectTransform* c = content.get();
  if (!c) return;
  const float dt = engine().time().unscaledDeltaTime;
  const Vector2 before = c->anchoredPosition();
  if (!dragging_ && dt > 0) {
    const Vector2 offset = Overflow({});
    Vector2 position = before;
    for (int axis = 0; axis < 2; ++axis) {
      if (movementType == MovementType::Elastic && offset[axis] != 0) {
        float speed = velocity[axis];
        // The target is the edge itself. SmoothDamp updates speed, which is kept in velocity so
        // the motion continues smoothly in the next frame.
        position[axis] =
            Mathf::SmoothDamp(position[axis], position[axis] + offset[axis], speed, elasticity, Mathf::Infinity, dt);
        if (std::fabs(speed) < 1) speed = 0;
        velocity[axis] = speed;
      } else if (inertia) {
        // The power makes the slowing independent of frame rate: at 0.135, one step of a second or
        // two of half a second both leave 13.5 percent of the speed.
        velocity[axis] *= std::pow(decelerationRate, dt);
        if (std::fabs(velocity[axis]) < 1) velocity[axis] = 0;
        position[axis] += velocity[axis] * dt;
      } else {
        velocity[axis] = 0;
      }
    }
    // Corrects the planned move before it is written, so clamped content stops at the edge without
    // being placed beyond it.
    if (movementType == MovementType::Clamped) position += Overflow(position - before);
    if (!horizontal) position.x = before.x;
    if (!vertical) position.y = before.y;
    if (position != before) c->SetAnchoredPosition(position);
  }
  if (dragging_ && inertia && dt > 0 && hasPrevious_) {
    const Vector2 v = (c->anchoredPosition() - previousContent_) / dt;
    velocity = Vector2::Lerp(velocity, v, dt * 10);
  }
  // Reports moves that did not go through Notify, such as the spring, inertia or other code moving
  // the content.
  if (hasPrevious_ && c->anchoredPosition() != previousContent_ && !dragging_)
    onValueChanged.Invoke(normalizedPosition());
  previousContent_ = c->anchoredPosition();
  hasPrevious_ = true;
}

void ScrollRect::Visit(FieldVisitor& v) {
  v("content", content);
  v("viewport", viewport);
  v("horizontal", horizontal);
  v("vertical", vertical);
  v("movementType", movementType);
  v("elasticity", elasticity);
  v("inertia", inertia);
  v("decelerationRate", decelerationRate);
  v("scrollSensitivity", scrollSensitivity);
  v("onValueChanged", onValueChanged);
}

}  // namespace vel
