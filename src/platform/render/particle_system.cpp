/*
 * Emits, moves and retires particles, one Simulate call at a time. Play starts a cycle and
 * Simulate carries it on: it ages and moves the existing particles, drops the expired ones, then
 * emits for the time that has passed. Stop ends emission but lets the particles already out live
 * on unless told to clear them, while Simulate does nothing during a pause. time_, delayLeft_ and
 * emitCarry_ hold the place in the cycle between calls.
 */
#include "platform/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/render/render_module.h"

namespace vel {

namespace {
constexpr float kGravity = -9.81f;
}

void ParticleSystem::Awake() {
  std::uint32_t seed = randomSeed;
  if (useAutoRandomSeed) {
    // Seeds come from the module, in creation order, so runs repeat without drawing on the
    // game's own random sequence.
    auto* m = engine().GetModule<RenderModule>();
    seed = m ? m->NextParticleSeed() : 1u;
  }
  random_.Seed(seed);
}

void ParticleSystem::OnEnable() {
  if (auto* m = engine().GetModule<RenderModule>()) m->Add(*this);
  if (main.playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
  if (auto* m = engine().GetModule<RenderModule>()) m->Remove(*this);
}

void ParticleSystem::Play() {
  if (state_ == State::Paused) {
    state_ = State::Playing;
    return;
  }
  // An unfinished cycle goes on from where it was, also when OnEnable calls this after a disable
  // that left state_ at Playing.
  if (state_ == State::Playing) return;
  state_ = State::Playing;
  emitting_ = true;
  time_ = 0;
  delayLeft_ = Mathf::Max(0.0f, main.startDelay);
  emitCarry_ = 0;
}

void ParticleSystem::Stop(ParticleSystemStopBehavior behavior) {
  state_ = State::Stopped;
  emitting_ = false;
  if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) particles_.clear();
}

void ParticleSystem::Pause() {
  if (state_ == State::Playing) state_ = State::Paused;
}

void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count && particleCount() < main.maxParticles; ++i) EmitOne();
}

void ParticleSystem::EmitOne() {
  Vector3 pos, dir = Vector3::forward;
  if (shape.enabled && shape.shapeType == ParticleSystemShapeType::Sphere) {
    pos = random_.insideUnitSphere() * shape.radius;
    dir = pos.sqrMagnitude() > 1e-10f ? pos.normalized() : random_.onUnitSphere();
  } else if (shape.enabled) {
    // Cone about +z: from a point of the base disc, tilted outward in proportion to its
    // distance from the centre.
    const Vector2 u = random_.insideUnitCircle();
    // The clamp stays clear of 90 degrees, where tan grows without limit. At 25 degrees spread is
    // about 0.466, so a particle from the rim leaves at 25 degrees and one from halfway out at
    // about 13.
    const float spread = std::tan(Mathf::Clamp(shape.angle, 0.0f, 89.0f) * Mathf::Deg2Rad);
    pos = Vector3(u.x, u.y, 0) * shape.radius;
    dir = Vector3(u.x * spread, u.y * spread, 1).normalized();
  }
  Particle p;
  p.startLifetime = p.remainingLifetime = Mathf::Max(0.0f, main.startLifetime);
  p.startSize = main.startSize;
  p.startColor = main.startColor;
  if (main.simulationSpace == ParticleSystemSimulationSpace::World) {
    p.position = transform().TransformPoint(pos);
    p.velocity = transform().TransformDirection(dir) * main.startSpeed;
  } else {
    p.position = pos;
    p.velocity = dir * main.startSpeed;
  }
  if (p.remainingLifetime > 0) particles_.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
  if (state_ == State::Paused) return;
  dt *= main.simulationSpeed;
  // The negated test turns away NaN as well as zero and negative steps.
  if (!(dt > 0)) return;

  Vector3 g(0, kGravity * main.gravityModifier, 0);
  if (main.simulationSpace == ParticleSystemSimulationSpace::Local) g = transform().InverseTransformDirection(g);
  for (Particle& p : particles_) {
    p.remainingLifetime -= dt;
    p.velocity += g * dt;
    p.position += p.velocity * dt;
  }
  // Done before emission, so expired particles free their places under maxParticles.
  particles_.erase(
      std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.remainingLifetime <= 0; }),
      particles_.end());

  if (state_ == State::Playing && emitting_) {
    float t = dt;
    if (delayLeft_ > 0) {
      const float used = Mathf::Min(delayLeft_, t);
      delayLeft_ -= used;
      t -= used;
    }
    const float duration = main.duration > 0 ? main.duration : 0;
    while (t > 0 && emitting_) {
      // One stretch of the cycle at a time: bursts fire when the playback time passes them.
      const float room = duration > 0 ? duration - time_ : t;
      // In a looping system with duration 5, time_ 4.5 and t 1, the first pass covers 4.5..5 and
      // the second 0..0.5 of the next cycle. The interval excludes its end, so a burst at 0 fires
      // once per cycle, at the start.
      const float step = Mathf::Min(t, room);
      const float from = time_, to = time_ + step;
      if (emission.enabled) {
        for (const Burst& b : emission.bursts)
          if (b.time >= from && b.time < to) Emit(b.count);
        // The fraction is carried over: at rate 10 and steps of 0.25 s, the first gives 2.5, emits
        // 2 and keeps 0.5, and the next reaches 3.0 and emits 3.
        emitCarry_ += Mathf::Max(0.0f, emission.rateOverTime) * step;
        const int n = static_cast<int>(emitCarry_);
        emitCarry_ -= static_cast<float>(n);
        Emit(n);
      }
      time_ = to;
      t -= step;
      if (duration <= 0 || time_ >= duration) {
        if (main.loop && duration > 0) {
          time_ = 0;
        } else {
          time_ = duration;
          emitting_ = false;
        }
      }
      if (step <= 0 && !(duration <= 0)) break;  // guards against a stalled cycle
    }
  }
  // Has to stay last, because Finish may disable or destroy the object.
  if (state_ == State::Playing && !emitting_ && particles_.empty()) Finish();
}

void ParticleSystem::Finish() {
  state_ = State::Stopped;
  switch (main.stopAction) {
    case ParticleSystemStopAction::None: break;
    case ParticleSystemStopAction::Disable: gameObject().SetActive(false); break;
    case ParticleSystemStopAction::Destroy: engine().Destroy(&gameObject()); break;
  }
}

void ParticleSystem::Visit(FieldVisitor& v) {
  v("main", main);
  v("emission", emission);
  v("shape", shape);
  v("randomSeed", randomSeed);
  v("useAutoRandomSeed", useAutoRandomSeed);
}

}  // namespace vel
