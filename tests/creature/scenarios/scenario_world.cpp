/*
 * Builds an engine with its modules and test terrain, then lets a test place creatures and run the
 * simulation one fixed step at a time. Each spawned creature goes on a watch list, and each step
 * compares its behaviour name with the last one recorded, appending an entry when it differs. The
 * query functions read only those records, so they know nothing of steps run directly on the
 * engine.
 */
#include "scenario_world.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "creature/creature_registry.h"
#include "platform/animation/animation_module.h"
#include "platform/audio/audio_module.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/physics/layer_mask.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/terrain.h"
#include "platform/physics/terrain_data.h"
#include "platform/render/render_module.h"
#include "platform/ui/ui_module.h"
#include "species/species_registration.h"

namespace vel::test {

namespace {

// Returns its argument so that registration can run inside the constructor's initializer list,
// after the engine exists and before the test world is built on it.
Engine& Registered(Engine& e) {
  RegisterPhysics(e);
  RegisterRender(e);
  RegisterAnimation(e);
  RegisterAudio(e);
  RegisterUI(e);
  RegisterCreature(e);
  RegisterSpecies(e);
  return e;
}

}  // namespace

ScenarioWorld::ScenarioWorld(unsigned seed)
    : engine(EngineSettings{
          .assetRoot = std::filesystem::path(VELDARRA_SOURCE_DIR) / "assets", .clock = nullptr, .randomSeed = seed}),
      world(BuildTestWorld(Registered(engine))) {}

SpeciesController& ScenarioWorld::Spawn(std::string_view templatePath, Vector3 position, float yaw,
                                        const Vitals& vitals, std::string name) {
  const GameObject* original = engine.resources().Load(templatePath);
  if (!original)
    throw std::runtime_error("no template " + std::string(templatePath) + ": " + engine.resources().lastError());
  // Onto the ground below.
  const PhysicsWorld& physics = *engine.GetModule<PhysicsWorld>();
  // The ray runs from y = 200 down to y = -200 whatever height was passed in. That height survives
  // only when nothing on layer 0 is hit.
  if (auto hit = physics.Raycast({position.x, 200, position.z}, Vector3::down, 400, LayerMask::Bit(0),
                                 QueryTriggerInteraction::Ignore))
    position.y = hit->point.y;
  GameObject& copy = engine.Instantiate(*original, position, Quaternion::Euler(0, yaw, 0));
  SpeciesController* c = copy.GetComponent<SpeciesController>();
  if (!c) throw std::runtime_error("template " + std::string(templatePath) + " has no species controller");
  c->ConfigureNewCreature(true, false, false, false, 0, std::move(name));
  // Set after ConfigureNewCreature, so the requested vitals replace any values that call assigned.
  c->water = vitals.water;
  c->food = vitals.food;
  c->stamina = vitals.stamina;
  c->health = vitals.health;
  watched_.push_back({Ref<SpeciesController>(c), {}});
  return *c;
}

void ScenarioWorld::PlantGrass(const std::array<float, 4>& area, int density) {
  TerrainData& data = *world.terrain->terrainData();
  const Vector3 size = data.size();
  const Vector3 origin = world.terrain->position();
  const int res = data.detailResolution();
  // Maps a world coordinate to a detail cell, clamped to the grid. With 1024 cells over 512 m from
  // origin 0, 100.3 gives floor(200.6) = 200. Both end cells are planted.
  auto cell = [&](float world, float o, float extent) {
    return std::clamp(static_cast<int>(std::floor(static_cast<float>(res) * (world - o) / extent)), 0, res - 1);
  };
  for (int z = cell(area[2], origin.z, size.z); z <= cell(area[3], origin.z, size.z); ++z)
    for (int x = cell(area[0], origin.x, size.x); x <= cell(area[1], origin.x, size.x); ++x)
      data.SetDetailDensity(0, x, z, density);
}

GameObject& ScenarioWorld::AddMarker(std::string name, Vector3 position) {
  GameObject& go = engine.CreateGameObject(std::move(name));
  go.transform().SetPosition(position);
  return go;
}

void ScenarioWorld::Step() {
  engine.Step(0.02f);
  // Counted before recording, so changes seen in the first step carry number 1.
  ++steps_;
  for (Watched& w : watched_) {
    // A creature that is gone is skipped, but its earlier changes stay in the list.
    if (!w.creature) continue;
    const std::string& b = w.creature->behavior;
    // The first look is recorded even if the name is empty. A behaviour that comes and goes within
    // one step leaves no entry.
    if (w.changes.empty() || w.changes.back().behavior != b)
      w.changes.push_back({steps_, b, w.creature->transform().position()});
  }
}

bool ScenarioWorld::StepUntil(const std::function<bool()>& done, int maxSteps) {
  for (int i = 0; i < maxSteps; ++i) {
    Step();
    if (done()) return true;
  }
  return false;
}

// The reference points into the watch list: later steps can extend it, and another Spawn may
// invalidate it. An unwatched creature yields a shared empty list.
const std::vector<BehaviourChange>& ScenarioWorld::history(const Creature& c) const {
  for (const Watched& w : watched_)
    if (w.creature.get() == &c) return w.changes;
  static const std::vector<BehaviourChange> kNone;
  return kNone;
}

bool ScenarioWorld::Saw(const Creature& c, std::string_view name) const { return FirstStep(c, name).has_value(); }

std::optional<int> ScenarioWorld::FirstStep(const Creature& c, std::string_view name) const {
  for (const BehaviourChange& b : history(c))
    if (b.behavior == name) return b.step;
  return std::nullopt;
}

std::string ScenarioWorld::Describe(const Creature& c) const {
  std::ostringstream out;
  out.setf(std::ios::fixed);
  out.precision(1);
  for (const BehaviourChange& b : history(c))
    out << b.step << " " << (b.behavior.empty() ? "-" : b.behavior) << " (" << b.position.x << ", " << b.position.y
        << ", " << b.position.z << "); ";
  return out.str();
}

// With prefix "Pachy", "Pachy|Walk" gives "Walk"; a name that does not start with "Pachy|" gives
// "".
std::string StateOf(const SpeciesController& c) {
  const std::string& name = c.OnAnm.name;
  const std::string prefix = std::string(c.table().prefix) + "|";
  return name.rfind(prefix, 0) == 0 ? name.substr(prefix.size()) : std::string();
}

float FlatDistance(const Vector3& a, const Vector3& b) { return Vector3(a.x - b.x, 0, a.z - b.z).magnitude(); }

// The basin's edges count as inside, but a point exactly at water height does not.
bool InShallows(const Vector3& p) {
  const auto& b = TestWorld::kBasin;
  return p.x >= b[0] && p.x <= b[1] && p.z >= b[2] && p.z <= b[3] && p.y < TestWorld::kWaterHeight;
}

}  // namespace vel::test
