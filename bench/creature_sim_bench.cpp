// The whole simulation of autonomous creatures on the test world: one engine frame with one
// physics step runs every creature's controller (status, goal choice and searches, behaviour,
// forces, bone limits), the physics step with its contacts, the animation and the bone pass with
// the ground sensing. Reports the time per step and per creature; beside it the physics step
// and the animation pass as they run inside that same frame, and a plain Bullet world (no project
// code) with the same count of capsules on the same height field, each casting one ray down per
// step. At the end the run prints the simulation's cost over plain Bullet and per creature, and the
// memory per creature.
//
// The population mixes the species that live on land: every other creature is one of the five
// large bipeds, the rest cycle through the other land species. Each is set up as the game sets
// up a spawned autonomous creature (random skin and vitals), on a 13 m grid over the plateau,
// ledge, hills and ramps, clear of the water basin, the mesa and the fixed obstacles.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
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
#include "platform/physics/terrain.h"
#include "platform/physics/terrain_data.h"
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

// Resident set and heap in use, in bytes.
double ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  double pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * 4096.0;
}
double HeapBytes() { return static_cast<double>(mallinfo2().uordblks); }

// Seconds spent in the physics world's step and in the animation pass, summed over the steps:
// marker modules registered just before and just after each of those modules read the clock, so
// both are timed inside the real frame, on the simulation's own state.
struct Laps {
  double physics = 0, animation = 0;
  double physicsFrom = 0, animationFrom = 0;
};
double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }
// Marks where the physics world's step (or the animation pass) starts, or where it ends.
template <bool kAnimation, bool kStop>
class Lap final : public EngineModule {
public:
  explicit Lap(Laps& laps) : laps_(laps) {}
  void FixedStep(Engine&, float) override {
    if (!kAnimation) Mark(laps_.physics, laps_.physicsFrom);
  }
  void Animate(Engine&, float) override {
    if (kAnimation) Mark(laps_.animation, laps_.animationFrom);
  }

private:
  static void Mark(double& total, double& from) {
    if (kStop)
      total += Now() - from;
    else
      from = Now();
  }
  Laps& laps_;
};

class SimWorld {
public:
  explicit SimWorld(int count)
      : engine(EngineSettings{.assetRoot = std::filesystem::path(VELDARRA_SOURCE_DIR) / "assets",
                              .clock = nullptr,
                              .randomSeed = 20240611}) {
    engine.AddModule<Lap<false, false>>(laps);
    RegisterPhysics(engine);
    engine.AddModule<Lap<false, true>>(laps);
    RegisterRender(engine);
    engine.AddModule<Lap<true, false>>(laps);
    RegisterAnimation(engine);
    engine.AddModule<Lap<true, true>>(laps);
    RegisterAudio(engine);
    RegisterUI(engine);
    RegisterCreature(engine);
    RegisterSpecies(engine);
    world = BuildTestWorld(engine);
    const double rss0 = ResidentBytes(), heap0 = HeapBytes();
    const std::vector<Vector3> points = SpawnPoints();
    const std::vector<std::string> mix = Mix();
    if (points.size() < static_cast<size_t>(count)) throw std::runtime_error("not enough spawn points");
    Random& random = engine.random();
    for (int i = 0; i < count; ++i) {
      const std::string& path = mix[static_cast<size_t>(i) % mix.size()];
      const GameObject* original = engine.resources().Load(path);
      if (!original) throw std::runtime_error("no template " + path + ": " + engine.resources().lastError());
      GameObject& copy = engine.Instantiate(*original, points[static_cast<size_t>(i)],
                                            Quaternion::Euler(0, random.Range(0.0f, 360.0f), 0));
      SpeciesController* c = copy.GetComponent<SpeciesController>();
      c->ConfigureNewCreature(true, true, false, true, 0, std::string(c->table().prefix) + std::to_string(i));
      creatures.emplace_back(c);
    }
    for (int i = 0; i < kSettleSteps; ++i) Settle();
    rssPerCreature = (ResidentBytes() - rss0) / count;
    heapPerCreature = (HeapBytes() - heap0) / count;
  }

  void Settle() {
    engine.Step(kDt);
    logLines += Log().lines().size();
    Log().Clear();
  }
  // One measured step; kept out of line so that a profiler can collect this function alone
  // (valgrind --toggle-collect='*SimWorld::Step*').
  [[gnu::noinline]] void Step() { Settle(); }
  // Creatures not dead.
  int alive() const {
    return static_cast<int>(std::count_if(creatures.begin(), creatures.end(),
                                          [](const Ref<SpeciesController>& c) { return c && !c->isDead; }));
  }

  Laps laps;  // before the engine: its modules hold it
  Engine engine;
  TestWorld world;
  std::vector<Ref<SpeciesController>> creatures;
  size_t logLines = 0;
  double rssPerCreature = 0, heapPerCreature = 0;
};

// One world per population, made once: spawning a thousand creatures takes seconds, and the
// benchmark library calls each benchmark more than once. Each benchmark goes on from where the
// world was left.
std::map<int, std::unique_ptr<SimWorld>>& Worlds() {
  static std::map<int, std::unique_ptr<SimWorld>> worlds;
  return worlds;
}
SimWorld& WorldOf(int count) {
  Log();
  std::unique_ptr<SimWorld>& w = Worlds()[count];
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
  state.counters["rss_kb_per_creature"] = w.rssPerCreature / 1024;
  state.counters["heap_kb_per_creature"] = w.heapPerCreature / 1024;
}

// The physics world's step (forces, Bullet, write-back, contact delivery) as it runs inside the
// whole frame, on the bodies as their controllers drive them.
void BM_CreatureBodiesPhysicsStep(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  SimWorld& w = WorldOf(count);
  for (auto _ : state) {
    const double before = w.laps.physics;
    w.Step();
    state.SetIterationTime(w.laps.physics - before);
  }
  Report(state, count);
}

// The animation pass (state machines and pose writes) as it runs inside the whole frame.
void BM_CreatureAnimation(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  SimWorld& w = WorldOf(count);
  for (auto _ : state) {
    const double before = w.laps.animation;
    w.Step();
    state.SetIterationTime(w.laps.animation - before);
  }
  Report(state, count);
}

// Plain Bullet, no project code: the same count of upright capsules (r 0.5 m, 2 m tall, 1 kg,
// rotation locked, never asleep) at the creatures' spawn points on the test world's height field,
// each casting one ray 3 m down from 1 m above its centre per step.
class PlainBulletWorld {
public:
  explicit PlainBulletWorld(int count) : dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &solver_, &config_) {
    world_.setGravity(btVector3(0, -9.81f, 0));
    Engine engine;
    const TestWorld test = BuildTestWorld(engine);
    const TerrainData& data = *test.terrain->terrainData();
    const Vector3 origin = test.terrain->transform().position(), size = data.size();
    const int res = data.heightmapResolution();
    heights_ = data.heights();
    terrainShape_ =
        std::make_unique<btHeightfieldTerrainShape>(res, res, heights_.data(), btScalar(0), btScalar(1), 1, false);
    const float cells = static_cast<float>(res - 1);
    terrainShape_->setLocalScaling(btVector3(size.x / cells, size.y, size.z / cells));
    // Bullet centres a height field on the middle of its bounds.
    terrain_ = std::make_unique<btCollisionObject>();
    terrain_->setCollisionShape(terrainShape_.get());
    terrain_->setWorldTransform(btTransform(
        btQuaternion::getIdentity(), btVector3(origin.x + size.x / 2, origin.y + size.y / 2, origin.z + size.z / 2)));
    world_.addCollisionObject(terrain_.get());

    // The heights are exact at grid points: check a plateau point and a hill point.
    for (const Vector3& at : {Vector3(256, 0, 160), Vector3(340, 0, 440)})
      if (std::fabs(Ground(at.x, at.z) - TestWorld::GroundHeight(at.x, at.z)) > 1e-3f)
        throw std::runtime_error("the plain height field does not lie where the test world's does");
    const std::vector<Vector3> points = SpawnPoints();
    const btScalar mass = 1;
    btVector3 inertia;
    capsule_.calculateLocalInertia(mass, inertia);
    for (int i = 0; i < count; ++i) {
      const Vector3& p = points[static_cast<size_t>(i)];
      const float ground = Ground(p.x, p.z);
      motions_.push_back(std::make_unique<btDefaultMotionState>(
          btTransform(btQuaternion::getIdentity(), btVector3(p.x, ground + 1.0f, p.z))));
      btRigidBody::btRigidBodyConstructionInfo info(mass, motions_.back().get(), &capsule_, inertia);
      bodies_.push_back(std::make_unique<btRigidBody>(info));
      btRigidBody& b = *bodies_.back();
      b.setAngularFactor(0);
      b.setActivationState(DISABLE_DEACTIVATION);
      world_.addRigidBody(&b);
    }
    for (int i = 0; i < kSettleSteps; ++i) Step();
  }
  ~PlainBulletWorld() {
    for (auto& b : bodies_) world_.removeRigidBody(b.get());
    world_.removeCollisionObject(terrain_.get());
  }

  [[gnu::noinline]] void Step() {
    for (auto& b : bodies_) {
      const btVector3 from = b->getWorldTransform().getOrigin() + btVector3(0, 1, 0);
      const btVector3 to = from - btVector3(0, 3, 0);
      btCollisionWorld::ClosestRayResultCallback ray(from, to);
      world_.rayTest(from, to, ray);
      hits += ray.hasHit();
    }
    world_.stepSimulation(kDt, 0);
  }

  size_t hits = 0;

private:
  float Ground(float x, float z) {
    const btVector3 from(x, 200, z), to(x, -200, z);
    btCollisionWorld::ClosestRayResultCallback ray(from, to);
    world_.rayTest(from, to, ray);
    return ray.hasHit() ? ray.m_hitPointWorld.y() : -Mathf::Infinity;
  }

  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_;
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_;
  btCapsuleShape capsule_{0.5f, 1.0f};
  std::vector<float> heights_;
  std::unique_ptr<btHeightfieldTerrainShape> terrainShape_;
  std::unique_ptr<btCollisionObject> terrain_;
  std::vector<std::unique_ptr<btDefaultMotionState>> motions_;
  std::vector<std::unique_ptr<btRigidBody>> bodies_;
};

void BM_PlainBulletStepWithRay(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  static std::map<int, std::unique_ptr<PlainBulletWorld>> worlds;
  std::unique_ptr<PlainBulletWorld>& w = worlds[count];
  if (!w) w = std::make_unique<PlainBulletWorld>(count);
  for (auto _ : state) w->Step();
  Report(state, count);
}

constexpr int kCounts[] = {50, 200, 1000};

// The console table, then the medians (or single runs) side by side: the simulation over plain
// Bullet, the cost per creature against that at 50, and the memory per creature.
class RatioReporter final : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      if (r.run_type == Run::RT_Iteration || median) {
        double& slot = ms_[r.run_name.str()];
        if (median || slot == 0) slot = r.GetAdjustedRealTime();
        if (median) medians_ = true;
      }
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    auto at = [&](const std::string& name, int n) {
      const auto it = ms_.find(name + "/" + std::to_string(n) + (manual_.count(name) ? "/manual_time" : ""));
      return it == ms_.end() ? 0.0 : it->second;
    };
    std::printf("\n%s, ms per step:\n", medians_ ? "Medians" : "Single runs (use --benchmark_repetitions for medians)");
    std::printf("%9s %9s %12s %13s %11s %9s %11s %13s %14s\n", "creatures", "sim", "us/creature", "plain+ray",
                "sim/plain", "physics", "animation", "rss KB/crt", "heap KB/crt");
    const double perAt50 = at("BM_CreatureSimStep", 50) * 1000 / 50;
    for (int n : kCounts) {
      const double sim = at("BM_CreatureSimStep", n), plain = at("BM_PlainBulletStepWithRay", n);
      const auto world = SimWorldIfBuilt(n);
      std::printf("%9d %9.3f %12.2f %13.3f %11.2f %9.3f %11.3f %13.1f %14.1f\n", n, sim, sim * 1000 / n, plain,
                  plain > 0 ? sim / plain : 0.0, at("BM_CreatureBodiesPhysicsStep", n), at("BM_CreatureAnimation", n),
                  world ? world->rssPerCreature / 1024 : 0.0, world ? world->heapPerCreature / 1024 : 0.0);
    }
    if (perAt50 > 0)
      std::printf("cost per creature at 1000 / at 50: %.2f\n", at("BM_CreatureSimStep", 1000) * 1000 / 1000 / perAt50);
  }

private:
  static const SimWorld* SimWorldIfBuilt(int n) {
    const auto it = Worlds().find(n);
    return it == Worlds().end() ? nullptr : it->second.get();
  }
  std::map<std::string, double> ms_;
  std::set<std::string> manual_{"BM_CreatureBodiesPhysicsStep", "BM_CreatureAnimation"};
  bool medians_ = false;
};

BENCHMARK(BM_CreatureSimStep)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainBulletStepWithRay)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreatureBodiesPhysicsStep)->Arg(50)->Arg(200)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreatureAnimation)->Arg(50)->Arg(200)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vel

namespace vel {
namespace {

// A digest of the exact bits of every object's local and world pose, of each creature's sensed
// ground, and of the log, after `steps` steps of `count` creatures: a change that is meant to
// leave every result as it was must leave this digest as it was.
struct Digest {
  std::uint64_t h = 1469598103934665603ull;
  void Add(const void* data, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      h ^= static_cast<const unsigned char*>(data)[i];
      h *= 1099511628211ull;
    }
  }
  void Add(float f) { Add(&f, sizeof f); }
  void Add(const Vector3& v) { Add(v.x), Add(v.y), Add(v.z); }
  void Add(const Quaternion& q) { Add(q.x), Add(q.y), Add(q.z), Add(q.w); }
};

int Fingerprint(int count, int steps) {
  Log();
  SimWorld w(count);
  Log().Clear();
  Digest d;
  for (int i = 0; i < steps; ++i) {
    w.engine.Step(kDt);
    for (const LogLine& line : Log().lines()) d.Add(line.text.data(), line.text.size());
    Log().Clear();
    if (i % 50 != 49) continue;
    for (GameObject* g : w.engine.AllGameObjects()) {
      const Transform& t = g->transform();
      d.Add(t.localPosition()), d.Add(t.localRotation()), d.Add(t.localScale());
      d.Add(t.position()), d.Add(t.rotation()), d.Add(t.lossyScale());
    }
    for (const Ref<SpeciesController>& c : w.creatures)
      if (c) {
        d.Add(c->posY), d.Add(c->normal), d.Add(c->BR_HIT), d.Add(c->BL_HIT), d.Add(c->FR_HIT), d.Add(c->FL_HIT);
        d.Add(c->behavior.data(), c->behavior.size());
      }
    std::printf("step %4d  digest %016llx  alive %d\n", i + 1, static_cast<unsigned long long>(d.h), w.alive());
  }
  return 0;
}

}  // namespace
}  // namespace vel

int main(int argc, char** argv) {
  // --fingerprint[=N]: no timing; prints the digest of N creatures (default 60) over 300 steps.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.substr(0, 13) == "--fingerprint")
      return vel::Fingerprint(arg.size() > 14 ? std::stoi(std::string(arg.substr(14))) : 60, 300);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  vel::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
