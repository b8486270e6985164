#pragma once

#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "creature/creature.h"
#include "species/species_table.h"

namespace vel {

struct Collision;

// The frame every species controller runs, driven by its species' table. Once per physics
// step: StatusUpdate; a culled or paused creature only puts its body to sleep; the phase flags
// are cleared; the player's input (or a dead creature's parameters); the medium; the state
// dispatch (pushes, flags, frame-timed sounds); RotateBone last. After the frame's animation the
// bone pass bends the skeleton on top of the animated pose and ends with GetGroundPos. Every
// contact step goes to ManageCollision.
//
// Bones and clips are fields named as the table names them ("Spine0", "Bigstep"): scene data
// and the growth component's clip replacement reach them by those names through Visit.
class SpeciesController : public Creature {
public:
  explicit SpeciesController(const SpeciesTable& table);

  const SpeciesTable& table() const { return *table_; }

  // Fields by name; null when the species has no field of that name.
  Ref<Transform>* boneField(std::string_view name);
  Asset<AudioClip>* clipField(std::string_view name);
  // The bone or clip a field holds (null or empty when unset or unknown).
  Transform* bone(std::string_view name) const;
  const Asset<AudioClip>& clip(std::string_view name) const;

  // The heading on the ground of jumping species (kept only when the table says so).
  Vector3 dir;

  void Visit(FieldVisitor& v) override;
  // Creature's start; then the wanted heading ("Turn") is the heading the creature was placed
  // with, so that it does not turn round to world yaw 0 on its first step, and the ground is
  // sensed once, so that its first step holds it there instead of dropping it as if in the air.
  void Start() override;
  void FixedUpdate() override;  // the physics step
  void LateUpdate() override;   // the bone pass, after the frame's animation
  void OnCollisionEnter(const Collision& c) override { Contact(c); }
  void OnCollisionStay(const Collision& c) override { Contact(c); }

  // Frame-timed sound: fires once per animation cycle, on the first step in which `currframe`
  // equals `time` (and `lastframe` differs), then marks the frame played. Names the species
  // does not know are ignored and leave the frame unplayed.
  void PlaySound(std::string_view name, int time);
  // Picks clip and source for a known sound and plays it once. Local only; `frame` is not read.
  void PlaySoundRPC(std::string_view soundName, int frame, float pitch, float volume);

  // The dispatch row that the current state (`OnAnm`) selects, or null. Tests and tools read it.
  const StateRow* CurrentRow() const;

private:
  void ClearPhaseFlags();
  void Control();
  void LandMedium();
  // Submerged: swims by "Move" along the Root bone's right axis as it was at the step's start.
  void AmphibiousMedium(const Vector3& rootRight);
  // Stops a walker at the edge of the terrain instead of letting it walk off the world.
  void KeepOnTerrain();
  Vector3 PushDirection(Push push) const;
  bool MoveIs(WhenMove when) const;
  // Swimmers (swim_medium.cpp): submerged they steer along their body axis, on the ground they
  // are held like walkers, at the surface and in the air they are drawn down.
  void SwimMedium();
  Vector3 SwimPush(int move) const;
  bool Holding() const;
  // Fliers (air_medium.cpp): the medium table, the pushes of the air states with the stamina
  // gate, the wind loops.
  void ReadFlightStep();
  void AirMedium();
  void KeepAboveTerrain();
  void AirPush(const StateRow& row);
  void InsectAirPush(const StateRow& row);
  void Exhausted(float gravity);
  void WindLoop();
  bool GateOpen() const { return !table_->flight.gated || ableToFly_; }
  void Act(const StateRow& row);
  // Sets the row's source's pitch and plays its clip once (nothing when the medium gives none).
  void PlayOn(const SoundRow& row, float pitch, float volume);
  void Contact(const Collision& c);
  // Ground and water sensing with the leg rig of the species' body type.
  void SenseGround();
  // Index of the clip a sound row picks among its names for the medium, or -1.
  int ChooseClip(const SoundRow& row) const;

  // A bone by its index in the table's bone list (kHeadBone: the Head field); null when unset.
  Transform* boneAt(int index) const;
  static constexpr int kHeadBone = -2;

  const SpeciesTable* table_;
  std::vector<Ref<Transform>> bones_;
  // The leg and bend bones as indexes into bones_, resolved from the table's names once.
  std::array<int, 12> legBones_{};
  // The "Root" bone and the swimmer's axis bone (kHeadBone for "Head"), -1 when the table has none.
  int rootBone_ = -1;
  int swimAxisBone_ = -1;
  // Per bend step: the bone index and whether its first child is bent instead.
  std::vector<std::vector<std::pair<int, bool>>> bendBones_;
  std::vector<Asset<AudioClip>> clips_;
  // The death thud has sounded in this death; cleared whenever the creature is alive.
  bool deathThudPlayed_ = false;
  // Read at the start of each physics step: the swimmer's body axis, the flier's flight axis
  // and its stamina verdicts.
  Vector3 axis_;
  Vector3 flightAxis_;
  bool ableToFly_ = true;
  bool exhaustedAloft_ = false;
};

}  // namespace vel
