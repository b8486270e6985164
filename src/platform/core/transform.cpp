/*
 * Derives world poses by walking the parent pointers from the stored local values, and moves
 * transforms within the hierarchy. World setters convert the wanted value into parent space and
 * store only the local one, so children follow a moved parent without being touched. A link is
 * held on both sides, in parent_ and in the parent's children_, and SetParent must change the two
 * together. The order of children_ is the sibling order.
 */
#include "platform/core/transform.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/log/log.h"

namespace vel {

Vector3 Transform::position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }

void Transform::SetPosition(const Vector3& p) { SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p); }

Quaternion Transform::rotation() const {
  Quaternion q = localRotation_;
  // Each ancestor multiplies from the left: for a child c under p under g the result is g * p * c.
  for (const Transform* t = parent_; t; t = t->parent_) q = t->localRotation_ * q;
  return q;
}

void Transform::SetRotation(const Quaternion& q) {
  // The stored value must satisfy parent * local = q, hence the parent's inverse on the left.
  SetLocalRotation(parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q);
}

// For c under p under g, own grows from p * c to g * (p * c), while parent grows from p to g * p.
Transform::OwnAndParent Transform::RotationAndParentRotation() const {
  // Locals, not the result, carry the walk: the compiler then need not reload an ancestor's
  // rotation after each product in case the result aliased it.
  Quaternion parent = parent_->localRotation_;
  Quaternion own = parent * localRotation_;
  for (const Transform* t = parent_->parent_; t; t = t->parent_) {
    own = t->localRotation_ * own;
    parent = t->localRotation_ * parent;
  }
  return {own, parent};
}

void Transform::TurnWorldRotation(const Quaternion& turn) {
  if (!parent_) {
    SetLocalRotation(localRotation_ * turn);
    return;
  }
  const auto [own, parent] = RotationAndParentRotation();
  // The brackets matter: float products are not associative, and another grouping would no longer
  // match SetRotation(rotation() * turn) to the bit.
  SetLocalRotation(Quaternion::Inverse(parent) * (own * turn));
}

void Transform::TurnWorldRotation(const Quaternion& first, const Quaternion& second) {
  if (!parent_) {
    SetLocalRotation(localRotation_ * first * second);
    return;
  }
  const auto [own, parent] = RotationAndParentRotation();
  SetLocalRotation(Quaternion::Inverse(parent) * (own * first * second));
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
  SetPosition(p);
  SetRotation(q);
}

// Multiplies scales axis by axis and ignores rotations. Under a parent scaled (2,1,1), an unscaled
// child turned 90 degrees about z still reports (2,1,1), though its y axis is the stretched one.
Vector3 Transform::lossyScale() const {
  Vector3 s = localScale_;
  for (const Transform* t = parent_; t; t = t->parent_) s = Vector3::Scale(s, t->localScale_);
  return s;
}

Matrix4x4 Transform::localToWorldMatrix() const {
  Matrix4x4 m = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
  for (const Transform* t = parent_; t; t = t->parent_)
    m = Matrix4x4::TRS(t->localPosition_, t->localRotation_, t->localScale_) * m;
  return m;
}

// Each level scales, then rotates, then shifts. With scale 2, no rotation and position (1,0,0),
// the point (3,0,0) becomes (7,0,0) in parent space.
Vector3 Transform::TransformPoint(const Vector3& p) const {
  Vector3 r = p;
  for (const Transform* t = this; t; t = t->parent_)
    r = t->localRotation_ * Vector3::Scale(r, t->localScale_) + t->localPosition_;
  return r;
}

namespace {
Vector3 SafeDivide(const Vector3& v, const Vector3& s) {
  // An axis scaled to zero has no inverse; it yields 0 instead of infinity or NaN, which would
  // spread into stored positions.
  auto d = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
  return {d(v.x, s.x), d(v.y, s.y), d(v.z, s.z)};
}
}  // namespace

// Undoes TransformPoint from the root downwards, each level in reverse order: shift, rotation,
// scale. In the example there, (7,0,0) goes back to (3,0,0).
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
  const Vector3 local = parent_ ? parent_->InverseTransformPoint(p) : p;
  return SafeDivide(Quaternion::Inverse(localRotation_) * (local - localPosition_), localScale_);
}

// Positions are left out, so only rotation and scale act on the vector; TransformDirection applies
// rotation alone.
Vector3 Transform::TransformVector(const Vector3& v) const {
  Vector3 r = v;
  for (const Transform* t = this; t; t = t->parent_) r = t->localRotation_ * Vector3::Scale(r, t->localScale_);
  return r;
}

Vector3 Transform::InverseTransformVector(const Vector3& v) const {
  const Vector3 local = parent_ ? parent_->InverseTransformVector(v) : v;
  return SafeDivide(Quaternion::Inverse(localRotation_) * local, localScale_);
}

void Transform::Translate(const Vector3& delta, bool worldSpace) {
  // A delta along the own axes is rotated but not scaled, so its length in world units stays the
  // same.
  SetPosition(position() + (worldSpace ? delta : TransformDirection(delta)));
}

void Transform::Rotate(const Vector3& eulers, bool worldSpace) {
  const Quaternion r = Quaternion::Euler(eulers);
  // A turn about world axes multiplies from the left, one about the own axes from the right.
  if (worldSpace)
    SetRotation(r * rotation());
  else
    SetLocalRotation(localRotation_ * r);
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float degrees) {
  const Quaternion r = Quaternion::AngleAxis(degrees, axis);
  // The offset from the point is turned first, then the transform by the same rotation, so it
  // keeps its side towards the point.
  SetPosition(point + r * (position() - point));
  SetRotation(r * rotation());
}

void Transform::LookAt(const Vector3& target, const Vector3& worldUp) {
  const Vector3 dir = target - position();
  // A target at the own position gives no direction, and the rotation is left alone.
  if (dir.sqrMagnitude() > 0) SetRotation(Quaternion::LookRotation(dir, worldUp));
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  // Also catches newParent being this transform itself. A loop in the parent links would make
  // every upward walk endless.
  for (Transform* t = newParent; t; t = t->parent_) {
    if (t == this) {
      Debug::LogError("Transform.SetParent: a transform cannot become a child of its own child");
      return;
    }
  }
  GameObject& go = gameObject();
  const bool wasActive = go.activeInHierarchy();
  // The world pose depends on parent_, so it must be read before the links change.
  const Vector3 wp = position();
  const Quaternion wr = rotation();
  const Vector3 ws = lossyScale();
  if (parent_) std::erase(parent_->children_, this);
  parent_ = newParent;
  if (parent_) parent_->children_.push_back(this);
  go.ForgetActiveInHierarchy();
  go.engine().NoteHierarchyChanged();
  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
    const Vector3 ps = parent_ ? parent_->lossyScale() : Vector3::one;
    // World scale 6 under a parent of scale 2 becomes local scale 3. On an axis where the parent's
    // scale is 0, the local scale becomes 0.
    SetLocalScale(SafeDivide(ws, ps));
  }
  // The state before the move is compared with the state after it, so a move that leaves it
  // unchanged raises nothing.
  if (go.activeInHierarchy() != wasActive) go.engine().OnActiveChanged(go, wasActive);
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) {
    Debug::LogError("Transform child out of bounds");
    return nullptr;
  }
  return children_[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto& s = parent_->children_;
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& s = parent_->children_;
  std::erase(s, this);
  // Clamped after the own entry is removed, so the size means the end. In [a, b, c], moving a to 1
  // gives [b, a, c], and moving it to 9 gives [b, c, a].
  const size_t at = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(s.size())));
  s.insert(s.begin() + static_cast<std::ptrdiff_t>(at), this);
}

// An empty path returns this transform. Only the first child with a matching name is followed,
// without going back: if two children are called "a" and only the second has a "b", "a/b" finds
// nothing.
Transform* Transform::Find(std::string_view path) const {
  const Transform* t = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : t->children_)
      if (c->gameObject().name() == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    t = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(t);
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &other) return true;
  return false;
}

void Transform::Visit(FieldVisitor& v) {
  v("localPosition", localPosition_);
  v("localRotation", localRotation_);
  v("localScale", localScale_);
}

}  // namespace vel
