/*
 * Boots a full engine for each growth test and builds the creatures and camera rigs the tests act
 * on. Constructing a world fixes the device time and then boots; a restart boots again over the
 * same scratch directory, so preferences outlive the engine. The clock callback reads the world's
 * own time value on each call, so a test moves device time without touching the engine. Made
 * objects have not run a frame yet, which leaves room to change them before they start.
 */
#include "growth_fixture.h"

#include <stdlib.h>

#include <stdexcept>

#include "backend/local_stores.h"
#include "creature/creature_registry.h"
#include "platform/device/device_module.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "progression/progression_registration.h"

namespace vel::test {

ScratchDir::ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "veldarra-growth-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so pattern holds the real directory name only
  // after this call.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch directory");
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  // The error_code overload does not throw for filesystem errors, which matters in a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::shared_ptr<const AudioClip> MakeClip(const std::string& name) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = name;
  clip->length = 0.3f;
  return clip;
}

SystemTime DefaultNow() { return std::chrono::sys_days{std::chrono::year{2031} / 5 / 4} + std::chrono::hours{10}; }

GrowthWorld::GrowthWorld() : now_(DefaultNow()) { Boot(); }

// Members are destroyed in reverse order: the engine goes before dir_ removes the directory it
// keeps preferences in.
GrowthWorld::~GrowthWorld() = default;

void GrowthWorld::Boot() {
  engine_ = std::make_unique<Engine>();
  RegisterPhysics(*engine_);
  RegisterCreature(*engine_);
  RegisterLocalStores(*engine_, dir_.path());
  RegisterProgression(*engine_);
  DeviceOf(*engine_).SetClock(
      DeviceClock{[this] { return now_; }, [](SystemTime) { return std::chrono::minutes{120}; }});
}

void GrowthWorld::Restart() {
  // The old engine must go first, since Boot constructs the new one before its assignment would
  // release the old.
  engine_.reset();
  Boot();
}

PlayerPrefs& GrowthWorld::prefs() { return engine_->GetModule<LocalStores>()->prefs(); }

GrowthWorld::Made GrowthWorld::Make(const std::function<void(CreatureGrowthSystem&)>& setup, const std::string& name) {
  GameObject& root = engine_->CreateGameObject(name);
  root.SetTag("Creature");
  SlotLP& creature = root.AddComponent<SlotLP>();
  creature.food = 50;
  creature.water = 50;
  GameObject& specie = engine_->CreateGameObject("Rex", &root.transform());
  GameObject& bone = engine_->CreateGameObject("Spine0", &specie.transform());
  bone.transform().SetLocalPosition(Vector3(0, 2, 0));
  Rigidbody& body = root.AddComponent<Rigidbody>();
  body.useGravity = false;
  body.isKinematic = true;
  creature.body = &body;
  CreatureGrowthSystem& growth = root.AddComponent<CreatureGrowthSystem>();
  // A fixed id gives predictable preference keys, beginning with "CreatureGrowth_rex-test_".
  growth.creatureUniqueID = "rex-test";
  growth.debugMode = false;
  if (setup) setup(growth);
  return {&creature, &growth};
}

RecordingCameraGuard& GrowthWorld::MakeCameraRig(const std::string& tag) {
  GameObject& pivot = engine_->CreateGameObject("CameraPivot");
  pivot.SetTag(tag);
  GameObject& camera = engine_->CreateGameObject("Camera", &pivot.transform());
  return camera.AddComponent<RecordingCameraGuard>();
}

}  // namespace vel::test
