// The flying medium: a living flier in the air gets no gravity from its controller and is moved
// only by the pushes of its air states; in water it paddles forward; on the ground it levels out
// and is held. One flier flies only while its stamina is above its gate; two play a wind loop.
#include <cmath>

#include "creature/creature_params.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/terrain.h"
#include "species/species_controller.h"

namespace vel {

namespace {

void SetDrag(Rigidbody* body, float drag, float angular) {
  if (!body) return;
  body->drag = drag;
  body->angularDrag = angular;
}

// 90 × "Pitch", limited to a climb of 67.5 degrees and a dive of 90.
float PitchTarget(float wanted) { return Mathf::Clamp(90 * wanted, -67.5f, 90.0f); }

}  // namespace

void SpeciesController::ReadFlightStep() {
  // Root's negative x axis leads the body; the bone pass tilts Root, so the push tilts with it.
  const Transform* root = boneAt(rootBone_);
  flightAxis_ = root ? -root->right() : Vector3::zero;
  const FlightConstants& f = table_->flight;
  ableToFly_ = !f.gated || stamina > f.gate;
  exhaustedAloft_ = !ableToFly_ && !isOnGround;
}

void SpeciesController::AirMedium() {
  const bool alive = health > 0;
  if (isInWater && alive) {
    SetDrag(body.get(), 1, 4);
    ApplyYPos();
    if (anm) anm->SetInteger(CreatureParam::Move, 1);
  } else if (isOnGround) {
    SetDrag(body.get(), 4, 4);
    pitch += (0 - pitch) * 0.1f;
    roll += (0 - roll) * 0.1f;
    ApplyYPos();
  } else if (alive) {
    SetDrag(body.get(), 1, 1);
  } else if (isInWater) {
    SetDrag(body.get(), 4, 4);
    ApplyYPos();
  } else {
    SetDrag(body.get(), 1, 1);
    ApplyGravity(1);
  }
  KeepAboveTerrain();
}

// A flier diving into the ground can pass through its surface within one step, and under it
// no ground is sensed, so nothing would ever lift it back: it is put back on the surface.
void SpeciesController::KeepAboveTerrain() {
  if (!t || !body) return;
  const Vector3 from = t->position(), to = from + t->size();
  Vector3 p = transform().position();
  if (p.x < from.x || p.x > to.x || p.z < from.z || p.z > to.z) return;
  const float ground = from.y + t->SampleHeight(p);
  // The surface hold itself lets a body sag a little below the ground.
  constexpr float kSag = 0.25f;
  if (!(p.y < ground - kSag)) return;
  p.y = ground;
  transform().SetPosition(p);
  Vector3 v = body->velocity();
  if (v.y < 0) v.y = 0;
  body->SetVelocity(v);
}

// Out of stamina in the air: no push, the input's move dropped, and down it goes.
void SpeciesController::Exhausted(float gravity) {
  if (anm) anm->SetInteger(CreatureParam::Move, 0);
  ApplyGravity(gravity);
}

void SpeciesController::AirPush(const StateRow& row) {
  const FlightConstants& f = table_->flight;
  const float ease = Mathf::Clamp01(ang_T);
  const float wanted = anm ? anm->GetFloat(CreatureParam::Pitch) : 0.0f;
  const Transform& self = transform();
  auto fly = [&](float k1, float k0) {
    roll += (-10 * spineX - roll) * ease;
    pitch += (PitchTarget(wanted) - pitch) * ease;
    Move(flightAxis_, std::fabs(wanted) * k1 + k0, false);
  };
  switch (row.push) {
    case Push::Run:
      // Aloft and able to fly, the gated flier flies instead of running.
      if (f.gated && ableToFly_ && !isOnGround) {
        fly(f.gatedK1, f.gatedK0);
        break;
      }
      Move(self.forward(), row.force, false);
      if (f.gated && exhaustedAloft_) {
        if (anm) anm->SetBool(CreatureParam::OnGround, false);
        Exhausted(2);
      }
      break;
    case Push::Lift:
      if (GateOpen())
        Move(Vector3::up, row.force, false);
      else if (anm)
        anm->SetInteger(CreatureParam::Move, 0);
      break;
    case Push::Flight:
      if (GateOpen()) {
        fly(f.k1, f.k0);
        break;
      }
      if (anm) anm->SetBool(CreatureParam::OnGround, false);
      Exhausted(2);
      // The alarm sounds on every step of a tenth of a second once every two seconds.
      if (!f.alarm.empty() && !source.empty() && source[0] && clip(f.alarm) &&
          std::fmod(engine().time().fixedTime, 2.0) < 0.1) {
        source[0]->pitch = engine().random().Range(0.8f, 1.0f);
        source[0]->PlayOneShot(clip(f.alarm), 0.5f);
      }
      break;
    case Push::Hover: {
      if (!GateOpen()) {
        Exhausted(1.5f);
        break;
      }
      pitch += (0 - pitch) * ease;
      roll += (0 - roll) * ease;
      if (f.hoverLift != 0) Move(Vector3::up, -f.hoverLift * wanted, false);
      if ((row.flags & RowFlag::GroundLift) && isOnGround) Move(Vector3::up, 50, false);
      const int move = anm ? anm->GetInteger(CreatureParam::Move) : 0;
      if (move >= 1 && move <= 3)
        Move(self.forward(), f.hoverMove, false);
      else if (move == -1)
        Move(-self.forward(), f.hoverMove, false);
      else if (move == -10)
        Move(self.right(), f.hoverMove, false);
      else if (move == 10)
        Move(-self.right(), f.hoverMove, false);
      break;
    }
    default: break;
  }
}

// The insect's air states all work alike: "Pitch" sinks or lifts it, "Move" pushes it along its
// body, backward or sideways, and a sideways move banks it.
void SpeciesController::InsectAirPush(const StateRow& row) {
  const float ease = Mathf::Clamp01(ang_T);
  const float wanted = anm ? anm->GetFloat(CreatureParam::Pitch) : 0.0f;
  const Transform& self = transform();
  const Transform* root = boneAt(rootBone_);
  const Vector3 along = root ? -root->up() : Vector3::zero;
  auto toward = [&](float p, float r) {
    pitch += (p - pitch) * ease;
    roll += (r - roll) * ease;
  };
  if ((row.flags & RowFlag::GroundLift) && isOnGround) Move(Vector3::up, 50, false);
  Move(Vector3::up, -50 * wanted, false);
  switch (anm ? anm->GetInteger(CreatureParam::Move) : 0) {
    case 1:
    case 2:
    case 3: {
      const int move = anm->GetInteger(CreatureParam::Move);
      Move(along, move == 1 ? 50.0f : 100.0f, false);
      toward(PitchTarget(wanted), -16 * spineX);
      break;
    }
    case -1:
      Move(-self.forward(), 75, false);
      toward(0, 0);
      break;
    case -10:
      Move(self.right(), 75, false);
      toward(0, 45);
      break;
    case 10:
      Move(-self.right(), 75, false);
      toward(0, -45);
      break;
    case 0: toward(0, 0); break;
    default: break;
  }
}

void SpeciesController::WindLoop() {
  const FlightConstants& f = table_->flight;
  if (!f.wind) return;
  const bool on = isOnLevitation && GateOpen();
  AudioSource* wind = source.size() > 2 ? source[2].get() : nullptr;
  AudioSource* body1 = source.size() > 1 ? source[1].get() : nullptr;
  if (!wind) {
    Debug::LogWarningOnce(this, "wind",
                          Format("[Species] {0}: no wind source; it flies silently", gameObject().name()));
    return;
  }
  if (on) {
    // The wind is the source's own looping voice, so it never stacks.
    if (!wind->isPlaying()) {
      wind->clip = clip("Wind");
      wind->loop = true;
      wind->Play();
    }
    const float speed = body ? body->velocity().magnitude() : 0.0f;
    // Louder and higher with speed, full at 40 m/s per unit of size; a creature of no size is
    // silent rather than divided by zero, and neither value goes beyond 1.
    const float v = size > 0 ? Mathf::Clamp01(speed / (size * 40)) : 0.0f;
    wind->volume = v;
    wind->pitch = Mathf::Clamp(v, 0.1f, 1.0f);
  } else if (wind->isPlaying()) {
    wind->Pause();
  }
  if (!f.rushingAir || !body1) return;
  const Asset<AudioClip>& rush = clip("Sniff2");
  const bool rushing = body1->loop && body1->clip.get() == rush.get();
  if (on && rush) {
    if (!body1->isPlaying() || !rushing) {
      body1->clip = rush;
      body1->loop = true;
      body1->volume = 0.3f;
      body1->pitch = 1;
      body1->Play();
    }
    const float speed = body ? body->velocity().magnitude() : 0.0f;
    const float volume = Mathf::Clamp(speed / 20, 0.2f, 1.0f) * 0.4f;
    body1->volume = volume;
    body1->pitch = volume + 0.8f;
  } else if (rushing && body1->isPlaying()) {
    body1->Stop();
    body1->loop = false;
  }
}

}  // namespace vel
