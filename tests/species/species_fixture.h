#pragma once
// Generated species creatures on the physics test world: an engine on the game's own asset root
// (animator families, clip table) with physics, rendering, animation, audio, the creature layer
// and the species registered, and small helpers to drive and overhear a creature.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "creature/joystick.h"
#include "fixtures/test_world.h"
#include "platform/audio/audio_module.h"
#include "platform/core/engine.h"
#include "species/species_controller.h"

namespace vel::test {

// Over the plateau of the test world, clear of its features; the ground is at 60.
inline constexpr Vector3 kPlateauSpot{200, 60, 150};
// Over the deep middle of the water basin: ground 50, water surface 55.
inline constexpr Vector3 kDeepWaterSpot{128, 50, 384};

// Sets animation parameters every frame after the physics steps and before the animation, as a
// driver outside the creature would. The player's input rewrites them in the next physics step,
// so the state machine sees the driver's values and the controller sees the state they lead to.
class ParameterDriver : public Component {
public:
  Ref<Animator> anm;
  std::optional<int> move, idle;
  std::optional<bool> attack;
  void Update() override;
};

// A sound that started, with the frame the creature had marked played when it did.
struct Heard {
  std::string source;  // the audio source's object: "Voice", "Body", "Wind"
  std::string clip;    // store path of the clip
  float volume = 0, pitch = 0;
  float frame = 0;
};

class SpeciesWorld {
public:
  explicit SpeciesWorld(bool withTestWorld = true, unsigned seed = 1234);

  Engine engine;
  std::optional<TestWorld> world;
  AudioModule* audio = nullptr;

  // A copy of the species' generated template ("Dinosaurs/RexLP" for "RexLP") at `position`,
  // facing `yaw`, not yet started (it starts in the next step). A player-driven creature with
  // its own stick.
  SpeciesController& Spawn(std::string_view className, Vector3 position = kPlateauSpot, float yaw = 0);
  Joystick& stick() { return *stick_; }
  ParameterDriver& Drive(SpeciesController& c);

  // One frame with one physics step; sounds started in it are added to `heard`.
  void Step();
  void Steps(int n);
  // Steps until `done` holds (checked after each step); false when it never did within `maxSteps`.
  bool StepUntil(const std::function<bool()>& done, int maxSteps);

  // The creature being listened to and measured (the first one spawned, unless set).
  Ref<SpeciesController> listened;
  // Its push in the last step, recovered from its velocity: the horizontal acceleration that
  // the step's drag division leaves as the change seen (v1 (1 + drag dt) - v0) / dt.
  Vector3 lastPush;
  float lastDrag = 0;
  // Sounds started, in order.
  std::vector<Heard> heard;
  std::vector<Heard> HeardClip(std::string_view clip) const;

private:
  Joystick* stick_ = nullptr;
  size_t seen_ = 0;
};

// The creature's current state without its prefix ("Walk"), or "" when it has none.
std::string StateOf(const SpeciesController& c);

}  // namespace vel::test
