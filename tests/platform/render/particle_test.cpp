/*
 * These tests drive a particle system with fixed engine steps and check counts, lifetimes, motion
 * and play state. Each test gets a system with a zero emission rate from the fixture, sets what it
 * needs, and starts emission with Emit or Play. The numbers rely on new particles not ageing in
 * the step that emits them, so step lengths and their order matter.
 */
#include "platform/render/particle_system.h"
#include "render_fixture.h"

namespace vel {
namespace {

class Particles : public RenderTest {
protected:
  // A system that emits nothing by itself unless a test asks.
  ParticleSystem& Make(bool play = false) {
    GameObject& go = engine.CreateGameObject("Effect");
    // The object is inactive while the component is added, so playOnAwake and the rate are already
    // set when activation wakes the system. Adding it to an active object could start it with its
    // default settings.
    go.SetActive(false);
    ParticleSystem& p = go.AddComponent<ParticleSystem>();
    p.main.playOnAwake = play;
    p.emission.rateOverTime = 0;
    go.SetActive(true);
    return p;
  }
};

TEST_F(Particles, EmitCountsAndLifetimeExpiry) {
  ParticleSystem& p = Make();
  p.main.startLifetime = 1;
  p.main.maxParticles = 8;
  p.Emit(5);
  EXPECT_EQ(p.particleCount(), 5);
  p.Emit(5);
  EXPECT_EQ(p.particleCount(), 8);  // capped
  EXPECT_FALSE(p.isPlaying());      // Emit works while stopped
  engine.Step(0.25f);
  engine.Step(0.25f);
  EXPECT_EQ(p.particleCount(), 8);
  for (const Particle& q : p.particles()) EXPECT_NEAR(q.remainingLifetime, 0.5f, 1e-5f);
  p.Emit(2);  // younger ones outlive the first batch
  engine.Step(0.25f);
  // The first eight had 0.5 s left, and these two steps take 0.55 s.
  engine.Step(0.3f);
  EXPECT_EQ(p.particleCount(), 0);  // the first eight are gone; the cap kept the new two out
  p.Emit(2);
  engine.Step(0.3f);
  engine.Step(0.3f);
  EXPECT_EQ(p.particleCount(), 2);
  // After 0.6 s the pair has 0.4 s left; two more steps bring the total to 1.2 s, past the
  // lifetime of 1.
  engine.Step(0.3f);
  engine.Step(0.3f);
  EXPECT_EQ(p.particleCount(), 0);
}

TEST_F(Particles, MotionUnderGravityAndSpeed) {
  ParticleSystem& p = Make();
  p.main.startSpeed = 2;
  p.main.gravityModifier = 1;
  p.main.simulationSpace = ParticleSystemSimulationSpace::World;
  p.shape.enabled = false;  // straight along the object's forward axis
  p.transform().SetPosition({10, 0, 0});
  p.transform().SetRotation(Quaternion::Euler(0, 90, 0));  // forward is +x
  p.Emit(1);
  engine.Step(0.25f);
  engine.Step(0.25f);
  ASSERT_EQ(p.particleCount(), 1);
  const Particle& q = p.particles()[0];
  EXPECT_NEAR(q.velocity.x, 2, 1e-4f);
  EXPECT_NEAR(q.velocity.y, -9.81f * 0.5f, 1e-4f);
  EXPECT_NEAR(q.position.x, 11, 1e-4f);
  // After 0.5 s the exact fall is 9.81 * 0.25 / 2, about 1.23. The loose bound also allows for the
  // error of stepping in quarter seconds.
  EXPECT_LT(q.position.y, -1.0f);
}

TEST_F(Particles, RateBurstsAndCycles) {
  ParticleSystem& p = Make();
  p.main.duration = 1;
  // The long lifetime and high cap keep particles from dying or being refused, so the count equals
  // the number emitted.
  p.main.startLifetime = 100;
  p.main.maxParticles = 10000;
  p.emission.rateOverTime = 10;
  p.emission.bursts = {{0, 5}, {0.5f, 3}};
  p.Play();
  for (int i = 0; i < 4; ++i) engine.Step(0.25f);
  EXPECT_EQ(p.particleCount(), 10 + 5 + 3);  // one second: the rate plus both bursts once
  for (int i = 0; i < 4; ++i) engine.Step(0.25f);
  EXPECT_EQ(p.particleCount(), 2 * 18);  // looping: the second cycle fires the bursts again
  EXPECT_TRUE(p.isPlaying());
  EXPECT_TRUE(p.isEmitting());
}

TEST_F(Particles, NonLoopingSystemFinishesWhenItsParticlesDie) {
  ParticleSystem& p = Make();
  p.main.duration = 0.5f;
  p.main.loop = false;
  p.main.startLifetime = 0.5f;
  p.main.stopAction = ParticleSystemStopAction::Destroy;
  p.emission.bursts = {{0, 4}};
  Ref<GameObject> owner(&p.gameObject());
  p.Play();
  engine.Step(0.25f);
  EXPECT_EQ(p.particleCount(), 4);
  engine.Step(0.25f);
  // The four particles appear in the first step with their full 0.5 s. The next two steps take
  // 0.45 s, so they are still alive although the 0.5 s duration is over; the last step takes them
  // to 0.65 s.
  engine.Step(0.2f);
  EXPECT_FALSE(p.isEmitting());
  EXPECT_TRUE(p.isPlaying());  // still has live particles
  engine.Step(0.2f);
  EXPECT_FALSE(owner);  // the stop action destroyed it once the last one died
}

TEST_F(Particles, PauseStopAndClear) {
  ParticleSystem& p = Make();
  p.main.startLifetime = 1;
  p.emission.rateOverTime = 8;
  p.Play();
  engine.Step(0.25f);
  // A rate of 8 per second over 0.25 s gives 2 particles a step.
  ASSERT_EQ(p.particleCount(), 2);
  p.Pause();
  EXPECT_TRUE(p.isPaused());
  engine.Step(0.25f);
  engine.Step(0.25f);
  EXPECT_EQ(p.particleCount(), 2);
  for (const Particle& q : p.particles()) EXPECT_NEAR(q.remainingLifetime, 1, 1e-5f);  // frozen
  p.Play();                                                                            // resumes
  engine.Step(0.25f);
  EXPECT_EQ(p.particleCount(), 4);
  p.Stop();
  EXPECT_FALSE(p.isPlaying());
  EXPECT_FALSE(p.isStopped());  // particles remain
  EXPECT_TRUE(p.IsAlive());
  engine.Step(0.25f);
  EXPECT_EQ(p.particleCount(), 4);  // no new ones
  p.Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
  EXPECT_EQ(p.particleCount(), 0);
  EXPECT_TRUE(p.isStopped());
  EXPECT_FALSE(p.IsAlive());
}

TEST_F(Particles, PlayOnAwakeAndShapes) {
  ParticleSystem& p = Make(true);
  EXPECT_TRUE(p.isPlaying());
  p.Stop();
  p.shape.shapeType = ParticleSystemShapeType::Sphere;
  p.shape.radius = 2;
  p.main.startSpeed = 1;
  p.Emit(50);
  for (const Particle& q : p.particles()) {
    EXPECT_LE(q.position.magnitude(), 2.0f + 1e-4f);
    EXPECT_NEAR(q.velocity.magnitude(), 1.0f, 1e-4f);
  }
  // Removes the sphere's particles, so the loop below sees only those from the cone.
  p.Clear();
  p.shape.shapeType = ParticleSystemShapeType::Cone;
  p.shape.angle = 30;
  p.Emit(50);
  for (const Particle& q : p.particles()) {
    // The cone emits from its flat base, which lies at z = 0 because the object sits at the
    // origin.
    EXPECT_NEAR(q.position.z, 0, 1e-6f);
    EXPECT_LE(Vector3::Angle(Vector3::forward, q.velocity), 30.0f + 1e-3f);
  }
}

}  // namespace
}  // namespace vel
