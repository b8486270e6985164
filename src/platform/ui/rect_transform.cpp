/*
 * Keeps a UI rectangle and its Transform's local position in step, in both directions. A setter
 * first calls Sync to take in a direct move of the Transform, then changes its field, then writes
 * the position back through Apply or ApplySelf. The two share written_, the position last written:
 * a local x or y that differs from it means other code moved the object. Sizes are not stored but
 * worked out up the parent chain on each call.
 */
#include "platform/ui/rect_transform.h"

#include "platform/core/game_object.h"

namespace vel {

RectTransform& EnsureRectTransform(GameObject& object) {
  if (RectTransform* rt = object.GetComponent<RectTransform>()) return *rt;
  return object.AddComponent<RectTransform>();
}

void RectTransform::Awake() {
  if (!applied_) Apply();
}

RectTransform* RectTransform::parentRect() const {
  Transform* p = transform().parent();
  return p ? p->gameObject().GetComponent<RectTransform>() : nullptr;
}

// Example: a 200 by 100 parent with a centred pivot has its rect at (-100, -50). Both anchors at
// (1, 1) give (100, 50), its top right corner. Without a parent rectangle the reference is the
// origin.
Vector2 RectTransform::anchorReferencePoint() const {
  RectTransform* parent = parentRect();
  if (!parent) return {};
  const Rect pr = parent->rect();
  const Vector2 anchor = anchorMin_ + Vector2::Scale(anchorMax_ - anchorMin_, pivot_);
  return pr.position() + Vector2::Scale(pr.size(), anchor);
}

void RectTransform::Sync() const {
  // Before the first write written_ holds no real position, so comparing would replace the
  // anchoredPosition_ set by data with one derived from the Transform.
  if (!applied_) return;
  const Vector3 local = transform().localPosition();
  if (local.x == written_.x && local.y == written_.y) return;
  anchoredPosition_ = Vector2(local.x, local.y) - anchorReferencePoint();
  written_ = local;
}

Vector2 RectTransform::anchoredPosition() const {
  Sync();
  return anchoredPosition_;
}

Vector3 RectTransform::anchoredPosition3D() const {
  Sync();
  return {anchoredPosition_.x, anchoredPosition_.y, transform().localPosition().z};
}

Vector2 RectTransform::offsetMin() const { return anchoredPosition() - Vector2::Scale(sizeDelta_, pivot_); }
Vector2 RectTransform::offsetMax() const {
  return anchoredPosition() + Vector2::Scale(sizeDelta_, Vector2::one - pivot_);
}

// Recurses to the topmost rectangle for the parent size. Example: anchors 0 to 1 across an 800
// wide parent with sizeDelta -20 give a width of 780, and pivot 0.5 puts x at -390.
Rect RectTransform::rect() const {
  Vector2 parentSize;
  if (RectTransform* parent = parentRect()) parentSize = parent->rect().size();
  const Vector2 size = Vector2::Scale(parentSize, anchorMax_ - anchorMin_) + sizeDelta_;
  return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

std::array<Vector3, 4> RectTransform::GetLocalCorners() const {
  const Rect r = rect();
  return {Vector3(r.xMin(), r.yMin(), 0), Vector3(r.xMin(), r.yMax(), 0), Vector3(r.xMax(), r.yMax(), 0),
          Vector3(r.xMax(), r.yMin(), 0)};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
  std::array<Vector3, 4> c = GetLocalCorners();
  for (Vector3& p : c) p = transform().TransformPoint(p);
  return c;
}

void RectTransform::GetWorldCorners(Vector3 out[4]) const {
  const std::array<Vector3, 4> c = GetWorldCorners();
  for (int i = 0; i < 4; ++i) out[i] = c[i];
}

void RectTransform::ApplySelf() {
  Sync();
  const Vector2 p = anchorReferencePoint() + anchoredPosition_;
  const float z = transform().localPosition().z;
  written_ = {p.x, p.y, z};
  transform().SetLocalPosition(written_);
  applied_ = true;
}

void RectTransform::Apply() {
  ApplySelf();
  for (Transform* child : transform().children())
    if (RectTransform* rt = child->gameObject().GetComponent<RectTransform>()) rt->Apply();
}

void RectTransform::SetAnchorMin(Vector2 v) {
  // Must come before the anchor changes, because Sync turns a direct move into an
  // anchoredPosition_ using the current reference point.
  Sync();
  anchorMin_ = v;
  Apply();
}

void RectTransform::SetAnchorMax(Vector2 v) {
  Sync();
  anchorMax_ = v;
  Apply();
}

void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
  Sync();
  anchorMin_ = min;
  anchorMax_ = max;
  Apply();
}

void RectTransform::SetPivot(Vector2 v) {
  Sync();
  pivot_ = v;
  Apply();
}

void RectTransform::SetAnchoredPosition(Vector2 v) {
  Sync();
  anchoredPosition_ = v;
  // Children need no update here: their reference points depend on this rectangle's size and
  // pivot, not on where it stands.
  ApplySelf();
}

void RectTransform::SetAnchoredPosition3D(Vector3 v) {
  Sync();
  anchoredPosition_ = {v.x, v.y};
  Vector3 local = transform().localPosition();
  local.z = v.z;
  // ApplySelf takes z from the Transform, so the new z has to be there first.
  transform().SetLocalPosition(local);
  written_.z = v.z;
  ApplySelf();
}

void RectTransform::SetSizeDelta(Vector2 v) {
  Sync();
  sizeDelta_ = v;
  Apply();
}

// Moves the lower left corner and leaves offsetMax as it was. Example: size 100, pivot 0.5,
// position 0 and a new offset of -70 instead of -50 give size 120 and position -10, so the upper
// side stays at 50.
void RectTransform::SetOffsetMin(Vector2 v) {
  const Vector2 offset = v - offsetMin();
  sizeDelta_ -= offset;
  anchoredPosition_ += Vector2::Scale(offset, Vector2::one - pivot_);
  Apply();
}

void RectTransform::SetOffsetMax(Vector2 v) {
  const Vector2 offset = v - offsetMax();
  sizeDelta_ += offset;
  anchoredPosition_ += Vector2::Scale(offset, pivot_);
  Apply();
}

void RectTransform::SetSizeWithCurrentAnchors(RectAxis axis, float size) {
  Sync();
  const int i = axis == RectAxis::Horizontal ? 0 : 1;
  Vector2 parentSize;
  if (RectTransform* parent = parentRect()) parentSize = parent->rect().size();
  // Example: 500 wanted in an 800 wide parent with anchors 0 to 1 gives -300.
  sizeDelta_[i] = size - parentSize[i] * (anchorMax_[i] - anchorMin_[i]);
  Apply();
}

void RectTransform::SetInsetAndSizeFromParentEdge(RectEdge edge, float inset, float size) {
  Sync();
  const int i = (edge == RectEdge::Top || edge == RectEdge::Bottom) ? 1 : 0;
  const bool end = edge == RectEdge::Top || edge == RectEdge::Right;
  const float anchor = end ? 1.0f : 0.0f;
  anchorMin_[i] = anchorMax_[i] = anchor;
  sizeDelta_[i] = size;
  // Example: the right edge with inset 10, size 100 and pivot 0.5 gives -60, so the far side lies
  // 10 inside the parent.
  anchoredPosition_[i] = end ? -inset - size * (1 - pivot_[i]) : inset + size * pivot_[i];
  Apply();
}

void RectTransform::Visit(FieldVisitor& v) {
  Sync();
  v("anchorMin", anchorMin_);
  v("anchorMax", anchorMax_);
  v("pivot", pivot_);
  v("anchoredPosition", anchoredPosition_);
  v("sizeDelta", sizeDelta_);
  // Fields written by data are applied when the object wakes or at the next UI pass.
}

}  // namespace vel
