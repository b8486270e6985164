// One fixed step of the physics world with capsule bodies resting on the test world's terrain.
// Reports the time per step and per body; the creature simulation is later measured against it.
#include <benchmark/benchmark.h>

#include "fixtures/test_world.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace vel {
namespace {

constexpr float kDt = 0.02f;

// Capsules upright (rotation frozen, like creatures) on a 3 m grid over flat plateau ground.
void PlaceCapsules(Engine& engine, int count, bool maySleep) {
  int placed = 0;
  for (float z = 100; z <= 190 && placed < count; z += 3)
    for (float x = 150; x <= 380 && placed < count; x += 3, ++placed) {
      Rigidbody& b = DropCapsule(engine, {x, TestWorld::kPlateau + 1.0f, z});
      b.constraints = RigidbodyConstraints::FreezeRotation;
      if (!maySleep) b.sleepThreshold = 0;
    }
}

void PhysicsStep(benchmark::State& state, bool maySleep) {
  const int count = static_cast<int>(state.range(0));
  Engine engine;
  BuildTestWorld(engine);
  PlaceCapsules(engine, count, maySleep);
  for (int i = 0; i < 150; ++i) engine.Step(kDt);  // settle (and, when allowed, fall asleep)
  PhysicsWorld& physics = *engine.GetModule<PhysicsWorld>();
  for (auto _ : state) physics.FixedStep(engine, kDt);
  state.counters["bodies"] = count;
  state.counters["per_body"] =
      benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_PhysicsStepAwake(benchmark::State& state) { PhysicsStep(state, false); }
void BM_PhysicsStepAsleep(benchmark::State& state) { PhysicsStep(state, true); }

// The same step inside a whole engine frame (fixed update pass, callbacks, frame bookkeeping).
void BM_EngineFrameAwake(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Engine engine;
  BuildTestWorld(engine);
  PlaceCapsules(engine, count, false);
  for (int i = 0; i < 150; ++i) engine.Step(kDt);
  for (auto _ : state) engine.Step(kDt);
  state.counters["bodies"] = count;
  state.counters["per_body"] =
      benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Ground sensing: one down ray onto the terrain against layer 0.
void BM_GroundRay(benchmark::State& state) {
  Engine engine;
  BuildTestWorld(engine);
  PlaceCapsules(engine, 1000, false);
  engine.Step(kDt);
  PhysicsWorld& physics = *engine.GetModule<PhysicsWorld>();
  float x = 150;
  for (auto _ : state) {
    x = x > 370 ? 150 : x + 0.37f;
    benchmark::DoNotOptimize(physics.Raycast({x, 64, 150}, Vector3::down, 10, LayerMask::Bit(0)));
  }
}

BENCHMARK(BM_PhysicsStepAwake)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStepAsleep)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineFrameAwake)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GroundRay)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vel

BENCHMARK_MAIN();
