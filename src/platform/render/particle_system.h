#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/math/color.h"
#include "platform/math/random.h"
#include "platform/math/vector3.h"

namespace vel {

enum class ParticleSystemSimulationSpace { Local = 0, World = 1 };
enum class ParticleSystemStopBehavior { StopEmittingAndClear = 0, StopEmitting = 1 };
enum class ParticleSystemStopAction { None = 0, Disable = 1, Destroy = 2 };
enum class ParticleSystemShapeType { Sphere = 0, Cone = 4 };

struct Particle {
  Vector3 position;  // in the simulation space
  Vector3 velocity;
  float startLifetime = 0;
  float remainingLifetime = 0;
  float startSize = 1;
  Color startColor = Color::white;
  float age() const { return startLifetime - remainingLifetime; }
};

// A simple particle simulation: particles are emitted at the object (over time, in bursts or by
// `Emit`), move with their velocity under gravity scaled by `gravityModifier`, and die when
// their lifetime runs out. It is advanced once per frame by the render module, before culling.
class ParticleSystem : public Component {
public:
  struct MainModule {
    float duration = 5;
    bool loop = true;
    float startDelay = 0;
    float startLifetime = 5;
    float startSpeed = 5;
    float startSize = 1;
    Color startColor = Color::white;
    float gravityModifier = 0;
    ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
    int maxParticles = 1000;
    bool playOnAwake = true;
    float simulationSpeed = 1;
    ParticleSystemStopAction stopAction = ParticleSystemStopAction::None;
    template <class V>
    void Visit(V& v) {
      v("duration", duration);
      v("loop", loop);
      v("startDelay", startDelay);
      v("startLifetime", startLifetime);
      v("startSpeed", startSpeed);
      v("startSize", startSize);
      v("startColor", startColor);
      v("gravityModifier", gravityModifier);
      v("simulationSpace", simulationSpace);
      v("maxParticles", maxParticles);
      v("playOnAwake", playOnAwake);
      v("simulationSpeed", simulationSpeed);
      v("stopAction", stopAction);
    }
  };
  struct Burst {
    float time = 0;
    int count = 10;
    template <class V>
    void Visit(V& v) {
      v("time", time);
      v("count", count);
    }
  };
  struct EmissionModule {
    bool enabled = true;
    float rateOverTime = 10;
    std::vector<Burst> bursts;
    template <class V>
    void Visit(V& v) {
      v("enabled", enabled);
      v("rateOverTime", rateOverTime);
      v("bursts", bursts);
    }
  };
  struct ShapeModule {
    bool enabled = true;
    ParticleSystemShapeType shapeType = ParticleSystemShapeType::Cone;
    float angle = 25;  // cone half-angle, degrees, about the object's forward axis
    float radius = 1;  // emission from a disc (cone) or ball (sphere) of this radius
    template <class V>
    void Visit(V& v) {
      v("enabled", enabled);
      v("shapeType", shapeType);
      v("angle", angle);
      v("radius", radius);
    }
  };

  MainModule main;
  EmissionModule emission;
  ShapeModule shape;
  std::uint32_t randomSeed = 0;
  bool useAutoRandomSeed = true;

  // Starts (or resumes) playing. From the stopped state the cycle begins again.
  void Play();
  void Stop(ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
  void Pause();
  void Clear() { particles_.clear(); }
  // Emits `count` particles now (also while stopped), up to maxParticles.
  void Emit(int count);
  // Advances by `dt` seconds (the module does this each frame).
  void Simulate(float dt);

  bool isPlaying() const { return state_ == State::Playing; }
  bool isPaused() const { return state_ == State::Paused; }
  bool isStopped() const { return state_ == State::Stopped && particles_.empty(); }
  bool isEmitting() const { return state_ == State::Playing && emitting_; }
  // Playing, or still has live particles.
  bool IsAlive() const { return state_ == State::Playing || !particles_.empty(); }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  float time() const { return time_; }  // playback position within the cycle

  void Visit(FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

private:
  enum class State { Stopped, Playing, Paused };
  void EmitOne();
  void Finish();

  State state_ = State::Stopped;
  bool emitting_ = false;
  float time_ = 0;
  float delayLeft_ = 0;
  float emitCarry_ = 0;
  bool played_ = false;
  std::vector<Particle> particles_;
  Random random_;
};

}  // namespace vel
