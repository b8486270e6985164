// Behaviour execution of an autonomous creature: one physics step of the current goal. The
// geometry toward the target is refreshed, the rule of the behaviour named in `behavior`
// chooses the animation through one of the animators (or switches to a related behaviour, or
// declares the goal done), and the behaviour timer counts down. A cleared target makes AICore
// choose a new goal on the next step.
//
// Distances are multiples of the reach a = `actionDist` or of the body length b = `boxscale`.z.
// The target creature is the Creature on `objTGT`, when there is one; it counts as dead when
// its health is exactly 0.
#include <array>
#include <cmath>
#include <string_view>

#include "creature/creature.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/log/log.h"
#include "platform/math/mathf.h"

namespace vel {

namespace {

enum class Outcome { Continues, Done };
constexpr Outcome kContinues = Outcome::Continues;
constexpr Outcome kDone = Outcome::Done;

// Phases at the goal's place get a fresh timer.
constexpr float kActionSteps = 5000;
// Both sides of a herd contest.
constexpr float kContestSteps = 500;
// Beyond this a fight or a hunt's counter-attack is off.
constexpr float kFightRange = 50;
// A fleeing creature is safe this far from its attacker.
constexpr float kEscapeRange = 100;

// Into (-180, 180].
float WrapHeading(float x) {
  x = x - 360 * std::floor(x / 360);
  return x > 180 ? x - 360 : x;
}

// World yaw of the look from `from` toward `to`, in [0, 360).
float Bearing(const Vector3& from, const Vector3& to) {
  return Mathf::Repeat(Quaternion::LookRotation(to - from).eulerAngles().y, 360.0f);
}

// The species' "Idle" values handed down from AICore.
struct Idles {
  int idle1, idle2, idle3, idle4, eat, drink, sleep;
};

// The rules of one step, by behaviour name.
class BehaviorStep {
public:
  BehaviorStep(Creature& c, const Idles& idles, Creature* target)
      : c_(c), i_(idles), target_(target), a_(c.actionDist), b_(c.boxscale.z) {}

  Outcome Execute(std::string_view name) {
    using Rule = Outcome (BehaviorStep::*)();
    static constexpr std::array<std::pair<std::string_view, Rule>, 16> kRules{{
        {"ToWaypoint", &BehaviorStep::ToWaypoint},
        {"ToPath", &BehaviorStep::ToPath},
        {"ToTarget", &BehaviorStep::ToTargetOrFriend},
        {"ToFriend", &BehaviorStep::ToTargetOrFriend},
        {"ToHerd", &BehaviorStep::ToHerd},
        {"Repose", &BehaviorStep::Repose},
        {"ToRepose", &BehaviorStep::ToRepose},
        {"ToFood", &BehaviorStep::ToFood},
        {"Food", &BehaviorStep::Food},
        {"ToWater", &BehaviorStep::ToWater},
        {"Water", &BehaviorStep::Water},
        {"ToHunt", &BehaviorStep::ToHunt},
        {"Hunt", &BehaviorStep::Hunt},
        {"Battle", &BehaviorStep::Battle},
        {"Contest", &BehaviorStep::Contest},
        {"ToFlee", &BehaviorStep::ToFlee},
    }};
    for (const auto& [ruleName, rule] : kRules)
      if (ruleName == name) return (this->*rule)();
    // "Player", "Dead" and any other name.
    return Stop(kDone);
  }

private:
  // ---- The animators with the shared arguments ----
  Outcome Stop(Outcome o) {
    c_.AnmStop();
    return o;
  }
  Outcome Run() {
    c_.AnmRun(c_.rndMove);
    return kContinues;
  }
  Outcome Walk() {
    c_.AnmWalk(c_.rndMove, c_.rndIdle, i_.idle1, i_.idle2, i_.idle3, i_.idle4);
    return kContinues;
  }
  Outcome Eat() {
    c_.AnmEat(c_.rndMove, i_.eat, c_.rndIdle, i_.idle1, i_.idle2, i_.idle3, i_.idle4);
    return kContinues;
  }
  Outcome Drink() {
    c_.AnmDrink(i_.drink);
    return kContinues;
  }
  Outcome Sleep() {
    c_.AnmSleep(i_.sleep);
    return kContinues;
  }
  Outcome Hunting() {
    c_.AnmHunt(c_.rndMove, target_);
    return kContinues;
  }
  Outcome Fighting() {
    c_.AnmBattle(c_.rndMove, i_.idle1, i_.idle2, i_.idle3, i_.idle4, target_);
    return kContinues;
  }
  // Another behaviour takes over from the next step, the timer running on.
  Outcome Switch(const char* name) {
    c_.behavior = name;
    return kContinues;
  }
  Outcome Switch(const char* name, float steps) {
    c_.behavior = name;
    c_.behaviorCount = steps;
    return kContinues;
  }

  // ---- Shared tests ----
  bool WrongWater() const { return !c_.canSwim && c_.isInWater; }
  bool Stranded() const { return !c_.canWalk && c_.isOnGround && !c_.isOnWater; }
  bool TargetDead() const { return target_ && target_->health == 0; }
  // Only carcasses are food, reachable in the creature's medium.
  bool FoodGoalOver() const {
    return c_.food == 100 || (!c_.herbivorous && !c_.objTGT) || (target_ && target_->health != 0) || WrongWater() ||
           (!c_.canWalk && !c_.isInWater);
  }

  // ---- The rules ----
  Outcome ToWaypoint() {
    if (c_.nextPath < 0 || c_.nextPath >= static_cast<int>(c_.pathEditor.size())) {
      Debug::LogWarningOnce(&c_, "waypoint-index",
                            Format("[Creature] {0}: waypoint {1} is not on its path of {2}; the waypoint goal ends",
                                   c_.gameObject().name(), c_.nextPath, c_.pathEditor.size()));
      return Stop(kDone);
    }
    const Creature::PathEditor& e = c_.pathEditor[static_cast<size_t>(c_.nextPath)];
    // 1. On the way.
    if (c_.distTGT > 3 * a_) return e.pathType == Creature::PathType::Run ? Run() : Walk();
    // 2. Arrived: the waypoint's action until that vital is full.
    if (e.targetAction == Creature::TargetAction::Sleep && c_.stamina != 100) return Sleep();
    if (e.targetAction == Creature::TargetAction::Eat && c_.food != 100) return Eat();
    if (e.targetAction == Creature::TargetAction::Drink && c_.water != 100) return Drink();
    // 3. On to the next waypoint.
    c_.AnmStop();
    c_.nextPath += 1;
    return kDone;
  }

  Outcome ToPath() {
    if (c_.canFly) {
      if (c_.distTGT > 4 * b_) return Run();
      // A flier in the air keeps its parameters.
      if (c_.isOnGround) c_.AnmStop();
      return kDone;
    }
    if (c_.distTGT <= 2 * a_) return Stop(kDone);
    if (!c_.canSwim && !c_.isOnGround && (c_.isInWater || c_.isOnWater)) return Run();
    return Walk();
  }

  Outcome ToTargetOrFriend() {
    if (!c_.objTGT) return Stop(kDone);
    if (c_.distTGT > 4 * a_) return Run();
    if (c_.distTGT > 2 * a_) return c_.canFly ? Run() : Walk();
    return Stop(kDone);  // arrived
  }

  Outcome Repose() { return c_.stamina != 100 ? Sleep() : Stop(kDone); }

  Outcome ToRepose() {
    if (c_.stamina == 100) return Stop(kDone);
    if (c_.canFly && c_.distTGT > 5 * b_) return Run();
    if (c_.distTGT > b_) return Walk();
    c_.AnmStop();
    return Switch("Repose", kActionSteps);
  }

  Outcome ToFood() {
    if (FoodGoalOver()) return Stop(kDone);
    if (c_.canFly && c_.distTGT > 4 * a_) return Run();
    if (c_.distTGT > (c_.herbivorous ? a_ : 1.25f * a_)) return Walk();
    c_.AnmStop();
    return Switch("Food", kActionSteps);
  }

  Outcome Food() {
    if (FoodGoalOver()) return Stop(kDone);
    if (c_.herbivorous) return c_.distTGT < a_ ? Eat() : Switch("ToFood");
    // A carnivore keeps eating while it touches the carcass.
    const bool touching = c_.objTGT && c_.objTGT == c_.objCOL;
    return c_.distTGT < 1.25f * a_ || touching ? Eat() : Switch("ToFood");
  }

  Outcome ToWater() {
    if (c_.isInWater || c_.water == 100) return Stop(kDone);
    if (c_.canFly && c_.distTGT > a_) return Walk();
    if (c_.isOnWater && c_.isOnGround) {
      // Standing in shallow water: drink, or for a swimmer wander off.
      c_.AnmStop();
      if (c_.canSwim) {
        c_.behavior = "ToPath";
        c_.FindPath(false);
        return kContinues;
      }
      return Switch("Water", kActionSteps);
    }
    return Walk();
  }

  Outcome Water() {
    if (c_.isInWater || c_.water == 100) return Stop(kDone);
    if (c_.isOnWater && c_.isOnGround && !c_.canSwim) return Drink();
    return Switch("ToWater");
  }

  // "ToHunt" runs in until 1.5a, "Hunt" attacks within it; `self` is the rule's own name,
  // which a prey that hunts back carries too.
  Outcome Chase(const char* self, bool attacking) {
    if (!c_.objTGT) return Stop(kDone);
    if (TargetDead()) {
      c_.AnmStop();
      return Switch("ToFood");
    }
    if (target_ && c_.distTGT < kFightRange && (target_->behavior == self || target_->behavior == "Battle")) {
      c_.AnmStop();
      return Switch("Battle");
    }
    if (WrongWater() || Stranded()) return Stop(kDone);
    if (!attacking) return c_.distTGT > 1.5f * a_ ? Run() : Switch("Hunt");
    return c_.distTGT < 1.5f * a_ ? Hunting() : Switch("ToHunt");
  }
  Outcome ToHunt() { return Chase("ToHunt", false); }
  Outcome Hunt() { return Chase("Hunt", true); }

  Outcome Battle() {
    if (!c_.objTGT || c_.distTGT > kFightRange || WrongWater() || Stranded()) return Stop(kDone);
    // A fleeing foe: a meat eater chases it, a plant eater lets it go.
    if (target_ && target_->behavior == "ToFlee") {
      c_.AnmStop();
      return c_.herbivorous ? kDone : Switch("ToHunt");
    }
    if (TargetDead()) {
      c_.AnmStop();
      return c_.herbivorous ? kDone : Switch("ToFood");
    }
    return Fighting();
  }

  Outcome Contest() {
    if (!c_.objTGT || c_.distTGT > kFightRange || c_.isInWater) return Stop(kDone);
    return Fighting();
  }

  Outcome ToHerd() {
    Creature* m = target_;
    if (!c_.objTGT) return Stop(kDone);
    if (m && m->health == 0) return Stop(kDone);
    if (m && m->isInWater && !c_.canSwim && !c_.canWalk) return Stop(kDone);
    if (m && !m->isInWater && c_.canSwim && !c_.canWalk) return Stop(kDone);
    if (c_.canFly && c_.distTGT > 10 * a_) return Run();
    if (c_.distTGT > 3 * a_) return Walk();
    // Near the mate.
    if (!m) return Stop(kDone);
    if (m->behavior == "Contest") {
      // Out of the way of a contest, along the mate's heading.
      Run();
      c_.behavior = "ToFlee";
      c_.FindPath(true);
      return kContinues;
    }
    if (c_.canWalk && c_.canAttack && !c_.canTailAttack && c_.rndMove <= 10 && m->behavior == "ToHerd") {
      // A contest starts; the mate takes it up in its own next step.
      m->objTGT = &c_.gameObject();
      m->behavior = "Contest";
      m->behaviorCount = kContestSteps;
      c_.AnmStop();
      return Switch("Contest", kContestSteps);
    }
    return Stop(kDone);  // arrived at the herd
  }

  Outcome ToFlee() {
    const GameObject* attacker = c_.objTGT.get();
    if (!attacker) return Stop(kDone);
    if (Vector3::Distance(c_.transform().position(), attacker->transform().position()) < kEscapeRange) {
      Run();
      // The flight point is nearly reached: the next one.
      if (c_.distTGT < 4 * a_) c_.FindPath(true);
      return kContinues;
    }
    return Stop(kDone);  // escaped
  }

  Creature& c_;
  const Idles& i_;
  Creature* target_;
  const float a_, b_;
};

}  // namespace

void Creature::ExecuteBehavior(int idle1, int idle2, int idle3, int idle4, int eat, int drink, int sleep) {
  // 1. Nothing to do without a target; the timer waits too.
  if (!HasTarget()) return;

  // 2. Fresh picks of gait and idle variety once per vitals cycle.
  if (loop == 0) {
    Random& random = engine().random();
    rndMove = random.Range(0, 100);
    int n = 0;
    for (int idle : {idle1, idle2, idle3, idle4})
      if (idle > 0) ++n;
    if (n > 0) rndIdle = random.Range(0, n + 1);
  }

  const Vector3 root = transform().position();
  const float yaw = RootYaw();

  // 3. The side of the body in contact, unless the contact lies behind.
  if (objCOL) {
    avoidDelta = WrapHeading(yaw - Bearing(root, posCOL));
    if (std::fabs(avoidDelta) > 90) avoidDelta = 0;
  }

  // 4. A creature target is followed; while fleeing `posTGT` is the flight point instead.
  Creature* target = ComponentOf(objTGT.get(), targetCreature_);
  if (target && behavior != "ToFlee") posTGT = target->CentreOfMass();

  // 5. Geometry toward the target.
  distTGT = Vector3::Distance(root, posTGT);
  angTGT = Quaternion::LookRotation(posTGT - root);
  delta = WrapHeading(yaw - Mathf::Repeat(angTGT.eulerAngles().y, 360.0f));
  actionDist = Vector3::Distance(root, headPos);

  // 6. The rule of the behaviour.
  const Idles idles{idle1, idle2, idle3, idle4, eat, drink, sleep};
  const Outcome outcome = BehaviorStep(*this, idles, target).Execute(behavior);

  // 7. Timer and end. A goal started with timer N runs at most N + 1 steps.
  if (behaviorCount > 0) {
    behaviorCount -= 1;
    if (outcome == kDone) ClearTarget();
  } else {
    ClearTarget();
  }
}

}  // namespace vel
