// Leg rigs: bend each leg on top of the animated pose by the values RotateBone eased, and measure
// from the bent pose and the fresh ground data how far each leg still has to shorten (altN, per
// cent), how each foot is tilted against its ground (bN, cN) and the hip angle (aN). The change of
// the hip angle that this frame's knee and foot turns caused becomes the hip correction X_Add of
// the next frame, so a shortened leg keeps its foot on the line from the hip.
//
// The axes and signs of every turn follow the bone orientations of the creature skeletons (left
// and right bones are not mirror images in every body type); new skeletons must follow them.
#include <algorithm>
#include <array>
#include <cmath>

#include "creature/creature.h"

namespace vel {

namespace {

Transform* Child(Transform* t, int index) {
  return t && index >= 0 && index < t->childCount() ? t->GetChild(index) : nullptr;
}

// Angle between two vectors in degrees; 0 when either is (nearly) zero.
float AngleBetween(const Vector3& u, const Vector3& v) {
  const double lengths = static_cast<double>(u.magnitude()) * v.magnitude();
  if (lengths < 1e-15) return 0;
  const double cosine = std::clamp(static_cast<double>(Vector3::Dot(u, v)) / lengths, -1.0, 1.0);
  return static_cast<float>(std::acos(cosine) * 180.0 / 3.14159265358979323846);
}

// Angle at the hip between the thigh and the line to the reach point.
float HipAngle(const Transform* hip, const Transform* knee, const Transform* reach) {
  const Vector3 at = hip->position();
  return AngleBetween(at - knee->position(), at - reach->position());
}

// A bone's right and up axes in world space, from one read of its rotation.
struct Axes {
  Vector3 right, up;
};
Axes AxesOf(const Transform* bone) {
  const Quaternion r = bone->rotation();
  return {r * Vector3::right, r * Vector3::up};
}

// Which side of the root the twist point lies relative to the hip, seen from above, within ±1.
float Twist(const Vector3& twistPoint, const Vector3& hip, const Vector3& root) {
  const float m = (twistPoint.z - root.z) * (hip.x - root.x) - (twistPoint.x - root.x) * (hip.z - root.z);
  return Mathf::Clamp(m, -1.0f, 1.0f);
}

// How far L falls short of d, in per cent of L. A (near) zero reference length has no per cent:
// the leg is then left as it is rather than driven by an infinity or a NaN.
float Percent(float L, float d) {
  if (!(L > 1e-5f) || !std::isfinite(L) || !std::isfinite(d)) return 0;
  return (L - d) * 100.0f / L;
}

// Reach of a leg measured against the level through the ground point.
float LevelReach(const Vector3& rest, const Vector3& up, float J, const Vector3& hip, const Vector3& hit,
                 const Vector3& reflected) {
  const Vector3 P = rest - up * J;
  const Vector3 Q(P.x, hip.y + hit.y - P.y, P.z);
  const float L = std::fabs(P.y - Q.y);
  const Vector3 X = 2.0f * hit - reflected + up * J;
  return Percent(L, (X - Q).magnitude());
}

// Reach of a leg measured along its length from the hip.
float HipReach(const Vector3& rest, const Vector3& up, float J, const Vector3& hip, const Vector3& hit,
               const Vector3& reflected) {
  const Vector3 P = rest - up * J;
  const float L = (P - hip).magnitude();
  const Vector3 Q = P + up * L;
  const Vector3 X = 2.0f * hit - reflected + up * J;
  return Percent(L, (X - Q).magnitude());
}

// One foot slot: applied values (eased by RotateBone) and where the raw values go.
struct Slot {
  float& x1;
  float& x2;
  float& x3;
  float& add;
  float& a;
  float& alt;
  float& b;
  float& c;
  const Vector3& hit;
  const Vector3& n;
};

// The bones a chain's hip correction is measured on.
struct HipRef {
  Transform* hip;
  Transform* knee;
  Transform* reach;
};

// A biped's foot bone (the ankle's first child) with what the reach and the twist are measured
// from: its rest point, its length to the toe that carries the sole, its side of the root.
struct BipedFoot {
  Transform* bone;
  Transform* toe;
  Vector3 rest;
  float length;
  float twist;
};

BipedFoot BipedFootOf(Transform* hip, Transform* ankle, const Vector3& root, int soleToe) {
  Transform* bone = Child(ankle, 0);
  Transform* toe = Child(bone, soleToe);
  const Vector3 at = bone->position();
  return {bone, toe, at, Vector3::Distance(at, toe->position()), Twist(at, hip->position(), root)};
}

// The foot slots in the order the rigs bend them. Four-legged rigs: front right, front left, back
// right, back left with value sets 1 to 4; two-legged rigs: back right and back left with sets 1 and 2.
std::array<Slot, 4> FourFeet(Creature& c) {
  return {{{c.FR1, c.FR2, c.FR3, c.FR_Add, c.a1, c.alt1, c.b1, c.c1, c.FR_HIT, c.FR_Norm},
           {c.FL1, c.FL2, c.FL3, c.FL_Add, c.a2, c.alt2, c.b2, c.c2, c.FL_HIT, c.FL_Norm},
           {c.BR1, c.BR2, c.BR3, c.BR_Add, c.a3, c.alt3, c.b3, c.c3, c.BR_HIT, c.BR_Norm},
           {c.BL1, c.BL2, c.BL3, c.BL_Add, c.a4, c.alt4, c.b4, c.c4, c.BL_HIT, c.BL_Norm}}};
}

std::array<Slot, 2> TwoFeet(Creature& c) {
  return {{{c.BR1, c.BR2, c.BR3, c.BR_Add, c.a1, c.alt1, c.b1, c.c1, c.BR_HIT, c.BR_Norm},
           {c.BL1, c.BL2, c.BL3, c.BL_Add, c.a2, c.alt2, c.b2, c.c2, c.BL_HIT, c.BL_Norm}}};
}

// After every leg is bent: the change of each hip angle the bends caused is the next frame's correction.
template <std::size_t N>
void CorrectHips(const std::array<Slot, N>& feet, const std::array<HipRef, N>& hips) {
  for (std::size_t i = 0; i < N; ++i) feet[i].add = HipAngle(hips[i].hip, hips[i].knee, hips[i].reach) - feet[i].a;
}

}  // namespace

void Creature::BendBone(Transform* bone, float x, float y, float z) {
  if (bone) BendBone(bone, Quaternion::Euler(x, y, z));
}

void Creature::BendBone(Transform* bone, const Quaternion& turn) {
  if (bone) bone->TurnWorldRotation(turn);
}

bool Creature::HasRigBones(IkType ikType, Transform* RLeg1, Transform* RLeg2, Transform* RLeg3, Transform* LLeg1,
                           Transform* LLeg2, Transform* LLeg3, Transform* RArm1, Transform* RArm2, Transform* RArm3,
                           Transform* LArm1, Transform* LArm2, Transform* LArm3) {
  if (ikType == IkType::None) return true;
  if (!RLeg1 || !RLeg2 || !RLeg3 || !LLeg1 || !LLeg2 || !LLeg3) return false;
  const bool arms = RArm1 && RArm2 && RArm3 && LArm1 && LArm2 && LArm3;
  auto grandchild = [](Transform* e) { return Child(Child(e, 0), 0) != nullptr; };
  switch (ikType) {
    case IkType::Convex:
    case IkType::Quad: return arms && grandchild(RArm3) && grandchild(LArm3) && grandchild(RLeg3) && grandchild(LLeg3);
    case IkType::Flying:
      return arms && Child(RArm3, 1) && Child(LArm3, 1) && RLeg3->childCount() >= 4 && LLeg3->childCount() >= 4;
    case IkType::SmBiped: return grandchild(RLeg3) && grandchild(LLeg3);
    case IkType::LgBiped: {
      Transform* r = Child(RLeg3, 0);
      Transform* l = Child(LLeg3, 0);
      return r && l && r->childCount() >= 3 && l->childCount() >= 3;
    }
    case IkType::None: break;
  }
  return true;
}

// ------------------------------------------------------------------ sprawling four legs

void Creature::Convex(Transform* RLeg1, Transform* RLeg2, Transform* RLeg3, Transform* LLeg1, Transform* LLeg2,
                      Transform* LLeg3, Transform* RArm1, Transform* RArm2, Transform* RArm3, Transform* LArm1,
                      Transform* LArm2, Transform* LArm3) {
  const Vector3 up = transform().up();

  // Front legs reach with the tip of the hand; hind legs with the foot bone.
  auto front = [&](Transform* H, Transform* K, Transform* E, const Slot& s, bool right) -> HipRef {
    Transform* hand = Child(E, 0);
    Transform* tip = Child(hand, 0);
    const Vector3 rest = E->position();
    const float J = Vector3::Distance(rest, hand->position());
    BendBone(H, -s.add, 0, 0);
    s.a = HipAngle(H, K, tip);
    if (right) {
      BendBone(K, 0, s.x1 - s.add, 0);
      const Axes axes = AxesOf(hand);
      s.b = AngleBetween(s.n, axes.right) - 90;
      s.c = AngleBetween(-s.n, axes.up) - 90;
      BendBone(E, -s.x3 / 2, -s.x2 / 2, 0);
      BendBone(hand, -s.x3 / 2, -s.x2 / 2, 0);
    } else {
      BendBone(K, s.add - s.x1, 0, 0);
      const Axes axes = AxesOf(hand);
      s.b = AngleBetween(-s.n, axes.up) - 90;
      s.c = AngleBetween(s.n, axes.right) - 90;
      BendBone(E, -s.x2 / 2, -s.x3 / 2, 0);
      BendBone(hand, -s.x2 / 2, -s.x3 / 2, 0);
    }
    s.alt = LevelReach(rest, up, J, H->position(), s.hit, tip->position());
    return {H, K, tip};
  };
  auto hind = [&](Transform* H, Transform* K, Transform* E, const Slot& s, bool right) -> HipRef {
    Transform* foot = Child(E, 0);
    Transform* tip = Child(foot, 0);
    const Vector3 rest = E->position();
    const float J = Vector3::Distance(rest, tip->position());
    if (right)
      BendBone(H, 0, -(2 * s.x1 + s.add), 0);
    else
      BendBone(H, 2 * s.x1 + s.add, 0, 0);
    s.a = HipAngle(H, K, E);
    if (right)
      BendBone(K, 0, 2 * s.x1 - s.add, 0);
    else
      BendBone(K, s.add - 2 * s.x1, 0, 0);
    const Axes axes = AxesOf(foot);
    s.b = AngleBetween(s.n, axes.right) - 90;
    s.c = AngleBetween(-s.n, axes.up) - 90;
    BendBone(E, -s.x3 / 2, -s.x2 / 2, 0);
    BendBone(foot, -s.x3 / 2, -s.x2 / 2, 0);
    s.alt = LevelReach(rest, up, J, H->position(), s.hit, E->position());
    return {H, K, E};
  };

  const std::array<Slot, 4> feet = FourFeet(*this);
  const auto& [fr, fl, br, bl] = feet;
  const std::array<HipRef, 4> hips{front(RArm1, RArm2, RArm3, fr, true), front(LArm1, LArm2, LArm3, fl, false),
                                   hind(RLeg1, RLeg2, RLeg3, br, true), hind(LLeg1, LLeg2, LLeg3, bl, false)};
  if (!isConstrained && !isDead && isOnGround && !isInWater) CorrectHips(feet, hips);
}

// ------------------------------------------------------------------ upright four legs

void Creature::Quad(Transform* RLeg1, Transform* RLeg2, Transform* RLeg3, Transform* LLeg1, Transform* LLeg2,
                    Transform* LLeg3, Transform* RArm1, Transform* RArm2, Transform* RArm3, Transform* LArm1,
                    Transform* LArm2, Transform* LArm3, float FeetOffset) {
  const Vector3 up = transform().up();
  enum class Leg { FR, FL, BR, BL };

  auto chain = [&](Transform* H, Transform* K, Transform* E, const Slot& s, Leg leg) -> HipRef {
    const Vector3 rest = E->position();
    const float J = Vector3::Distance(rest, Child(Child(E, 0), 0)->position()) + FeetOffset;
    switch (leg) {
      case Leg::FR: BendBone(H, 0, s.add, 0); break;
      case Leg::FL: BendBone(H, s.add, 0, 0); break;
      case Leg::BR:
      case Leg::BL: BendBone(H, 0, -s.add, 0); break;
    }
    s.a = HipAngle(H, K, E);
    switch (leg) {
      case Leg::FR: BendBone(K, 0, 2 * s.x1 - s.add, 0); break;
      case Leg::FL: BendBone(K, 2 * s.x1 - s.add, 0, 0); break;
      case Leg::BR:
      case Leg::BL: BendBone(K, 0, s.add - 2 * s.x1, 0); break;
    }
    const Axes axes = AxesOf(E);
    s.b = AngleBetween(s.n, axes.right) - (leg == Leg::FR ? 100 : 90);
    s.c = AngleBetween(-s.n, axes.up) - (leg == Leg::FL ? 100 : 90);
    BendBone(E, s.x3, s.x2, 0);
    s.alt = LevelReach(rest, up, J, H->position(), s.hit, E->position());
    return {H, K, E};
  };

  const std::array<Slot, 4> feet = FourFeet(*this);
  const auto& [fr, fl, br, bl] = feet;
  const std::array<HipRef, 4> hips{chain(RArm1, RArm2, RArm3, fr, Leg::FR), chain(LArm1, LArm2, LArm3, fl, Leg::FL),
                                   chain(RLeg1, RLeg2, RLeg3, br, Leg::BR), chain(LLeg1, LLeg2, LLeg3, bl, Leg::BL)};
  if (!isConstrained && !isDead && isOnGround) CorrectHips(feet, hips);
}

// ------------------------------------------------------------------ two wings, two legs

void Creature::Flying(Transform* RLeg1, Transform* RLeg2, Transform* RLeg3, Transform* LLeg1, Transform* LLeg2,
                      Transform* LLeg3, Transform* RArm1, Transform* RArm2, Transform* RArm3, Transform* LArm1,
                      Transform* LArm2, Transform* LArm3) {
  const Vector3 up = transform().up();
  const Vector3 root = transform().position();

  // Wings rest on the tip of the hand (child 1); no foot length.
  auto wing = [&](Transform* H, Transform* K, Transform* E, const Slot& s, bool right) -> HipRef {
    Transform* tip = Child(E, 1);
    const Vector3 rest = tip->position();
    const float side = right ? 1.0f : -1.0f;
    BendBone(H, side * s.x1, s.add, side * s.x1);
    s.a = HipAngle(H, K, tip);
    BendBone(K, 0, 0, -side * (2.4f * s.x1 + s.add));
    const Axes axes = AxesOf(E);
    s.b = AngleBetween(s.n, axes.right) - 90;
    s.c = AngleBetween(-s.n, axes.up) - 90;
    BendBone(E, s.x3, s.x2, 0);
    s.alt = LevelReach(rest, up, 0, H->position(), s.hit, tip->position());
    return {H, K, tip};
  };
  // Legs reach with the middle toe (child 2) and twist by where it points.
  auto leg = [&](Transform* H, Transform* K, Transform* E, const Slot& s) -> HipRef {
    Transform* toe = Child(E, 2);
    const Vector3 rest = E->position();
    const Vector3 toeAt = toe->position();
    const float J = Vector3::Distance(rest, toeAt) / 1.5f;
    const float m = Twist(toeAt, H->position(), root);
    BendBone(H, 0, -s.add, 0);
    s.a = HipAngle(H, K, toe);
    BendBone(K, 0, -2 * s.x1, 0);
    s.c = AngleBetween(s.n, toe->up()) - 90;
    BendBone(E, 0, s.x1 - m * s.add, s.x3);
    s.b = AngleBetween(s.n, toe->right()) - 90;
    for (int i = 0; i < 4; ++i) BendBone(Child(E, i), 0, -s.x2, 0);
    s.alt = HipReach(rest, up, J, H->position(), s.hit, toe->position());
    return {H, K, toe};
  };

  const std::array<Slot, 4> feet = FourFeet(*this);
  const auto& [fr, fl, br, bl] = feet;
  const std::array<HipRef, 4> hips{wing(RArm1, RArm2, RArm3, fr, true), wing(LArm1, LArm2, LArm3, fl, false),
                                   leg(RLeg1, RLeg2, RLeg3, br), leg(LLeg1, LLeg2, LLeg3, bl)};
  if (!isConstrained && !isDead && isOnGround && !isOnLevitation) CorrectHips(feet, hips);
}

// ------------------------------------------------------------------ small two legs

void Creature::SmBiped(Transform* RLeg1, Transform* RLeg2, Transform* RLeg3, Transform* LLeg1, Transform* LLeg2,
                       Transform* LLeg3) {
  const Vector3 up = transform().up();
  const Vector3 root = transform().position();

  auto chain = [&](Transform* H, Transform* K, Transform* E, const Slot& s, bool right) -> HipRef {
    const BipedFoot foot = BipedFootOf(H, E, root, 0);
    Transform* F = foot.bone;
    Transform* toe = foot.toe;
    const float m = foot.twist;
    if (right) {
      BendBone(H, 0, -s.add, 0);
      s.a = HipAngle(H, K, E);
      BendBone(K, 0, -2 * s.x1, 0);
      BendBone(E, 0, s.x1 - m * s.add, 0);
      s.b = AngleBetween(-s.n, toe->right()) - 90;
      s.c = AngleBetween(-s.n, F->up()) - 90;
      BendBone(F, s.x3, 0, 0);
      BendBone(toe, 0, -s.x2, 0);
    } else {
      BendBone(H, -s.add, 0, 0);
      s.a = HipAngle(H, K, E);
      BendBone(K, -2 * s.x1, 0, 0);
      BendBone(E, s.x1 + m * s.add, 0, 0);
      s.b = AngleBetween(s.n, toe->up()) - 90;
      s.c = AngleBetween(-s.n, F->up()) - 90;
      BendBone(F, s.x3, 0, 0);
      BendBone(toe, 0, 0, s.x2);
    }
    s.alt = HipReach(foot.rest, up, foot.length, H->position(), s.hit, toe->position());
    return {H, K, E};
  };

  const std::array<Slot, 2> feet = TwoFeet(*this);
  const auto& [br, bl] = feet;
  const std::array<HipRef, 2> hips{chain(RLeg1, RLeg2, RLeg3, br, true), chain(LLeg1, LLeg2, LLeg3, bl, false)};
  if (!isConstrained && !isDead && isOnGround) CorrectHips(feet, hips);
}

// ------------------------------------------------------------------ large two legs, three toes

void Creature::LgBiped(Transform* RLeg1, Transform* RLeg2, Transform* RLeg3, Transform* LLeg1, Transform* LLeg2,
                       Transform* LLeg3) {
  const Vector3 up = transform().up();
  const Vector3 root = transform().position();

  auto chain = [&](Transform* H, Transform* K, Transform* E, const Slot& s, bool right) -> HipRef {
    const BipedFoot foot = BipedFootOf(H, E, root, 1);
    Transform* F = foot.bone;
    Transform* toe0 = Child(F, 0);
    Transform* toe1 = foot.toe;
    Transform* toe2 = Child(F, 2);
    const float m = foot.twist;
    BendBone(H, 0, -s.add, 0);
    s.a = HipAngle(H, K, E);
    BendBone(K, 0, -2 * s.x1, 0);
    BendBone(E, 0, right ? s.x1 - m * s.add : s.x1 + m * s.add, 0);
    s.b = AngleBetween(-s.n, right ? toe1->right() : toe1->up()) - 90;
    s.c = AngleBetween(-s.n, F->up()) - 90;
    BendBone(F, s.x3, 0, 0);
    if (right) {
      BendBone(toe0, 0, -s.x2, 0);
      BendBone(toe1, 0, -s.x2, 0);
      BendBone(toe2, 0, -s.x2, 0);
    } else {
      BendBone(toe0, 0, s.x2, 0);
      BendBone(toe1, s.x2, 0, 0);
      BendBone(toe2, 0, s.x2, 0);
    }
    s.alt = HipReach(foot.rest, up, foot.length, H->position(), s.hit, F->position());
    return {H, K, E};
  };

  const std::array<Slot, 2> feet = TwoFeet(*this);
  const auto& [br, bl] = feet;
  const std::array<HipRef, 2> hips{chain(RLeg1, RLeg2, RLeg3, br, true), chain(LLeg1, LLeg2, LLeg3, bl, false)};
  if (!isDead && isOnGround) CorrectHips(feet, hips);
}

}  // namespace vel
