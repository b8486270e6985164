#pragma once
// A small world for growth tests: an engine with physics, the creature layer, the device
// services on a clock the test sets, and the local preferences in a directory of the test's
// own that survives a restart of the game (a new engine on the same directory).

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "creature/creature.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/asset.h"
#include "platform/core/engine.h"
#include "platform/storage/player_prefs.h"
#include "progression/creature_growth_system.h"
#include "rooms/camera_distance_guard.h"

namespace vel::test {

using Stage = CreatureGrowthSystem::GrowthStage;
using Curve = CreatureGrowthSystem::MassGrowthCurve;
using SystemTime = std::chrono::system_clock::time_point;

// A species controller with some of the named clip slots: the steps "Smallstep", "Bigstep" and
// "Largestep", the splashes "Smallsplash" and "Largesplash", and a roar that growth must leave alone.
class SlotLP : public Creature {
public:
  Asset<AudioClip> Smallstep, Bigstep, Largestep, Smallsplash, Largesplash, Roar;
  void Visit(FieldVisitor& v) override {
    Creature::Visit(v);
    v("Smallstep", Smallstep);
    v("Bigstep", Bigstep);
    v("Largestep", Largestep);
    v("Smallsplash", Smallsplash);
    v("Largesplash", Largesplash);
    v("Roar", Roar);
  }
};

// Stands in for the follow camera's wall guard: remembers what it was told.
class RecordingCameraGuard : public Component, public CameraDistanceGuard {
public:
  float original = -1, closest = -1;
  int calls = 0;
  void SetDistances(float newOriginalDist, float newClosestDist) override {
    original = newOriginalDist;
    closest = newClosestDist;
    ++calls;
  }
};

// A directory removed with everything in it when the test ends.
class ScratchDir {
public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

private:
  std::filesystem::path path_;
};

std::shared_ptr<const AudioClip> MakeClip(const std::string& name);

// 2031-05-04 10:00:00 UTC; the device's zone is two hours ahead.
SystemTime DefaultNow();

class GrowthWorld {
public:
  GrowthWorld();
  ~GrowthWorld();

  // The game running now (a new one after Restart).
  Engine& engine() { return *engine_; }
  PlayerPrefs& prefs();

  // A creature with a body and a growth component, before their start. `setup` runs on the
  // growth component before it starts; food and water are 50 (no well-fed bonus) unless it
  // changes them through `growth.creature`.
  struct Made {
    SlotLP* creature;
    CreatureGrowthSystem* growth;
  };
  Made Make(const std::function<void(CreatureGrowthSystem&)>& setup = {}, const std::string& name = "RexLP");
  // A camera rig tagged "Player" carrying a recording guard.
  RecordingCameraGuard& MakeCameraRig(const std::string& tag = "Player");

  // One frame of `dt` game seconds.
  void Step(float dt = 0.1f) { engine_->Step(dt); }
  void Steps(int n, float dt = 0.1f) {
    for (int i = 0; i < n; ++i) Step(dt);
  }

  // Ends the running game (its objects are destroyed, the preferences closed) and starts a new
  // one on the same preferences.
  void Restart();
  // Moves the device clock.
  void SetNow(SystemTime now) { now_ = now; }
  void Advance(std::chrono::seconds s) { now_ += s; }
  SystemTime now() const { return now_; }

private:
  void Boot();

  ScratchDir dir_;
  SystemTime now_;
  std::unique_ptr<Engine> engine_;
};

}  // namespace vel::test
