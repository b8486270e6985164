// The whole simulation of autonomous creatures on the test world: one engine frame with one
// physics step runs every creature's controller (status, goal choice and searches, behaviour,
// forces, bone limits), the physics step with its contacts, the animation and the bone pass with
// the ground sensing. Reports the time per step and per creature; beside it the physics step
// alone and the animation alone on the same bodies, so that what the creature logic adds can be
// read off. The bare physics step of plain capsules is in physics_bench.
//
// The population mixes the species that live on land: every other creature is one of the five
// large bipeds, the rest cycle through the other land species. Each is set up as the game sets
// up a spawned autonomous creature (random skin and vitals), on a 13 m grid over the plateau,
// ledge, hills and ramps, clear of the water basin, the mesa and the fixed obstacles.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "creature/creature_registry.h"
#include "fixtures/test_world.h"
#include "platform/animation/animation_module.h"
#include "platform/audio/audio_module.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/log/log.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/render_module.h"
#include "platform/ui/ui_module.h"
#include "species/species_controller.h"
#include "species/species_registration.h"
#include "species/species_table.h"

namespace vel {
namespace {

constexpr float kDt = 0.02f;
constexpr float kSpacing = 13;
constexpr int kSettleSteps = 150;

bool Inside(const std::array<float, 4>& r, float x, float z, float margin) {
  return x >= r[0] - margin && x <= r[1] + margin && z >= r[2] - margin && z <= r[3] + margin;
}

// Grid points clear of water, cliffs and obstacles, nearest to the plateau's middle first, so
// that every population size has the same density.
std::vector<Vector3> SpawnPoints() {
  const std::array<float, 4> mesaAndRamps{TestWorld::kMesaArea[0], TestWorld::kGripRamp[1], TestWorld::kSteepRamp[2],
                                          TestWorld::kMesaArea[3]};
  std::vector<Vector3> points;
  for (float z = 14; z <= 498; z += kSpacing)
    for (float x = 14; x <= 498; x += kSpacing) {
      if (Inside(TestWorld::kBasin, x, z, 8) || Inside(mesaAndRamps, x, z, 8) || Inside(TestWorld::kLedgeArea, x, z, 3))
        continue;
      const Vector3 flat{x, 0, z};
      auto near = [&](const Vector3& p, float r) { return Vector3::Distance(flat, Vector3(p.x, 0, p.z)) < r; };
      // The trees stand 20 m north and east and 60 m south of their reference point.
      const Vector3 tree = TestWorld::kTreeReference;
      if (near(TestWorld::kWallCenter, 16) || near(TestWorld::kLowBoxCenter, 8) || near(tree + Vector3(0, 0, 20), 8) ||
          near(tree + Vector3(20, 0, 0), 8) || near(tree + Vector3(0, 0, -60), 8))
        continue;
      points.push_back({x, TestWorld::GroundHeight(x, z), z});
    }
  const Vector3 middle{256, 0, 160};
  std::stable_sort(points.begin(), points.end(), [&](const Vector3& a, const Vector3& b) {
    return Vector3::Distance({a.x, 0, a.z}, middle) < Vector3::Distance({b.x, 0, b.z}, middle);
  });
  return points;
}

// Species templates in spawn order: large bipeds on even places, the other land species on odd.
std::vector<std::string> Mix() {
  std::vector<std::string> large, others;
  for (const SpeciesTable* t : AllSpecies()) {
    if (t->medium != Medium::Land || t->body.aquatic) continue;
    (t->group == "large bipeds" ? large : others).push_back("Dinosaurs/" + std::string(t->className));
  }
  if (large.empty() || others.empty()) throw std::runtime_error("no land species to mix");
  std::vector<std::string> mix;
  for (size_t i = 0; i < 2 * std::max(large.size(), others.size()); ++i)
    mix.push_back(i % 2 == 0 ? large[(i / 2) % large.size()] : others[(i / 2) % others.size()]);
  return mix;
}

// The creatures' log lines, counted but not printed.
LogCapture& Log() {
  static LogCapture log(false);
  return log;
}

class SimWorld {
public:
  explicit SimWorld(int count)
      : engine(EngineSettings{.assetRoot = std::filesystem::path(VELDARRA_SOURCE_DIR) / "assets",
                              .clock = nullptr,
                              .randomSeed = 20240611}) {
    RegisterPhysics(engine);
    RegisterRender(engine);
    RegisterAnimation(engine);
    RegisterAudio(engine);
    RegisterUI(engine);
    RegisterCreature(engine);
    RegisterSpecies(engine);
    BuildTestWorld(engine);
    const std::vector<Vector3> points = SpawnPoints();
    const std::vector<std::string> mix = Mix();
    if (points.size() < static_cast<size_t>(count)) throw std::runtime_error("not enough spawn points");
    Random& random = engine.random();
    for (int i = 0; i < count; ++i) {
      const std::string& path = mix[static_cast<size_t>(i) % mix.size()];
      const GameObject* original = engine.resources().Load(path);
      if (!original) throw std::runtime_error("no template " + path + ": " + engine.resources().lastError());
      GameObject& copy =
          engine.Instantiate(*original, points[static_cast<size_t>(i)], Quaternion::Euler(0, random.Range(0.0f, 360.0f), 0));
      SpeciesController* c = copy.GetComponent<SpeciesController>();
      c->ConfigureNewCreature(true, true, false, true, 0, std::string(c->table().prefix) + std::to_string(i));
      creatures.emplace_back(c);
    }
    Steps(kSettleSteps);
  }

  void Steps(int n) {
    for (int i = 0; i < n; ++i) Step();
  }
  void Step() {
    engine.Step(kDt);
    logLines += Log().lines().size();
    Log().Clear();
  }
  // Creatures not dead.
  int alive() const {
    return static_cast<int>(std::count_if(creatures.begin(), creatures.end(), [](const Ref<SpeciesController>& c) {
      return c && !c->isDead;
    }));
  }

  Engine engine;
  std::vector<Ref<SpeciesController>> creatures;
  size_t logLines = 0;
};

// One world per population, made once: spawning a thousand creatures takes seconds, and the
// benchmark library calls each benchmark more than once. Each benchmark goes on from where the
// world was left.
SimWorld& WorldOf(int count) {
  Log();
  static std::map<int, std::unique_ptr<SimWorld>> worlds;
  std::unique_ptr<SimWorld>& w = worlds[count];
  if (!w) w = std::make_unique<SimWorld>(count);
  return *w;
}

void Report(benchmark::State& state, int count) {
  state.counters["creatures"] = count;
  state.counters["per_creature"] =
      benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The whole frame: creature logic, physics, animation, bone pass.
void BM_CreatureSimStep(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  SimWorld& w = WorldOf(count);
  const size_t linesBefore = w.logLines;
  int steps = 0;
  for (auto _ : state) {
    w.Step();
    ++steps;
  }
  Report(state, count);
  state.counters["alive"] = w.alive();
  state.counters["log_lines_per_step"] = steps ? static_cast<double>(w.logLines - linesBefore) / steps : 0;
}

// The physics step alone on the same creature bodies, kept awake as the creatures keep them by
// pushing every step.
void BM_CreatureBodiesPhysicsStep(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  SimWorld& w = WorldOf(count);
  std::vector<float> thresholds;
  for (const Ref<SpeciesController>& c : w.creatures)
    if (c && c->body) {
      thresholds.push_back(c->body->sleepThreshold);
      c->body->sleepThreshold = 0;
    }
  PhysicsWorld& physics = *w.engine.GetModule<PhysicsWorld>();
  for (auto _ : state) physics.FixedStep(w.engine, kDt);
  size_t i = 0;
  for (const Ref<SpeciesController>& c : w.creatures)
    if (c && c->body) c->body->sleepThreshold = thresholds[i++];
  Report(state, count);
}

// The animation pass alone (state machines and pose sampling) of the same creatures.
void BM_CreatureAnimation(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  SimWorld& w = WorldOf(count);
  AnimationModule& animation = *w.engine.GetModule<AnimationModule>();
  for (auto _ : state) animation.Animate(w.engine, kDt);
  Report(state, count);
}

BENCHMARK(BM_CreatureSimStep)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreatureBodiesPhysicsStep)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreatureAnimation)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vel

BENCHMARK_MAIN();
