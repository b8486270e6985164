// Bone posing, last in every physics step: the bends that the species' bone pass puts on spine,
// neck, head and tail (spineX, spineY, headX, headY with pitch, roll and crouch), the easing of
// the leg values the rigs measured, the hit countdown, the avoidance angle, the look target and
// the movement scale. No bone is touched here.
#include <cmath>
#include <string_view>

#include "creature/creature.h"
#include "creature/creature_params.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/log/log.h"
#include "platform/physics/rigidbody.h"

namespace vel {

namespace {

// Into (-180, 180].
float Wrap(float a) {
  float r = Mathf::Clamp(a - 360.0f * std::floor(a / 360.0f), 0.0f, 360.0f);
  return r > 180 ? r - 360 : r;
}

float EaseAngle(float x, float target, float k) { return x + Wrap(target - x) * Mathf::Clamp01(k); }
float Ease(float x, float target, float k) { return x + (target - x) * k; }

// Toward the target by at most m degrees; within reach it lands on the target itself.
float StepToward(float x, float target, float m) {
  const float d = Wrap(target - x);
  if (-m < d && d < m) return target;
  if (std::fabs(d) <= m) return x + d;
  return d >= 0 ? x + m : x - m;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool IsZero(const Vector3& v) { return v.sqrMagnitude() < 9.9999994e-11f; }

// One foot slot's applied values and the raw values they ease toward.
struct LegEase {
  float& x1;
  float& x2;
  float& x3;
  float& add;
  float alt, b, c;
  float limit;
};

void EaseLeg(const LegEase& s, bool reset, float k) {
  if (reset) {
    s.x1 = Ease(s.x1, 0, k);
    s.x2 = Ease(s.x2, 0, k);
    s.x3 = Ease(s.x3, 0, k);
    s.add = Ease(s.add, 0, k);
    return;
  }
  const float alt = std::isfinite(s.alt) ? s.alt : 0.0f;
  s.x1 = Ease(s.x1, -Mathf::Clamp(alt, 0.0f, s.limit), k);
  s.x2 = Ease(s.x2, s.b, k);
  s.x3 = Ease(s.x3, s.c, k);
}

}  // namespace

void Creature::RotateBone(IkType ikType, float maxX, float maxY, bool CanMoveHead, float t) {
  // 1. A paused creature keeps every value.
  if (animSpeed == 0) return;

  const Vector3 rootEuler = transform().eulerAngles();
  const float yaw = rootEuler.y;
  const float rootPitch = rootEuler.x;
  if (!anm)
    Debug::LogWarningOnce(
        this, "bones-animator",
        Format("[Creature] {0}: no animator; bends follow the body's own heading", gameObject().name()));
  const float turn = anm ? anm->GetFloat(CreatureParam::Turn) : yaw;
  const int move = MoveParameter();
  const float pitchInput = anm ? anm->GetFloat(CreatureParam::Pitch) : 0.0f;
  const float playback = anm ? anm->speed : animSpeed;
  const float b = Mathf::Clamp(t / 10, 0.0f, 1.0f);

  // 2. Movement scale: full along the heading, nothing at 135 degrees off, backward beyond.
  if (!onAttack && !onJump) speed = size * playback * (1 - std::fabs(Wrap(turn - yaw)) / 135);

  // 3. Leg values.
  if (ikType != IkType::None && useIK) {
    auto four = [&](bool reset, float k, float frontLimit, float backLimit) {
      EaseLeg({FR1, FR2, FR3, FR_Add, alt1, b1, c1, frontLimit}, reset, k);
      EaseLeg({FL1, FL2, FL3, FL_Add, alt2, b2, c2, frontLimit}, reset, k);
      EaseLeg({BR1, BR2, BR3, BR_Add, alt3, b3, c3, backLimit}, reset, k);
      EaseLeg({BL1, BL2, BL3, BL_Add, alt4, b4, c4, backLimit}, reset, k);
    };
    // Bipeds keep their two feet in the first two raw slots.
    auto two = [&](bool reset, float limit) {
      EaseLeg({BR1, BR2, BR3, BR_Add, alt1, b1, c1, limit}, reset, 0.25f);
      EaseLeg({BL1, BL2, BL3, BL_Add, alt2, b2, c2, limit}, reset, 0.25f);
    };
    switch (ikType) {
      case IkType::Convex: four(isConstrained || isDead || !isOnGround || isInWater, 0.1f, 55, 55); break;
      case IkType::Quad: four(isConstrained || isDead || !isOnGround, 0.1f, 50, 50); break;
      case IkType::Flying: four(isConstrained || isDead || !isOnGround || isOnLevitation, 0.25f, 100, 60); break;
      case IkType::SmBiped: two(isConstrained || isDead || !isOnGround, 60); break;
      case IkType::LgBiped: two(isDead || !isOnGround, 55); break;
      case IkType::None: break;
    }
  }

  // 4. Hit reaction: a walker ducks while the immunity counts down (to exactly 0, whatever
  //    value it was given).
  if (lastHit != 0) {
    if (!isDead && canWalk) crouch = crouch_Max * size * 0.5f;
    lastHit = lastHit > 1 ? lastHit - 1 : 0;
  }

  // 5. Reset pose.
  if (onReset) {
    pitch = Ease(pitch, 0, b);
    roll = Ease(roll, 0, b);
    crouch = Ease(crouch, 0, b);
    spineX = EaseAngle(spineX, 0, b);
    spineY = EaseAngle(spineY, 0, b);
    headX = EaseAngle(headX, 0, b);
    headY = EaseAngle(headY, 0, b);
    return;
  }

  // 6. Obstacle avoidance: swing out to one side, give up past 90 degrees, come back.
  float avoidTarget = 0;
  if (avoidDelta != 0) {
    if (std::fabs(avoidAdd) > 90) avoidDelta = 0;
    avoidTarget = avoidDelta > 0 ? 135.0f : -135.0f;
  }
  avoidAdd = StepToward(avoidAdd, avoidTarget, t);

  // 7. Where the head looks.
  GameObject* target = objTGT.get();
  if (target && (EndsWith(behavior, "Hunt") || behavior == "Battle" || EndsWith(behavior, "Contest")))
    lookTGT = target->transform().position();
  else if (target && herbivorous && behavior == "Food")
    lookTGT = posTGT;
  else if (loop == 0)
    lookTGT = Vector3::zero;

  if (CanMoveHead) {
    // 8a-d. The spine follows the heading error; the rest settles.
    if (onTailAttack || move == 0)
      spineX = StepToward(spineX, 0, t / 10);
    else
      spineX = StepToward(spineX, Wrap(yaw - turn) / 360 * maxX, t);
    spineY = EaseAngle(spineY, 0, b);
    if (!isOnGround || (!canFly && !canSwim && move != 2)) roll = Ease(roll, 0, Mathf::Clamp01(ang_T));
    crouch = Ease(crouch, 0, b);
    if (onHeadMove) return;

    // 8f. Aim the head at a look target beyond the body's own half-length.
    if (!IsZero(lookTGT) && Vector3::Distance(lookTGT, transform().position()) > boxscale.z) {
      Vector3 aim = lookTGT;
      if (target && target->CompareTag("Creature"))
        if (const Rigidbody* other = ComponentOf(target, targetBody_)) aim = other->worldCenterOfMass();
      const Vector3 look = Quaternion::LookRotation(aim - headPos).eulerAngles();
      // yaw_Max 180 or pitch_Max 90 would give an infinite gain: that axis holds still.
      const float yawRoom = 180 - yaw_Max, pitchRoom = 90 - pitch_Max;
      if (!(yawRoom > 0) || !(pitchRoom > 0))
        Debug::LogWarningOnce(
            this, "head-limits",
            Format("[Creature] {0}: yaw_Max {1} / pitch_Max {2} leave the head no room; that axis holds",
                   gameObject().name(), yaw_Max, pitch_Max));
      const float yawTarget = yawRoom > 0 ? yaw_Max * Wrap(yaw - look.y) / yawRoom : 0.0f;
      const float pitchTarget = pitchRoom > 0 ? pitch_Max * Wrap(rootPitch - look.x) / pitchRoom : 0.0f;
      headX = StepToward(headX, yawTarget, t);
      headY = StepToward(headY, pitchTarget, t);
      return;
    }

    // 8g. Idle look-around once the body faces its heading (compared round the circle, so a
    //     heading of -160 matches a yaw of 200).
    float gx = spineX, gy = 0;
    if (Wrap(Mathf::Round(turn) - Mathf::Round(yaw)) == 0) {
      if (loop == 0 && Mathf::Round(headX * 100) / 100 == static_cast<float>(rndX) &&
          Mathf::Round(headY * 100) / 100 == static_cast<float>(rndY)) {
        // Offsets from -n to n - 1; a limit below 2 degrees leaves no room and gives 0.
        const int nx = Mathf::TruncToInt(yaw_Max) / 2;
        const int ny = Mathf::TruncToInt(pitch_Max) / 2;
        rndX = nx > 0 ? engine().random().Range(-nx, nx) : 0;
        rndY = ny > 0 ? engine().random().Range(-ny, ny) : 0;
      }
      gx = static_cast<float>(rndX);
      gy = static_cast<float>(rndY);
    }
    headX = EaseAngle(headX, gx, b);
    headY = EaseAngle(headY, gy, b);
    return;
  }

  // 9. The head follows the spine.
  spineX = EaseAngle(spineX, Wrap(yaw - turn) / 360 * maxX, ang_T);
  if (isOnGround && !isInWater) {
    pitch = Ease(pitch, 0, b);
    spineY = EaseAngle(spineY, 0, b);
    roll = EaseAngle(roll, 0, b);
  } else if (canFly) {
    if (move == 2) spineY = EaseAngle(spineY, Wrap(pitch - 90 * pitchInput) / 180 * maxY, ang_T);
    roll = EaseAngle(roll, -spineX, b);
  } else {
    spineY = EaseAngle(spineY, Wrap(pitch - 90 * pitchInput) / 180 * maxY, ang_T);
    roll = EaseAngle(roll, -spineX, b);
  }
  headX = EaseAngle(headX, spineX, Mathf::Clamp01(t));
  headY = EaseAngle(headY, spineY, Mathf::Clamp01(t));
}

}  // namespace vel
