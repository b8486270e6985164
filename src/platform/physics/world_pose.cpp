#include "platform/physics/world_pose.h"

#include "platform/core/transform.h"

namespace vel {

namespace {

// Four floats worked on lane by lane. Every lane does the operations of the scalar formulas in
// Transform (operator* of Quaternion, Vector3::Cross and Scale) in their order, so each lane
// gives the same bits; a subtraction is the addition of the negated product, which IEEE
// arithmetic defines to be the same. Lane 3 of a vector is unused.
using Lanes = float __attribute__((vector_size(16)));

Lanes Load(const Vector3& v) { return Lanes{v.x, v.y, v.z, 0.0f}; }
Lanes Load(const Quaternion& q) { return Lanes{q.x, q.y, q.z, q.w}; }

template <int A, int B, int C, int D>
Lanes Pick(Lanes v) {
  return __builtin_shufflevector(v, v, A, B, C, D);
}

// Vector3::Cross on lanes 0-2.
Lanes Cross(Lanes a, Lanes b) {
  return Pick<1, 2, 0, 3>(a) * Pick<2, 0, 1, 3>(b) - Pick<2, 0, 1, 3>(a) * Pick<1, 2, 0, 3>(b);
}

// operator*(Quaternion, Vector3): v + q.w * t + Cross(u, t) with t = 2 * Cross(u, v).
Lanes Rotate(Lanes q, Lanes v) {
  const Lanes t = 2.0f * Cross(q, v);
  return (v + Pick<3, 3, 3, 3>(q) * t) + Cross(q, t);
}

// operator*(Quaternion a, Quaternion b); lane 3 (w) subtracts where the others add.
Lanes Multiply(Lanes a, Lanes b) {
  const Lanes wSign{1.0f, 1.0f, 1.0f, -1.0f};
  const Lanes first = Pick<3, 3, 3, 3>(a) * b;
  const Lanes second = Pick<0, 1, 2, 0>(a) * Pick<3, 3, 3, 0>(b) * wSign;
  const Lanes third = Pick<1, 2, 0, 1>(a) * Pick<2, 0, 1, 1>(b) * wSign;
  const Lanes fourth = Pick<2, 0, 1, 2>(a) * Pick<1, 2, 0, 2>(b);
  return ((first + second) + third) - fourth;
}

}  // namespace

WorldPose WorldPoseOf(const Transform& t) {
  // position(): each parent maps the point with rotation * Scale(point, scale) + position;
  // rotation(): each parent's rotation on the left; lossyScale(): the scales multiplied up.
  Lanes position = Load(t.localPosition());
  Lanes rotation = Load(t.localRotation());
  Lanes scale = Load(t.localScale());
  for (const Transform* p = t.parent(); p; p = p->parent()) {
    const Lanes r = Load(p->localRotation());
    const Lanes s = Load(p->localScale());
    position = Rotate(r, position * s) + Load(p->localPosition());
    rotation = Multiply(r, rotation);
    scale = scale * s;
  }
  return {{position[0], position[1], position[2]},
          {rotation[0], rotation[1], rotation[2], rotation[3]},
          {scale[0], scale[1], scale[2]}};
}

}  // namespace vel
