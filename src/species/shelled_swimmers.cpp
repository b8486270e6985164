// The inverting shelled swimmers, AmmoLP and CameLP: while they hunt, feed or fight they turn
// their shell over and swim inverted; they hide in the shell, crawl on land and burst forward
// in one idle. They differ by their step and splash clips and volumes and two state rows.
#include "species/species_groups.h"
#include "species/swimmer_parts.h"

namespace vel {

namespace {

namespace F = RowFlag;

std::vector<StateRow> Plan(bool came) {
  return {
      {{"Die", "DieGround"}, kAlways, Push::None, 0, F::OnReset | F::DeathCry, {{"Die", 2}}},
      {{"Swim", "Swim-"}, kAlways, Push::None, 0, 0, {{"Swim", 5}}},
      {{"SwimFast"}, kAlways, Push::None, 0, 0, {{"Swim", 5}, {"Swim", 10}}},
      {{"Atk"}, kAlways, Push::None, 0, F::Attack, {{"Atk", 5}, {"Swim", 10}}},
      // A short burst along the body, under water and early in the state only.
      {{"IdleC"}, Below(0.4f), Push::SwimAxis, 60, F::InWater, {{"Flush", 2}, {"Atk", 5}, {"Swim", 10}}},
      {{"IdleC"}, kAlways, Push::None, 0, 0, {{"Atk", 5}, {"Swim", 10}}},
      {{"OnGround"}, kAlways, Push::Forward, 40, F::OnReset, {{"Swim", 5}, {"Swim", 10}}},
      {{"Eat"}, kAlways, Push::None, 0, came ? F::OnReset | F::Constrained : 0u, {{"Atk", 1}}},
      {{"ToHide", "ToHide-"}, kAlways, Push::None, 0, F::OnReset, {}},
      {{"Die-"}, kAlways, Push::None, 0, came ? F::Revive | F::ClearsInvert : F::Revive, {{"Atk", 1}}},
  };
}

std::vector<SoundRow> Sounds(bool came) {
  const Range loud = came ? Range{0.5f, 0.5f} : Range{0.1f, 0.1f};
  return {
      {"Swim",
       true,
       {0.5f, 0.75f},
       {0.1f, 0.1f},
       SwimByMedium(came ? "Largesplash" : "Smallsplash", "Waterflush", came ? "Bigstep" : "Smallstep",
                    {loud, {0.1f, 0.1f}, loud}),
       1},
      {"Atk", false, came ? Range{0.6f, 0.75f} : Range{0.9f, 1.1f}, {0.1f, 0.1f}, OneOf({"Ammo1", "Ammo2"}), 0},
      {"Die", false, came ? Range{0.6f, 0.75f} : Range{0.8f, 1}, {0.1f, 0.1f}, OneOf({"Ammo3"}), 0, true},
      {"Flush", true, {1.25f, 1.5f}, {0.25f, 0.25f}, OneOf({"Waterflush"}), 1},
  };
}

}  // namespace

void CompleteShelledSwimmer(SpeciesTable& t) {
  using namespace swimmer;
  const bool came = t.prefix == "Came";
  t.dispatchBuilt = true;
  t.swimming = Swim("Root", 25, 25, 25, 50, 0.5f);
  t.swimming.inverts = true;
  t.swimming.alwaysLeavesGround = true;
  t.swimming.holdStates = {"ToHide", "ToHide-"};
  t.dispatch = Plan(came);
  t.sounds = Sounds(came);
  t.bends = {
      RootBend(2),
      {{"Body"}, BendStep::Turn::Euler, [](const BendInput& b) { return Vector3(0, 0, -b.spineX); }},
      {{"Tentacles"},
       BendStep::Turn::Euler,
       [](const BendInput& b) { return Vector3(4 * b.spineY, 0, -2 * b.spineX); }},
      {{"Right0", "Right1", "Right2", "Right3", "Right4", "Right5", "Right6", "Right7", "Right8"},
       BendStep::Turn::Euler,
       [](const BendInput& b) { return Vector3(0, -b.spineY, -b.spineX); }},
      {{"Left0", "Left1", "Left2", "Left3", "Left4", "Left5", "Left6", "Left7", "Left8"},
       BendStep::Turn::Euler,
       [](const BendInput& b) { return Vector3(b.spineY, 0, -b.spineX); }},
  };
}

}  // namespace vel
