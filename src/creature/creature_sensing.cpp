// Ground and water sensing, once per frame after the animation: what lies under the body and
// the feet, whether the creature stands, floats or is under water, the height the surface hold
// brings the root to, how the body should lean, and the body's constraints for the phase.
#include <algorithm>
#include <cmath>
#include <optional>

#include "creature/creature.h"
#include "creature/creature_params.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/terrain.h"
#include "platform/physics/terrain_data.h"

namespace vel {

namespace {

// Ground colliders and the terrain live on the first physics layer; nothing else is ground.
constexpr int kGroundMask = 1;

struct GroundHit {
  Vector3 point;
  Vector3 normal;
};

// A ray straight down from `from`, `reach` withers sizes long.
std::optional<GroundHit> DownRay(const Creature& c, const Vector3& from, float reach) {
  const PhysicsWorld* physics = c.engine().GetModule<PhysicsWorld>();
  const float length = reach * c.withersSize;
  if (!physics || !(length > 0)) return std::nullopt;
  const std::optional<RaycastHit> hit =
      physics->Raycast(from, Vector3::down, length, kGroundMask, QueryTriggerInteraction::Ignore);
  if (!hit) return std::nullopt;
  return GroundHit{hit->point, hit->normal};
}

// Probe under one foot bone. A miss puts the foot's ground point straight under the bone at the
// end of the probe (the ground is at least that far down) and leaves the normal, unless the
// caller gives one; either way the foot does not count for the stance.
bool FootProbe(const Creature& c, const Transform& foot, float reach, Vector3& hitPoint, Vector3& hitNormal,
               const Vector3* missNormal = nullptr) {
  const Vector3 from = foot.position() + Vector3::up * c.withersSize;
  if (std::optional<GroundHit> h = DownRay(c, from, reach)) {
    hitPoint = h->point;
    hitNormal = h->normal;
    return true;
  }
  hitPoint = Vector3(from.x, from.y - reach * c.withersSize, from.z);
  if (missNormal) hitNormal = *missNormal;
  return false;
}

float Normalised(float value, float origin, float extent) { return extent != 0 ? (value - origin) / extent : 0; }

// Ground under one foot from the terrain cached at start.
void TerrainFoot(const Creature& c, const Transform& foot, Vector3& hitPoint, Vector3& hitNormal) {
  const Vector3 b = foot.position();
  hitPoint = Vector3(b.x, c.t->SampleHeight(b) + c.tpos.y, b.z);
  const Vector3 extent = c.tdata->size();
  hitNormal = c.tdata->GetInterpolatedNormal(Normalised(b.x, c.tpos.x, extent.x), Normalised(b.z, c.tpos.z, extent.z));
}

// Ground under the root from the terrain as it is now.
void TerrainBody(Creature& c) {
  const Vector3 root = c.transform().position();
  const Vector3 origin = c.t->position();
  const std::shared_ptr<TerrainData>& data = c.t->terrainData();
  const Vector3 extent = data->size();
  c.normal =
      data->GetInterpolatedNormal(Normalised(root.x, origin.x, extent.x), Normalised(root.z, origin.z, extent.z));
  c.posY = c.t->SampleHeight(root) + origin.y;
}

// Which feet found ground this call, in the order BR, BL, FR, FL.
struct FeetFound {
  bool br = false, bl = false, fr = false, fl = false;
  int count() const { return br + bl + fr + fl; }
};

// Four-footed stance: height from the feet that found ground, lean from the diagonals (or, with
// a foot in the air, from the found feet's normals). False when no foot found ground.
bool FourFootRule(Creature& c, Creature::IkType type, const FeetFound& found) {
  const int n = found.count();
  if (n == 0) return false;
  const std::pair<bool, float> heights[4] = {
      {found.br, c.BR_HIT.y}, {found.bl, c.BL_HIT.y}, {found.fr, c.FR_HIT.y}, {found.fl, c.FL_HIT.y}};
  float sum = 0, least = Mathf::Infinity;
  for (const auto& [hit, y] : heights)
    if (hit) {
      sum += y;
      least = std::min(least, y);
    }
  const float count = static_cast<float>(n);
  if (type == Creature::IkType::Convex)
    c.posY = c.isConstrained ? least : sum / count;
  else
    c.posY = c.isConstrained || !c.useIK ? least : (sum - c.size * count / 4) / count;

  if (n == 4) {
    c.normal = Vector3::Cross(c.FR_HIT - c.BL_HIT, c.BR_HIT - c.FL_HIT).normalized();
  } else {
    Vector3 sumNormals;
    if (found.br) sumNormals += c.BR_Norm;
    if (found.bl) sumNormals += c.BL_Norm;
    if (found.fr) sumNormals += c.FR_Norm;
    if (found.fl) sumNormals += c.FL_Norm;
    c.normal = sumNormals.normalized();
  }
  return true;
}

// Two-footed stance. `posY` holds the front ray's height when `front` is set. The higher foot
// is taken only under a front hit above both feet (ground rising ahead), else the lower one.
bool TwoFootRule(Creature& c, bool front, bool br, bool bl) {
  if (br && bl) {
    const bool aboveBoth = front && c.posY > c.BR_HIT.y && c.posY > c.BL_HIT.y;
    c.posY = aboveBoth ? std::max(c.BR_HIT.y, c.BL_HIT.y) : std::min(c.BR_HIT.y, c.BL_HIT.y);
  } else if (br) {
    c.posY = c.BR_HIT.y;
  } else if (bl) {
    c.posY = c.BL_HIT.y;
  }
  c.normal = (c.BL_Norm + c.BR_Norm + c.normal) / 3.0f;
  return front || br || bl;
}

bool NeedsFrontFeet(Creature::IkType type) {
  return type == Creature::IkType::Convex || type == Creature::IkType::Quad || type == Creature::IkType::Flying;
}

// Degrees in [0, 360) brought into [-180, 180).
float Signed(float degrees) { return degrees >= 180 ? degrees - 360 : degrees; }

}  // namespace

const char* IkTypeName(Creature::IkType type) {
  switch (type) {
    case Creature::IkType::None: return "None";
    case Creature::IkType::Convex: return "Convex";
    case Creature::IkType::Quad: return "Quad";
    case Creature::IkType::Flying: return "Flying";
    case Creature::IkType::SmBiped: return "SmBiped";
    case Creature::IkType::LgBiped: return "LgBiped";
  }
  return "?";
}

void Creature::GetGroundPos(IkType ikType, Transform* RLeg1, Transform* RLeg2, Transform* RLeg3, Transform* LLeg1,
                            Transform* LLeg2, Transform* LLeg3, Transform* RArm1, Transform* RArm2, Transform* RArm3,
                            Transform* LArm1, Transform* LArm2, Transform* LArm3, float FeetOffset) {
  Transform& root = transform();
  const Vector3 rootPosition = root.position();

  // 1. Nothing found yet: the negated root height, which the fliers' path search reads as an
  //    altitude. Whether ground was found is kept apart, so that a root near or below y = 0
  //    does not count as standing on nothing.
  posY = -rootPosition.y;
  bool found = false;
  bool feet = !isDead && !isInWater && isOnGround && ikType != IkType::None;
  if (feet && (!RLeg3 || !LLeg3 || (NeedsFrontFeet(ikType) && (!RArm3 || !LArm3)))) {
    Debug::LogWarningOnce(this, "feet",
                          Format("[Creature] {0}: foot bones missing for body type {1}; sensing by the body ray",
                                 gameObject().name(), IkTypeName(ikType)));
    feet = false;
  }

  if (useRaycast) {
    // 2. Rays.
    const Vector3 withers = rootPosition + Vector3::up * withersSize;
    if (!feet) {
      if (std::optional<GroundHit> h = DownRay(*this, withers, 1.5f)) {
        posY = h->point.y;
        normal = h->normal;
        found = true;
      }
    } else if (ikType == IkType::Flying) {
      if (std::optional<GroundHit> h = DownRay(*this, withers, 4)) {
        normal = h->normal;
        FootProbe(*this, *RArm3, 4, FR_HIT, FR_Norm, &h->normal);
        FootProbe(*this, *LArm3, 4, FL_HIT, FL_Norm, &h->normal);
        FootProbe(*this, *RLeg3, 4, BR_HIT, BR_Norm, &h->normal);
        FootProbe(*this, *LLeg3, 4, BL_HIT, BL_Norm, &h->normal);
        posY = h->point.y;
        found = true;
      }
    } else if (ikType == IkType::Convex || ikType == IkType::Quad) {
      FeetFound f;
      f.fr = FootProbe(*this, *RArm3, 2, FR_HIT, FR_Norm);
      f.fl = FootProbe(*this, *LArm3, 2, FL_HIT, FL_Norm);
      f.br = FootProbe(*this, *RLeg3, 2, BR_HIT, BR_Norm);
      f.bl = FootProbe(*this, *LLeg3, 2, BL_HIT, BL_Norm);
      found = FourFootRule(*this, ikType, f);
    } else {
      // Bipeds look ahead too, in fixed metres.
      bool front = false;
      if (std::optional<GroundHit> h = DownRay(*this, rootPosition + root.forward() * 2 + Vector3::up, 2)) {
        posY = h->point.y;
        normal = h->normal;
        front = true;
      }
      const bool br = FootProbe(*this, *RLeg3, 2, BR_HIT, BR_Norm);
      const bool bl = FootProbe(*this, *LLeg3, 2, BL_HIT, BL_Norm);
      found = TwoFootRule(*this, front, br, bl);
    }
  } else if (t && tdata) {
    // 3. Terrain samples (never miss while the terrain is there).
    found = true;
    if (!feet) {
      TerrainBody(*this);
    } else if (ikType == IkType::Flying) {
      TerrainBody(*this);
      TerrainFoot(*this, *RLeg3, BR_HIT, BR_Norm);
      TerrainFoot(*this, *LLeg3, BL_HIT, BL_Norm);
      TerrainFoot(*this, *RArm3, FR_HIT, FR_Norm);
      TerrainFoot(*this, *LArm3, FL_HIT, FL_Norm);
    } else if (ikType == IkType::Convex || ikType == IkType::Quad) {
      TerrainFoot(*this, *RLeg3, BR_HIT, BR_Norm);
      TerrainFoot(*this, *LLeg3, BL_HIT, BL_Norm);
      TerrainFoot(*this, *RArm3, FR_HIT, FR_Norm);
      TerrainFoot(*this, *LArm3, FL_HIT, FL_Norm);
      FourFootRule(*this, ikType, FeetFound{true, true, true, true});
    } else {
      TerrainFoot(*this, *RLeg3, BR_HIT, BR_Norm);
      TerrainFoot(*this, *LLeg3, BL_HIT, BL_Norm);
      TwoFootRule(*this, false, true, true);
    }
  }

  // 6. Standing: ground was found and lies within one size below the root.
  isOnGround = found && posY >= rootPosition.y - size;

  // 7. Water, by the world water level (a water plane's own height lasts only until here).
  waterY = waterAlt - crouch;
  const Vector3 com = body ? body->worldCenterOfMass() : rootPosition;
  isOnWater = rootPosition.y < waterY && com.y > waterY;
  isInWater = com.y < waterY;

  // 8. Constraints of the phase: dead, pinned (eating, sleeping: no crouch either), or free
  //    with the roll held except right after a bite.
  if (!isDead && isConstrained) crouch = 0;
  if (body) {
    if (isDead) {
      body->maxDepenetrationVelocity = 0.25f;
      body->constraints = RigidbodyConstraints::None;
    } else if (isConstrained) {
      body->maxDepenetrationVelocity = 0;
      body->constraints = RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezePositionZ |
                          RigidbodyConstraints::FreezeRotation;
    } else {
      body->maxDepenetrationVelocity = 5;
      body->constraints = lastHit == 0 ? RigidbodyConstraints::FreezeRotationZ : RigidbodyConstraints::None;
    }
  } else {
    Debug::LogWarningOnce(this, "sensing-body",
                          Format("[Creature] {0}: no rigid body; water tests use the root", gameObject().name()));
  }

  // 9. Target orientation and the final hold height.
  const float turn = anm ? anm->GetFloat(CreatureParam::Turn) : root.eulerAngles().y;
  if (!isOnGround || isInWater) {
    normAng = Quaternion::Euler(0, turn, 0);
    const float localComY = body ? body->centerOfMass().y : 0.0f;
    posY = isInWater || isOnWater ? waterY - localComY : -rootPosition.y;
  } else {
    const Quaternion ground = Quaternion::LookRotation(Vector3::Cross(root.right(), normal), normal);
    const Vector3 e = ground.eulerAngles();
    float leanPitch = e.x, leanRoll = e.z;
    if (!canFly) {
      leanPitch = Mathf::Clamp(Signed(e.x), -45.0f, 45.0f);
      leanRoll = Mathf::Clamp(Signed(e.z), -10.0f, 10.0f);
    }
    normAng = Quaternion::Euler(leanPitch, turn, leanRoll);
    posY -= crouch;
  }

  // 10. Legs, only where they can be seen.
  if (!isVisible || !useIK || ikType == IkType::None) return;
  if (!HasRigBones(ikType, RLeg1, RLeg2, RLeg3, LLeg1, LLeg2, LLeg3, RArm1, RArm2, RArm3, LArm1, LArm2, LArm3)) {
    Debug::LogWarningOnce(this, "rig",
                          Format("[Creature] {0}: bones of the {1} leg rig missing; legs keep the animated pose",
                                 gameObject().name(), IkTypeName(ikType)));
    return;
  }
  switch (ikType) {
    case IkType::Convex:
      Convex(RLeg1, RLeg2, RLeg3, LLeg1, LLeg2, LLeg3, RArm1, RArm2, RArm3, LArm1, LArm2, LArm3);
      break;
    case IkType::Quad:
      Quad(RLeg1, RLeg2, RLeg3, LLeg1, LLeg2, LLeg3, RArm1, RArm2, RArm3, LArm1, LArm2, LArm3, FeetOffset);
      break;
    case IkType::Flying:
      Flying(RLeg1, RLeg2, RLeg3, LLeg1, LLeg2, LLeg3, RArm1, RArm2, RArm3, LArm1, LArm2, LArm3);
      break;
    case IkType::SmBiped: SmBiped(RLeg1, RLeg2, RLeg3, LLeg1, LLeg2, LLeg3); break;
    case IkType::LgBiped: LgBiped(RLeg1, RLeg2, RLeg3, LLeg1, LLeg2, LLeg3); break;
    case IkType::None: break;
  }
}

}  // namespace vel
