// The behaviour animators of an autonomous creature: what the current goal wants this step,
// written as the animation parameters "Move", "Idle", "Turn", "Pitch", "Attack" and "OnGround"
// that the species controller turns into forces and poses. Eating and drinking also raise the
// vitals, and swimmers and fliers that eat, hunt or fight are nudged toward the target.
//
// Terms: a is `actionDist`; the bearing is the yaw of `angTGT`; facing means the heading error
// `delta` is small; touching means `objTGT` is the object in contact, `objCOL`.
#include <array>

#include "creature/creature.h"
#include "creature/creature_params.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/log/log.h"
#include "platform/math/mathf.h"

namespace vel {

namespace {

// Food and water gained per step of eating and drinking.
constexpr float kEatFood = 0.05f;
constexpr float kEatWater = 0.1f;  // while thirsty, on top of the food
constexpr float kThirsty = 25;
constexpr float kDrinkWater = 0.025f;

float Clamp100(float v) { return Mathf::Clamp(v, 0.0f, 100.0f); }

// The creature's animator; without one the animators write nothing (reported once).
Animator* Params(Creature& c) {
  Animator* a = c.anm.get();
  if (!a)
    Debug::LogWarningOnce(&c, "behavior-animator",
                          Format("[Creature] {0}: no animator; the autonomous behaviour sets no animation parameters",
                                 c.gameObject().name()));
  return a;
}

void SetMove(Creature& c, int v) {
  if (Animator* a = Params(c)) a->SetInteger(CreatureParam::Move, v);
}
void SetIdle(Creature& c, int v) {
  if (Animator* a = Params(c)) a->SetInteger(CreatureParam::Idle, v);
}
void SetTurn(Creature& c, float v) {
  if (Animator* a = Params(c)) a->SetFloat(CreatureParam::Turn, v);
}
void SetPitch(Creature& c, float v) {
  if (Animator* a = Params(c)) a->SetFloat(CreatureParam::Pitch, v);
}
void SetAttack(Creature& c, bool v) {
  if (Animator* a = Params(c)) a->SetBool(CreatureParam::Attack, v);
}
// A creature that cannot attack keeps whatever "Attack" holds.
void ClearAttack(Creature& c) {
  if (c.canAttack) SetAttack(c, false);
}

// "Idle" 1 for a short flourish, one chance in m.
void Flourish(Creature& c, int m) { SetIdle(c, c.engine().random().Range(0, m) == 0 ? 1 : 0); }

// The wanted heading's yaw, in [0, 360).
float Bearing(const Creature& c) { return Mathf::Repeat(c.angTGT.eulerAngles().y, 360.0f); }

// +1 for a target straight below the centre of mass, 0 level, -1 straight above.
float TargetPitch(const Creature& c) {
  const Vector3 fromTarget = c.CentreOfMass() - c.posTGT;
  const float theta = fromTarget.magnitude() < 1e-5f ? 0.0f : Vector3::Angle(Vector3::up, fromTarget);
  return (90 - theta) / 90;
}

bool Touching(const Creature& c) { return c.objTGT && c.objTGT == c.objCOL; }

// The head node that nudges steer by: the first child of `Head` (depth 1) or its first child
// (depth 2). A template without it skips the nudge, reported once.
Transform* HeadNode(Creature& c, int depth) {
  Transform* node = c.Head.get();
  for (int i = 0; i < depth && node; ++i) node = node->childCount() > 0 ? node->GetChild(0) : nullptr;
  if (!node)
    Debug::LogWarningOnce(&c, depth == 1 ? "nudge-head" : "nudge-snout",
                          Format("[Creature] {0}: no head node {1} deep under the head bone; nudges toward the "
                                 "target are skipped",
                                 c.gameObject().name(), depth));
  return node;
}

// Moves the body directly (a teleport of the root, not a force) so that `node` comes a
// fraction k of the way to target + offset.
void Nudge(Creature& c, float k, const Vector3& target, const Transform* node, const Vector3& offset) {
  if (!node) return;
  Transform& root = c.transform();
  root.SetPosition(root.position() + (target - node->position() + offset) * k);
}

// Where the opponent is: its centre of mass, else the target object, else the target point.
Vector3 OpponentPoint(const Creature& c, const Creature* other) {
  if (other) return other->CentreOfMass();
  if (const GameObject* o = c.objTGT.get()) return o->transform().position();
  return c.posTGT;
}

// "Move" of a fighting flier by its pick: from the highest band down forward, back, turn left,
// turn right, when it faces the foe; below the last band, or not facing, it holds still.
int FlierFightMove(int r, bool facing, const std::array<int, 4>& bands) {
  constexpr std::array<int, 4> moves{1, -1, 10, -10};
  if (!facing) return 0;
  for (size_t i = 0; i < bands.size(); ++i)
    if (r >= bands[i]) return moves[i];
  return 0;
}

}  // namespace

// ---- Turning ----

void Creature::AnmTurn(Vect type) {
  const float bearing = Bearing(*this);
  switch (type) {
    case Vect::forward: SetTurn(*this, bearing + avoidAdd); break;
    case Vect::strafe: SetTurn(*this, delta > 0 ? bearing + 90 : bearing - 90); break;
    case Vect::backward: SetTurn(*this, delta > 0 ? bearing + 180 : bearing - 180); break;
    case Vect::zero: {
      // Behind, or too close to turn: step back; far off to one side: turn on the spot.
      const float a = actionDist;
      if (delta > 135 || delta < -135 || (canSwim && distTGT < 0.9f * a) || (canWalk && distTGT < 0.4f * a))
        SetMove(*this, -1);
      else if (delta > 45)
        SetMove(*this, 10);
      else if (delta < -45)
        SetMove(*this, -10);
      SetTurn(*this, bearing);
      break;
    }
  }
}

// ---- The simple members ----

void Creature::AnmStop() {
  ClearAttack(*this);
  SetMove(*this, 0);
  SetIdle(*this, 0);
}

void Creature::AnmRun(int rndMove) {
  ClearAttack(*this);
  if (canSwim) SetPitch(*this, TargetPitch(*this));
  if (canFly) SetPitch(*this, isOnGround ? -0.75f : TargetPitch(*this));
  SetIdle(*this, rndMove > 98 ? 1 : 0);
  SetMove(*this, 2);
  AnmTurn(Vect::forward);
}

void Creature::AnmWalk(int rndMove, int rndIdle, int idle1, int idle2, int idle3, int idle4) {
  ClearAttack(*this);
  if (canFly)
    SetPitch(*this, isOnGround ? 0.25f : TargetPitch(*this));
  else if (canSwim)
    SetPitch(*this, TargetPitch(*this));

  if (canFly) {
    if (rndMove >= 96) {
      AnmIdles(rndIdle, idle1, idle2, idle3, idle4);
    } else {
      SetIdle(*this, 0);
      SetMove(*this, 1);
    }
  } else if (rndMove >= 99) {
    AnmIdles(rndIdle, idle1, idle2, idle3, idle4);
  } else {
    SetMove(*this, 1);
    SetIdle(*this, rndMove >= 97 ? 1 : 0);
  }
  AnmTurn(Vect::forward);
}

void Creature::AnmSleep(int sleep) {
  ClearAttack(*this);
  SetMove(*this, 0);
  if (canFly && !isOnGround) {
    SetPitch(*this, 0.25f);
    return;
  }
  // The sit-idle state plays out before the sleep starts.
  if (!OnAnmIs("SitIdle")) SetIdle(*this, sleep);
}

void Creature::AnmDrink(int drink) {
  ClearAttack(*this);
  if (canFly && !isOnGround) {
    SetPitch(*this, 0.25f);
    return;
  }
  SetMove(*this, 0);
  SetIdle(*this, drink);
  water = Clamp100(water + kDrinkWater);
}

void Creature::AnmIdles(int rndIdle, int idle1, int idle2, int idle3, int idle4) {
  ClearAttack(*this);
  SetMove(*this, 0);
  switch (rndIdle) {
    case 0: SetIdle(*this, 0); break;
    case 1: SetIdle(*this, idle1); break;
    case 2: SetIdle(*this, idle2); break;
    case 3: SetIdle(*this, idle3); break;
    case 4: SetIdle(*this, idle4); break;
    default: break;
  }
}

void Creature::AnmEat(int rndMove, int eat, int rndIdle, int idle1, int idle2, int idle3, int idle4) {
  // 1. Stand.
  ClearAttack(*this);
  SetMove(*this, 0);

  // 2. A swimmer brings its snout to the food.
  if (canSwim) {
    Nudge(*this, 0.01f, posTGT, HeadNode(*this, 2), Vector3::zero);
    SetPitch(*this, TargetPitch(*this));
  }

  if (!canFly || isOnGround) {
    // 3. Facing the food: the vitals rise only while the eating animation is already on, so
    //    the first step of a meal gains nothing.
    if (-45 < delta && delta < 45) {
      const Animator* a = Params(*this);
      if (a && a->GetInteger(CreatureParam::Idle) == eat) {
        food = Clamp100(food + kEatFood);
        if (water < kThirsty) water += kEatWater;
      }
      if (rndMove >= 51)
        SetIdle(*this, eat);
      else if (rndMove <= 25)
        AnmIdles(rndIdle, idle1, idle2, idle3, idle4);
      else
        SetIdle(*this, 0);
    } else {
      SetIdle(*this, 0);
    }
  } else {
    // 4. A flier in the air only levels out toward the food.
    SetPitch(*this, 0.25f);
  }

  // 5. Turn on the spot, or step back, toward the food.
  AnmTurn(Vect::zero);
}

// ---- Fighting ----

void Creature::AnmBattle(int rndMove, int idle1, int idle2, int idle3, int idle4, Creature* other) {
  const int r = rndMove;
  const float a = actionDist;

  if (canFly) {
    // 1. Take off toward the foe.
    AnmTurn(Vect::forward);
    if (Animator* p = Params(*this)) p->SetBool(CreatureParam::OnGround, false);
    isOnGround = false;
    SetPitch(*this, TargetPitch(*this));
    const bool facing = -25 <= delta && delta <= 25;

    if (r >= 75) {
      // 2. Keeping its distance.
      if (distTGT >= 5 * a) {
        SetMove(*this, 2);
        Flourish(*this, 100);
        return;
      }
      ClearAttack(*this);
      Flourish(*this, 100);
      SetMove(*this, FlierFightMove(r, facing, {96, 91, 86, 81}));
      return;
    }

    // 3. An attack pass: drawn toward the foe, biting when near.
    Nudge(*this, 0.025f, OpponentPoint(*this, other), HeadNode(*this, 1), transform().up());
    SetAttack(*this, distTGT < 1.25f * a || Touching(*this));
    SetMove(*this, FlierFightMove(r, facing, {41, 31, 21, 11}));
    return;
  }

  if (canSwim && !(canWalk && !isInWater)) {
    // Swimmer in water.
    SetPitch(*this, TargetPitch(*this));
    if (-25 < delta && delta < 25) {
      AnmTurn(Vect::forward);
      if (distTGT < 2 * a) {
        SetMove(*this, r >= 50 ? 1 : 0);
        SetAttack(*this, true);
      } else {
        SetMove(*this, 2);
        SetAttack(*this, distTGT < 3 * a);
      }
    } else if (r <= 32) {
      AnmTurn(Vect::strafe);
      SetMove(*this, 1);
    } else if (r <= 65) {
      AnmTurn(Vect::forward);
      SetMove(*this, 2);
    } else {
      AnmTurn(Vect::zero);
    }
    return;
  }

  // On land.
  const bool close = distTGT < 2 * a;
  const bool bothHoldBack = other && r >= 75 && other->rndMove >= 75;
  if (close && ((other && !bothHoldBack) || (!other && r <= 74))) {
    // 1. Close combat: back off when too near, else step in and bite.
    SetIdle(*this, 0);
    if (distTGT < a) {
      SetMove(*this, -1);
      AnmTurn(Vect::forward);
      ClearAttack(*this);
    } else {
      SetMove(*this, (distTGT >= 1.25f * a ? 1 : 0) + (r >= 25 ? 1 : 0));
      AnmTurn(Vect::forward);
      SetAttack(*this, true);
    }
    return;
  }
  if (distTGT >= 5 * a) {
    // 2. Far off: close in.
    SetMove(*this, 2);
    ClearAttack(*this);
    AnmTurn(Vect::forward);
    Flourish(*this, 10);
    return;
  }
  // 3. Sizing each other up.
  ClearAttack(*this);
  if (r >= 51 && close) {
    SetMove(*this, -1);
    AnmTurn(Vect::forward);
    Flourish(*this, 10);
  } else if (r <= 49 && (!other || other->rndMove <= 49)) {
    SetMove(*this, 2);  // charge
    AnmTurn(Vect::forward);
    Flourish(*this, 10);
  } else if (r >= 75 || canSwim) {
    SetMove(*this, 0);  // a display
    AnmTurn(Vect::forward);
    AnmIdles(rndIdle, idle1, idle2, idle3, idle4);
  } else {
    SetMove(*this, 1);  // circling
    AnmTurn(Vect::strafe);
    Flourish(*this, 10);
  }
}

void Creature::AnmHunt(int rndMove, Creature* other) {
  const int r = rndMove;
  const float a = actionDist;
  // The hunter waits while the prey is not running, or while it does not face the prey.
  const bool hold = (other && other->MoveParameter() != 2) || delta < -25 || delta > 25;

  if (canFly) {
    // 1. Take off toward the prey.
    AnmTurn(Vect::forward);
    if (Animator* p = Params(*this)) p->SetBool(CreatureParam::OnGround, false);
    isOnGround = false;
    SetPitch(*this, TargetPitch(*this));

    // 2. Stay on the prey: its velocity, and a tenth of the way to it each step.
    if (other) {
      if (body && other->body)
        body->SetVelocity(other->body->velocity());
      else
        Debug::LogWarningOnce(this, "hunt-velocity",
                              Format("[Creature] {0}: no rigid body on the hunter or its prey; velocity not matched",
                                     gameObject().name()));
      Nudge(*this, 0.1f, other->CentreOfMass(), HeadNode(*this, 1), transform().up());
    } else {
      Nudge(*this, 0.025f, OpponentPoint(*this, nullptr), HeadNode(*this, 1), transform().up());
    }

    // 3. Strike, wheel, or pull back.
    if (r <= 24) {
      SetMove(*this, 1);
      SetAttack(*this, true);
      SetIdle(*this, 0);
    } else if (r <= 74) {
      SetMove(*this, -10);
      SetAttack(*this, true);
      SetIdle(*this, 0);
    } else {
      SetMove(*this, -1);
      ClearAttack(*this);
      SetIdle(*this, 1);
    }
    return;
  }

  if (!canSwim || (canWalk && !isInWater)) {
    // On land.
    if (Touching(*this)) {
      SetAttack(*this, true);
      AnmTurn(Vect::zero);
    } else if (distTGT < a) {
      SetMove(*this, 0);
      ClearAttack(*this);
      AnmTurn(Vect::zero);
    } else if (distTGT < 1.25f * a) {
      SetMove(*this, r >= 50 ? 2 : 1);
      SetAttack(*this, true);
      AnmTurn(Vect::forward);
    } else {
      SetMove(*this, hold ? 0 : 2);
      ClearAttack(*this);
      AnmTurn(Vect::forward);
    }
    return;
  }

  // Swimmer in water.
  Nudge(*this, 0.01f, OpponentPoint(*this, other), HeadNode(*this, 1), Vector3::zero);
  SetIdle(*this, 0);
  SetPitch(*this, TargetPitch(*this));
  if (distTGT < a) {
    SetMove(*this, 0);
    ClearAttack(*this);
    AnmTurn(Vect::zero);
  } else if (distTGT < 1.25f * a || Touching(*this)) {
    SetMove(*this, r >= 50 ? 2 : 1);
    SetAttack(*this, true);
    AnmTurn(Vect::forward);
  } else {
    SetMove(*this, hold ? 0 : 2);
    ClearAttack(*this);
    AnmTurn(Vect::forward);
  }
}

}  // namespace vel
