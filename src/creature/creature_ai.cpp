#include <cmath>
#include <string_view>
#include <vector>

#include "creature/creature.h"
#include "creature/creature_params.h"
#include "creature/creature_registry.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/log/log.h"
#include "platform/math/mathf.h"
#include "platform/math/random.h"
#include "platform/physics/layer_bounds.h"
#include "platform/physics/layer_mask.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/terrain.h"

namespace vel {

namespace {

// Goals chosen by AICore last at most this many steps; the threat reactions of FindEnemy 1000.
constexpr float kGoalSteps = 4000;
constexpr float kThreatSteps = 1000;
// A withers size this small would make the water rings endless in all but name (a stalled step).
constexpr int kMaxWaterRings = 4000;

bool IsZero(const Vector3& v) { return v.sqrMagnitude() < 9.9999994e-11f; }

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Pitch p and yaw y in degrees; a positive pitch points down.
Vector3 Direction(float pitch, float yaw) {
  const float p = pitch * Mathf::Deg2Rad, y = yaw * Mathf::Deg2Rad;
  return {std::cos(p) * std::sin(y), -std::sin(p), std::cos(p) * std::cos(y)};
}

float YawOf(const Transform& t) { return Mathf::Repeat(t.eulerAngles().y, 360.0f); }

Vector3 RootOf(const Creature& c) { return c.transform().position(); }

bool Targets(const Creature& c, const Creature& self) { return c.objTGT.get() == &self.gameObject(); }

// Whether `self` may go for `c` in its medium: a land creature keeps out of the water, a swimmer
// that cannot walk keeps to it, a swimmer that walks goes anywhere.
bool InMedium(const Creature& self, const Creature& c) {
  if (!self.canSwim) return !c.isInWater;
  if (self.canWalk) return true;
  return c.isInWater;
}

const PhysicsWorld* Physics(const Creature& c) {
  const PhysicsWorld* physics = c.engine().GetModule<PhysicsWorld>();
  if (!physics)
    Debug::LogWarningOnce(
        &c, "ai-physics",
        Format("[Creature] {0}: no physics world; the autonomous searches find nothing", c.gameObject().name()));
  return physics;
}

}  // namespace

Vector3 Creature::CentreOfMass() const {
  if (body) return body->worldCenterOfMass();
  return transform().position();
}

float Creature::RootYaw() const { return Mathf::Repeat(transform().eulerAngles().y, 360.0f); }

bool Creature::HasTarget() const { return !IsZero(posTGT); }

void Creature::ClearTarget() {
  objTGT = nullptr;
  posTGT = Vector3::zero;
}

// ------------------------------------------------------------------ goal choice

void Creature::AICore(int idle1, int idle2, int idle3, int idle4, int eat, int drink, int sleep) {
  // 1. With a target: designer targets, else threats; then the goal's own step.
  if (HasTarget()) {
    if (targetEditor.empty() || !FindCustomTarget()) FindEnemy();
    ExecuteBehavior(idle1, idle2, idle3, idle4, eat, drink, sleep);
    return;
  }

  // 2. Choose a goal; nothing is executed this step. Without a target a leftover object (the
  // attacker of a bite, the object of a failed walk) means nothing; forgetting it keeps goals
  // that name no object of their own (trees, rest, random walks) from tracking it instead.
  objTGT = nullptr;
  Random& random = engine().random();

  if (nextPath < 0 || nextPath >= static_cast<int>(pathEditor.size())) nextPath = 0;

  bool waypointTaken = false;
  if (!pathEditor.empty()) {
    const int r = random.Range(0, 100);
    const PathEditor& entry = pathEditor[static_cast<size_t>(nextPath)];
    if (r < entry.priority) {
      if (entry.waypoint) {
        objTGT = entry.waypoint;
        posTGT = entry.waypoint->transform().position();
        behavior = "ToWaypoint";
        behaviorCount = kGoalSteps;
        waypointTaken = true;
      } else {
        // A waypoint gone from the scene: pass it over so the path goes on, choose a need now.
        Debug::LogWarningOnce(
            this, "ai-waypoint",
            Format("[Creature] {0}: waypoint {1} is missing; it is passed over", gameObject().name(), nextPath));
        ++nextPath;
      }
    }
  }

  if (!waypointTaken) {
    if (canWalk && water < static_cast<float>(random.Range(0, 75))) {
      FindWater();
      behaviorCount = kGoalSteps;
    } else if (food < static_cast<float>(random.Range(0, 75))) {
      if (!FindFood() && !herbivorous) FindPrey();
      behaviorCount = kGoalSteps;
    } else if (!canSwim && stamina < static_cast<float>(random.Range(0, 50))) {
      behavior = "ToRepose";
      FindPath(false);
      behaviorCount = kGoalSteps;
    } else if (random.Range(0, 5) == 0) {
      FindFriend();
      behaviorCount = kGoalSteps;
    }
  }

  // 3. Fallback: a random walk.
  if (!HasTarget()) {
    behavior = "ToPath";
    FindPath(false);
    behaviorCount = kGoalSteps;
  }
}

// ------------------------------------------------------------------ searches

bool Creature::FindWater() {
  objTGT = nullptr;
  if (!(withersSize > 0)) {
    // The rings grow by the withers size: without one they never reach the search radius.
    Debug::LogWarningOnce(this, "ai-water-withers",
                          Format("[Creature] {0}: withers size {1} is not positive; it finds no water",
                                 gameObject().name(), withersSize));
    posTGT = Vector3::zero;
    return false;
  }
  if (const PhysicsWorld* physics = Physics(*this)) {
    const Vector3 root = transform().position();
    const Vector3 withers = WithersPoint(root);
    // Only a point whose downward ray first hits the water layer can be found, and that ray
    // meets water only where it passes through the box of a water collider: points outside
    // every such box are passed over without casting.
    const std::vector<Bounds> waterBoxes = LayerBounds(*physics, waterLayer);
    for (int ring = 1;; ++ring) {
      const float d = static_cast<float>(ring) * withersSize;
      if (!(d < waterMaxRange)) break;
      if (ring > kMaxWaterRings) {
        Debug::LogWarningOnce(this, "ai-water-rings",
                              Format("[Creature] {0}: withers size {1} is too small; the water search stops at {2}",
                                     gameObject().name(), withersSize, d));
        break;
      }
      for (int step = 0; step < 24; ++step) {
        const float a = static_cast<float>(step * 15) * Mathf::Deg2Rad;
        const Vector3 p = root + Vector3(std::sin(a), 0, std::cos(a)) * d;
        if (!AnyBoxOverColumn(waterBoxes, p.x, p.z)) continue;
        const std::optional<RaycastHit> hit = physics->Raycast(WithersPoint(p), Vector3::down);
        if (!hit) continue;
        // The layer is tested before the line of sight: the same answer with far fewer line tests.
        if (hit->layer() != waterLayer) continue;
        if (physics->Linecast(withers, WithersPoint(p))) continue;
        // Drinkable: ground within 1 under the surface.
        if (!physics->Linecast(hit->point, hit->point - Vector3::up, LayerMask::AllLayers,
                               QueryTriggerInteraction::Ignore))
          continue;
        behavior = "ToWater";
        posTGT = hit->point;
        return true;
      }
    }
  }
  posTGT = Vector3::zero;
  return false;
}

bool Creature::FindFood() {
  const Vector3 root = transform().position();

  // Carnivore: the first carcass in reach.
  if (!herbivorous) {
    Creature* carcass = nullptr;
    CreatureRegistry::Of(engine()).ForEachOther(this, [&](Creature& c) {
      if (!c.isDead || Vector3::Distance(RootOf(c), root) > foodMaxRange || !InMedium(*this, c)) return true;
      carcass = &c;
      return false;
    });
    if (!carcass) {
      ClearTarget();
      return false;
    }
    behavior = "ToFood";
    objTGT = &carcass->gameObject();
    posTGT = carcass->CentreOfMass();
    return true;
  }

  // Herbivore: plants of the terrain.
  const PhysicsWorld* physics = Physics(*this);
  if (!t || !tdata || !physics) {
    ClearTarget();
    return false;
  }
  const Vector3 withers = WithersPoint(root);

  if (withersSize > 8) {
    // Trees: the first tree surface met coming in from 50 out, by bearing.
    for (int a = 0; a < 360; ++a) {
      const float r = static_cast<float>(a) * Mathf::Deg2Rad;
      const Vector3 far = WithersPoint(root + Vector3(std::sin(r), 0, std::cos(r)) * 50.0f);
      if (const std::optional<RaycastHit> hit = physics->Linecast(far, withers, treeLayer)) {
        behavior = "ToFood";
        posTGT = hit->point;
        return true;
      }
    }
    ClearTarget();
    return false;
  }

  // Grass: the window of four detail cells behind and left of the creature, the heightmap
  // resolution standing as the scale of the detail map.
  const Vector3 area = tdata->size();
  if (!(tres > 0) || !(area.x > 0) || !(area.z > 0)) {
    ClearTarget();
    return false;
  }
  const float cx = tres * (root.x - tpos.x) / area.x;
  const float cz = tres * (root.z - tpos.z) / area.z;
  const float cells = static_cast<float>(tdata->detailResolution());
  const int layers = tdata->detailLayerCount();
  for (const float z : {cz - 2, cz - 1}) {
    for (const float x : {cx - 2, cx - 1}) {
      // A cell off the detail map has no grass (truncation would fold -0.5 onto cell 0).
      if (!(x >= 0 && x < cells && z >= 0 && z < cells)) continue;
      const int ix = Mathf::TruncToInt(x), iz = Mathf::TruncToInt(z);
      bool grass = false;
      for (int layer = 0; layer < layers && !grass; ++layer) grass = tdata->DetailDensity(layer, ix, iz) > 0;
      if (!grass) continue;
      // Every layer of the cell gives this same target, so one line test settles the cell.
      Vector3 target{x * area.x / tres + tpos.x, 0, z * area.z / tres + tpos.z};
      target.y = t->SampleHeight(target) + tpos.y;
      if (physics->Linecast(withers, WithersPoint(target))) continue;
      posTGT = target;
      objTGT = nullptr;
      behavior = "ToFood";
      return true;
    }
  }
  ClearTarget();
  return false;
}

bool Creature::FindPrey() {
  const Vector3 root = transform().position();
  Vector3 fallback = Vector3::zero;
  bool herbivoreTaken = false;
  CreatureRegistry::Of(engine()).ForEachOther(this, [&](Creature& c) {
    if (Vector3::Distance(RootOf(c), root) > preyMaxRange || !InMedium(*this, c)) return true;
    if (c.herbivorous && c.withersSize < 3 * withersSize) {
      behavior = "ToHunt";
      objTGT = &c.gameObject();
      posTGT = c.CentreOfMass();
      herbivoreTaken = true;
      return false;
    }
    if (!c.herbivorous && c.withersSize < 1.5f * withersSize && c.specie != specie) {
      // A smaller carnivore of another kind; a later match overrides it.
      behavior = "ToHunt";
      objTGT = &c.gameObject();
      posTGT = c.CentreOfMass();
      return true;
    }
    if (food == 0 && c.withersSize < 3 * withersSize) {
      // Starving: its own kind and larger carnivores will do.
      objTGT = &c.gameObject();
      fallback = c.CentreOfMass();
    }
    return true;
  });
  if (herbivoreTaken) return true;
  if (!IsZero(fallback)) {
    behavior = "ToHunt";
    posTGT = fallback;
    return true;
  }
  return false;
}

bool Creature::FindPath(bool invert) {
  const float A = angleAdd;
  const Transform* target = invert && objTGT ? &objTGT->transform() : nullptr;
  Random& random = engine().random();
  const PhysicsWorld* physics = Physics(*this);
  const Vector3 root = transform().position();
  const Vector3 withers = WithersPoint(root);
  const float b = boxscale.z;
  // Toward the target: along its heading; otherwise around the creature's own.
  auto pathYaw = [&] {
    return target ? YawOf(*target) + random.Range(-15 - A, A + 15) : RootYaw() + random.Range(-45 - A, A + 45);
  };

  enum class Plan { None, Flight, Walk, Swim };
  Plan plan = Plan::None;
  if (canFly)
    plan = Plan::Flight;
  else if (canWalk && !canSwim)
    plan = Plan::Walk;
  else if (canWalk && canSwim)
    plan = isOnWater || isInWater ? Plan::Swim : Plan::Walk;
  else if (canSwim)
    plan = Plan::Swim;
  if (!physics) plan = Plan::None;

  Vector3 candidate = Vector3::zero;
  switch (plan) {
    case Plan::None: break;

    case Plan::Flight: {
      float pitchAngle;
      if (isOnGround)
        pitchAngle = random.Range(-90.0f, 0.0f);  // take-off
      else if (posY < (lowAltitude ? -75.0f : -150.0f))
        pitchAngle = random.Range(0.0f, 45.0f);  // too high: descend
      else
        pitchAngle = random.Range(-15.0f, 0.0f);
      const float distance = random.Range(10 * b, 20 * b);
      const float yaw = pathYaw();
      const Vector3 p = root + Direction(pitchAngle, yaw) * distance;
      if (behavior == "ToRepose") {
        // A landing place under the point, never on water.
        const std::optional<RaycastHit> hit = physics->Linecast(WithersPoint(p), p - Vector3::up * 200.0f);
        if (!hit)
          candidate = p;
        else if (hit->layer() != waterLayer)
          candidate = hit->point;
      } else if (!physics->Linecast(withers, WithersPoint(p))) {
        candidate = p;
      }
      break;
    }

    case Plan::Walk: {
      const float distance = random.Range(4 * b, 10 * b);
      const float yaw = pathYaw();
      const Vector3 p = root + Direction(0, yaw) * distance;
      if (physics->Linecast(withers, WithersPoint(p))) break;
      // The ground under the point.
      const std::optional<RaycastHit> hit = physics->Linecast(WithersPoint(p), p - Vector3::up * (2 * withersSize));
      if (hit && (canSwim || hit->layer() != waterLayer)) candidate = hit->point;
      break;
    }

    case Plan::Swim: {
      float pitchAngle;
      if (!isInWater)
        pitchAngle = random.Range(0.0f, 45.0f);
      else if (lowAltitude)
        pitchAngle = isOnGround ? 0.0f : random.Range(0.0f, 45.0f);
      else
        pitchAngle = isOnWater ? random.Range(0.0f, 45.0f) : random.Range(-60.0f, 60.0f);
      float distance, yaw;
      if (target) {
        distance = random.Range(10 * b, 20 * b);
        yaw = YawOf(*target) + random.Range(-15 - A, A + 15);
      } else {
        distance = random.Range(4 * b, 15 * b);
        yaw = RootYaw() + random.Range(-45 - A, A + 45);
      }
      const Vector3 p = root + Direction(pitchAngle, yaw) * distance;
      if (isInWater && p.y > waterY) break;  // no swimming out of the water
      if (!physics->Linecast(withers, WithersPoint(p))) candidate = p;
      break;
    }
  }

  if (angleAdd > 360) {
    angleAdd = 0;
    posTGT = Vector3::zero;
    return false;
  }
  if (!IsZero(candidate)) {
    angleAdd = 0;
    posTGT = candidate;
    return true;
  }
  // Nothing: stand, and widen the next attempt's heading range.
  angleAdd += 5;
  if (anm) {
    anm->SetInteger(CreatureParam::Move, 0);
    anm->SetInteger(CreatureParam::Idle, 0);
  }
  if (!invert) posTGT = Vector3::zero;
  return false;
}

bool Creature::FindFriend() {
  const Vector3 root = transform().position();
  const float nearest = 25 * boxscale.x;
  Creature* mate = nullptr;
  CreatureRegistry::Of(engine()).ForEachOther(this, [&](Creature& c) {
    if (c.isDead || c.specie != specie) return true;
    const float d = Vector3::Distance(RootOf(c), root);
    if (d > friendMaxRange || d < nearest) return true;
    if (c.isInWater ? !canSwim : canSwim) return true;
    mate = &c;
    return false;
  });
  if (!mate) {
    ClearTarget();
    return false;
  }

  const Creature& m = *mate;
  if (EndsWith(m.behavior, "Hunt") && !Targets(m, *this)) {
    behavior = "ToHunt";
    objTGT = m.objTGT;
    posTGT = m.posTGT;
  } else if (m.behavior == "Battle" && !Targets(m, *this)) {
    behavior = "Battle";
    objTGT = m.objTGT;
    posTGT = m.posTGT;
  } else if (EndsWith(m.behavior, "Food") && food < 75) {
    behavior = "ToFood";
    objTGT = m.objTGT;
    posTGT = m.posTGT;
  } else if (EndsWith(m.behavior, "Water") && water < 75) {
    behavior = "ToWater";
    objTGT = nullptr;  // a water point has no object; an old one would be tracked instead
    posTGT = m.posTGT;
  } else {
    lookTGT = RootOf(m);
    behavior = "ToHerd";
    objTGT = &m.gameObject();
    posTGT = m.CentreOfMass();
  }
  return true;
}

bool Creature::FindCustomTarget() {
  if (loop != 0) return true;  // once per vitals cycle; the enemy scan waits too

  const Vector3 root = transform().position();
  for (size_t i = 0; i < targetEditor.size();) {
    const TargetEditor& entry = targetEditor[i];
    GameObject* object = entry._Target.get();
    if (!object) {
      targetEditor.erase(targetEditor.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    ++i;
    const Vector3 position = object->transform().position();
    const float d = Vector3::Distance(position, root);
    if (entry.MaxRange != 0 && d > static_cast<float>(entry.MaxRange)) continue;

    if (entry._TargetType == TargetType::Friend) {
      if (d < 10 * boxscale.z) continue;
      if (const Creature* f = object->GetComponent<Creature>()) {
        if (EndsWith(f->behavior, "Hunt") && !Targets(*f, *this)) {
          behavior = herbivorous ? "Battle" : "ToHunt";
          objTGT = f->objTGT;
          posTGT = f->posTGT;
        } else if (f->behavior == "Battle" && !Targets(*f, *this)) {
          behavior = "Battle";
          objTGT = f->objTGT;
          posTGT = f->posTGT;
        } else if (EndsWith(f->behavior, "Food") && food < 75) {
          behavior = "ToFood";
          objTGT = f->objTGT;
          posTGT = f->posTGT;
        } else if (EndsWith(f->behavior, "Water") && water < 75) {
          behavior = "ToWater";
          objTGT = nullptr;  // the current target would otherwise pull the creature off to it
          posTGT = f->posTGT;
        } else {
          lookTGT = position;
          behavior = "ToFriend";
          objTGT = object;
          posTGT = f->CentreOfMass();
        }
      } else {
        objTGT = object;
        lookTGT = position;
        posTGT = position;
        behavior = "ToFriend";
      }
      return true;
    }

    if (canAttack) {
      objTGT = object;
      posTGT = position;
      behavior = d > enemyMaxRange ? "ToTarget" : "Battle";
      return true;
    }
    if (!(d < enemyMaxRange)) continue;
    objTGT = object;
    behavior = "ToFlee";
    FindPath(true);
    return true;
  }
  return false;
}

bool Creature::FindEnemy() {
  if (loop != 0) return false;
  if (behavior == "ToFlee" || behavior == "Battle" || behavior == "ToTarget" || EndsWith(behavior, "Hunt"))
    return false;

  const Vector3 root = transform().position();
  bool reacted = false;
  CreatureRegistry::Of(engine()).ForEachOther(this, [&](Creature& c) {
    if (c.isDead) return true;
    const Vector3 other = RootOf(c);
    if (Vector3::Distance(other, root) > enemyMaxRange) return true;
    const bool hunts = EndsWith(c.behavior, "Hunt");
    const bool fights = c.behavior == "Battle";

    if (herbivorous) {
      // Only carnivores that hunt, or that fight this creature.
      if (c.herbivorous || !(hunts || (fights && Targets(c, *this)))) return true;
      behaviorCount = kThreatSteps;
      objTGT = &c.gameObject();
      if (canAttack && boxscale.z > c.boxscale.z / 3 && health > 25 && Targets(c, *this)) {
        behavior = "Battle";
        posTGT = c.CentreOfMass();
      } else {
        behavior = "ToFlee";
        FindPath(true);
      }
      reacted = true;
      return false;
    }

    if (!c.herbivorous) {
      // A hunting or fighting carnivore, unless one of its own kind busy with someone else.
      if (!(hunts || fights) || (c.specie == specie && !Targets(c, *this))) return true;
      objTGT = &c.gameObject();
      if (boxscale.z > c.boxscale.z / 1.5f) {
        behavior = "Battle";
        posTGT = other;
      } else {
        behavior = "ToFlee";
        FindPath(true);
      }
      reacted = true;
      return false;
    }

    // A herbivore fighting this carnivore: only one more than a third of its size turns away.
    if (!(fights && Targets(c, *this)) || !(boxscale.z > c.boxscale.z / 3)) return true;
    behavior = "ToFlee";
    behaviorCount = kThreatSteps;
    objTGT = &c.gameObject();
    FindPath(true);
    reacted = true;
    return false;
  });
  return reacted;
}

}  // namespace vel
