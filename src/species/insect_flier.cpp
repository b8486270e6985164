// The insect flier, MegaLP: one group of air states that all work alike, a take-off that lifts
// late in its state, and its wing sound on fixed frames.
#include "species/species_groups.h"

namespace vel {

namespace {

namespace F = RowFlag;

// The InsectAir rows carry a force of 0 because InsectAirPush reads "Pitch" and "Move" from the
// animator and has its strengths written in. That is why the three Flight states can share one
// row: the direction comes from "Move", not from the state.
std::vector<StateRow> Plan() {
  const std::vector<Cue> steps{{"Step", 5}, {"Step", 12}};
  const std::vector<Cue> lift{{"Fly", 3}, {"Fly", 6}, {"Fly", 9}, {"Fly", 12}, {"Fly", 15}};
  // Wing beats three frames apart, on 1, 4, 7, 10 and 13. FlyAtk repeats these five among its own
  // cues, so a new rhythm has to be entered there as well.
  const std::vector<Cue> wings{{"Fly", 4}, {"Fly", 7}, {"Fly", 10}, {"Fly", 13}, {"Fly", 1}};
  return {
      {{"IdleA"}, kAlways, Push::Zero, 0, 0, {}},
      {{"Die1"}, kAlways, Push::Zero, 0, F::OnReset | F::DeathCry, {{"Growl", 1}, {"Die", 11}}},
      {{"Die2"}, kAlways, Push::Zero, 0, F::OnReset | F::DeathCry, {{"Die", 0}}},
      {{"Fall"}, kAlways, Push::Zero, 0, F::OnReset | F::Fall, {}},
      {{"Walk"}, kAlways, Push::Forward, 5, 0, steps},
      {{"Run"}, kAlways, Push::Forward, 10, F::Levitate, steps},
      {{"Walk-"}, kAlways, Push::Backward, 5, 0, steps},
      {{"Strafe+"}, kAlways, Push::Right, 5, 0, steps},
      {{"Strafe-"}, kAlways, Push::Left, 5, 0, steps},
      // Flying from the first step of the take-off, lifted only late in it.
      {{"Takeoff"}, Above(0.6f), Push::WorldUp, 50, F::Levitate | F::Jump, lift},
      {{"Takeoff"}, kAlways, Push::None, 0, F::Levitate | F::Jump, lift},
      {{"FlyAtk"},
       kAlways,
       Push::InsectAir,
       0,
       F::Levitate | F::Attack | F::GroundLift,
       {{"Atk", 2}, {"Bite", 5}, {"Bite", 10}, {"Fly", 4}, {"Fly", 7}, {"Fly", 10}, {"Fly", 13}, {"Fly", 1}}},
      {{"FlyIdleA", "FlyIdleB"},
       kAlways,
       Push::InsectAir,
       0,
       F::Levitate,
       {{"Fly", 2}, {"Fly", 4}, {"Fly", 6}, {"Fly", 8}, {"Fly", 10}}},
      {{"Flight", "FlightForw", "FlightBack"}, kAlways, Push::InsectAir, 0, F::Levitate, wings},
      {{"Landing"}, kAlways, Push::None, 0, F::Levitate, {{"Step", 9}, {"Step", 10}}},
      {{"IdleB", "IdleC", "Eat", "Drink", "Sleep"}, kAlways, Push::None, 0, F::OnReset | F::Constrained, {}},
      {{"Die-"}, kAlways, Push::None, 0, F::Constrained | F::Revive, {{"Atk", 10}}},
  };
}

// Holds a row for each cue name used in Plan. The wing beat borrows the "Bite" clip out of water,
// with a first range of 0.4 to 0.6 against 1.25 to 1.5 for the real bite.
std::vector<SoundRow> Sounds() {
  return {
      {"Step", true, {1.25f, 1.5f}, {0.1f, 0.25f}, ByMedium("Waterflush", "Smallsplash", "Smallstep"), 1},
      {"Bite", true, {1.25f, 1.5f}, {1, 1}, OneOf({"Bite"}), 1},
      {"Fly", true, {0.4f, 0.6f}, {0.1f, 0.25f}, InWaterOr("Smallsplash", "Bite"), 1},
      {"Die", true, {0.5f, 0.6f}, {1, 1}, WetOrDry("Smallsplash", "Smallstep"), 1, true},
      {"Atk", false, {1, 1.75f}, {0.25f, 0.25f}, OneOf({"Ammo2"}), 0},
      {"Growl", false, {1, 1.75f}, {0.25f, 0.25f}, OneOf({"Ammo3"}), 0},
  };
}

}  // namespace

// Does not look at the prefix: whatever table is passed becomes an insect flier, so the caller
// must choose the right one.
void CompleteInsectFlier(SpeciesTable& t) {
  t.dispatchBuilt = true;
  t.dispatch = Plan();
  t.sounds = Sounds();
  // The push constants such as k1, k0 and hoverLift are not set here, since InsectAirPush does not
  // read them.
  t.flight.insect = true;
  t.flight.fallCry = "Ammo3";
  t.flight.fallCryBelow = 0.05f;
  t.headPosDepth = 1;
  // Root turns on other axes than in the winged fliers, pitch on x and bank on y, which goes with
  // InsectAirPush moving along Root's negative up axis rather than its negative right. The hips
  // form two groups of three that take the bank on different axes. The tail mirrors the spine:
  // spineY 4 and spineX 10 give (4, 0, 10) on the spine and (-4, 0, -10) on the tail.
  t.bends = {
      {{"Root"}, BendStep::Turn::Euler, [](const BendInput& b) { return Vector3(-b.pitch, b.roll, 0); }},
      {{"Right_Front_Hip", "Right_Mid_Hip", "Left_Back_Hip"},
       BendStep::Turn::Euler,
       [](const BendInput& b) { return Vector3(b.roll, 0, 0); }},
      {{"Left_Front_Hip", "Left_Mid_Hip", "Right_Back_Hip"},
       BendStep::Turn::Euler,
       [](const BendInput& b) { return Vector3(0, b.roll, 0); }},
      {{"Spine0", "Spine1", "Head"},
       BendStep::Turn::Euler,
       [](const BendInput& b) { return Vector3(b.spineY, 0, b.spineX); }},
      {{"Tail0", "Tail1", "Tail2", "Tail3", "Tail4", "Tail5"},
       BendStep::Turn::Euler,
       [](const BendInput& b) { return Vector3(-b.spineY, 0, -b.spineX); }},
  };
  t.jaw = [](const BendInput& b) { return Vector3(0, b.lastHit, 0); };
  t.senseWritesOnGround = true;
}

}  // namespace vel
