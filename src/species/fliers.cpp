// The winged fliers, DimoLP, PteraLP and QuetLP: one flight model and one plan of states. They
// differ by their forces, voices and bones; QuetLP flies only above its stamina gate and, like
// PteraLP, plays a wind loop while airborne.
#include <cmath>

#include "species/species_groups.h"

namespace vel {

namespace {

namespace F = RowFlag;

// The prefix is the key that CompleteFlier looks up; the forces and frames are read only by Plan.
// The other differences between the species are chosen in CompleteFlier and the sound lists.
struct FlierKind {
  std::string_view prefix;
  float walk, run, back, strafe;
  int flightGrowlFrame, statioGrowlFrame, flyAtkBite;  // frames of "Atk" and of the hover bite
};

// Values are matched to fields by position, so a field inserted in the middle of FlierKind would
// silently shift them. The second row reads walk 10, run 100, back 5, strafe 8, then the frames 3,
// 2 and 8.
const FlierKind kKinds[] = {
    {"Dimo", 10, 40, 5, 8, 2, 2, 8},
    {"Ptera", 10, 100, 5, 8, 3, 2, 8},
    {"Quet", 20, 100, 10, 16, 2, 3, 7},
};

// A force of 0 in the Flight and Hover rows does not mean no push: AirPush ignores the row's force
// there and works from the table's flight constants. The Run and Lift rows do use theirs. The
// windowed Takeoff row must stay ahead of the kAlways one: at 0.7 of the state the first lifts
// with 50, at 0.3 the second applies, without Levitate or Jump.
std::vector<StateRow> Plan(const FlierKind& k) {
  // Decides which cue names are used. "Call" has a row only in QuetSounds, so it may be cued only
  // under this test.
  const bool quet = k.prefix == "Quet";
  const std::vector<Cue> steps{{"Step", 5}, {"Step", 12}};
  return {
      {{"IdleA"}, kAlways, Push::Zero, 0, 0, {}},
      {{"Die1"}, kAlways, Push::Zero, 0, F::OnReset | F::DeathCry, {{"Growl", 1}, {"Die", 11}}},
      {{"Die2"}, kAlways, Push::Zero, 0, F::OnReset | F::DeathCry, {{"Die", 0}}},
      {{"Fall"}, kAlways, Push::Zero, 0, F::OnReset | F::Fall, {}},
      {{"Walk"}, kAlways, Push::Forward, k.walk, 0, steps},
      {{"Run", "FlightToRun", "RunToFlight"},
       kAlways,
       Push::Run,
       k.run,
       F::Levitate,
       {{"Step", 5}, {"Step", 6}, {"Sniff", 7}, {"Sniff", 8}}},
      {{"Walk-"}, kAlways, Push::Backward, k.back, 0, steps},
      {{"Strafe+"}, kAlways, Push::Right, k.strafe, 0, steps},
      {{"Strafe-"}, kAlways, Push::Left, k.strafe, 0, steps},
      // The lift begins halfway through the take-off; before that it only stands.
      {{"Takeoff"}, Above(0.5f), Push::Lift, 50, F::Levitate | F::Jump, {{"Sniff", 7}, {"Sniff", 8}}},
      {{"Takeoff"}, kAlways, Push::None, 0, 0, {{"Sniff", 7}, {"Sniff", 8}}},
      {{"Flight"}, kAlways, Push::Flight, 0, F::Levitate, {{"Sniff", 5}, {"Sniff", 6}}},
      {{"FlightGrowl"}, kAlways, Push::Flight, 0, F::Levitate, {{"Atk", k.flightGrowlFrame}, {"Sniff", 5}}},
      {{"Glide"}, kAlways, Push::Flight, 0, F::Levitate, {}},
      {{"GlideGrowl"}, kAlways, Push::Flight, 0, F::Levitate, {{"Growl", 2}}},
      {{"Statio"}, kAlways, Push::Hover, 0, F::Levitate, {{"Sniff", 5}, {"Sniff", 6}}},
      {{"StatioGrowl"}, kAlways, Push::Hover, 0, F::Levitate, {{"Atk", k.statioGrowlFrame}}},
      {{"IdleD"}, kAlways, Push::Hover, 0, F::Levitate, {{quet ? "Call" : "Atk", 2}, {"Step", 10}}},
      {{"FlyAtk"},
       kAlways,
       Push::Hover,
       0,
       F::Levitate | F::Attack | F::GroundLift,
       {{"Atk", 3}, {"Bite", k.flyAtkBite}}},
      {{"Landing"}, kAlways, Push::None, 0, F::Levitate, {{"Step", 2}, {"Step", 3}}},
      {{"IdleB"},
       kAlways,
       Push::None,
       0,
       0,
       quet ? std::vector<Cue>{{"Call", 2}, {"Bite", 5}, {"Bite", 8}, {"Bite", 10}} : std::vector<Cue>{{"Atk", 2}}},
      {{"IdleC"}, kAlways, Push::None, 0, F::OnReset | F::Constrained, {}},
      {{"EatA"}, kAlways, Push::None, 0, F::OnReset | F::Constrained, {{"Food", 1}}},
      {{"EatB"}, kAlways, Push::None, 0, F::OnReset | F::Constrained, {{quet ? "Step" : "Bite", 0}}},
      {{"EatC"}, kAlways, Push::None, 0, F::OnReset, {}},
      {{"ToSleep"}, kAlways, Push::None, 0, F::OnReset | F::Constrained, {}},
      {{"Sleep"}, kAlways, Push::None, 0, F::OnReset | F::Constrained, {{"Repose", 1}}},
      {{"Die-"}, kAlways, Push::None, 0, F::Constrained | F::Revive, {{"Atk", 2}}},
  };
}

// Must hold a row for each cue name that Plan gives DimoLP and PteraLP. False for `dimo` means
// PteraLP. Bite, Step, Sniff, Repose and Food are the same for both species; the rest differ in
// clips and ranges.
std::vector<SoundRow> DimoOrPteraSounds(bool dimo) {
  // "Atk" is one draw of four equal chances, two of them silent.
  return {
      {"Growl", false, dimo ? Range{1.5f, 1.75f} : Range{1, 1.25f}, dimo ? Range{0.5f, 0.5f} : Range{1, 1},
       dimo ? OneOf({"Dimo1", "Dimo3"}) : OneOf({"Ptera2"}), 0},
      {"Atk",
       false,
       dimo ? Range{1, 1.75f} : Range{1.5f, 1.75f},
       {1, 1},
       dimo ? OneOf({"Dimo1", "Dimo2", "", ""}) : OneOf({"Ptera1", "Ptera3", "", ""}),
       0},
      {"Bite", true, {1.5f, 1.75f}, {0.5f, 0.5f}, OneOf({"Bite"}), 1},
      {"Step", true, {0.75f, 1.25f}, {0.25f, 0.5f}, ByMedium("Waterflush", "Smallsplash", "Smallstep"), 1},
      {"Sniff", true, {1.5f, 1.75f}, {0.1f, 0.2f}, InWaterOr("Waterflush", "Sniff2", {{0.25f, 0.5f}, {0.1f, 0.2f}}), 1},
      {"Die",
       true,
       {0.8f, 1},
       dimo ? Range{0.5f, 0.5f} : Range{1, 1},
       dimo ? WetOrDry("Medsplash", "Medstep") : WetOrDry("Largesplash", "Bigstep"),
       1,
       true},
      {"Repose", false, {3, 3.25f}, {0.25f, 0.25f}, OneOf({"Idlecarn"}), 0},
      {"Food", false, {3, 3.25f}, {0.1f, 0.1f}, OneOf({"Swallow"}), 0},
  };
}

// Has the same row names as the other fliers' list plus "Call", which Plan cues in IdleB and IdleD
// for this species.
std::vector<SoundRow> QuetSounds() {
  return {
      {"Growl", false, {1, 1.25f}, {1, 1}, OneOf({"Quet2"}), 0},
      {"Atk", false, {1, 1.25f}, {1, 1}, OneOf({"Quet1", "Quet2"}), 0},
      {"Call", false, {0.8f, 1}, {0.8f, 0.8f}, OneOf({"Quet1", "Quet2", "Quet3"}), 0},
      // It bites with its step clip, so the bite grows with the creature.
      {"Bite", true, {1.5f, 1.75f}, {0.25f, 0.25f}, OneOf({"Bigstep"}), 1},
      {"Step", true, {0.75f, 1.25f}, {0.25f, 0.5f}, ByMedium("Waterflush", "Medsplash", "Medstep"), 1},
      {"Sniff", true, {1.5f, 1.75f}, {0.1f, 0.2f}, InWaterOr("Waterflush", "Sniff2"), 1},
      {"Die", true, {1, 1.25f}, {1, 1}, WetOrDry("Largesplash", "Bigstep"), 1, true},
      {"Repose", false, {1, 1.25f}, {0.25f, 0.25f}, OneOf({"Idlecarn"}), 0},
      {"Food", false, {1, 1.25f}, {0.1f, 0.1f}, OneOf({"Swallow"}), 0},
  };
}

// Expects a <= b. A NaN fails both comparisons and is returned unchanged.
float Clamp(float v, float a, float b) { return v < a ? a : v > b ? b : v; }

// Wings, hands and neck follow the body pitch and bank; the outer segments take a share of the
// bank: a third for DimoLP, a half for the others, and at the hands a half or all of it.
template <int outerShare, int handShare>
std::vector<BendStep> WingBends(bool quet) {
  // The two shares are template parameters, so the lambdas can use them without a capture.
  // CompleteFlier picks <3, 2> for DimoLP and <2, 1> for the other two.
  std::vector<BendStep> bends;
  // Root takes the whole pitch and bank. ReadFlightStep takes the flight axis from this bone, so
  // these angles also steer the push of the Flight state.
  bends.push_back({{"Root"}, BendStep::Turn::Euler, [](const BendInput& b) { return Vector3(b.roll, b.pitch, 0); }});
  if (quet) {
    // Reacts to positive pitch only, up to 35 degrees: a pitch of 50 gives -35 here and 35 on the
    // left wing, while a pitch of -20 gives 0 on both.
    bends.push_back({{"Right_Wing0"}, BendStep::Turn::Euler, [](const BendInput& b) {
                       return Vector3(b.roll / 2, 0, Clamp(-b.pitch, -35, 0));
                     }});
    bends.push_back({{"Left_Wing0"}, BendStep::Turn::Euler, [](const BendInput& b) {
                       return Vector3(b.roll / 2, 0, Clamp(b.pitch, 0, 35));
                     }});
    // The bank limits are uneven, so the wings differ in a turn: a roll of 20 gives -15 on the
    // right and 10 on the left. The half share is written out in this branch, so changing
    // outerShare does not affect it.
    bends.push_back({{"Right_Wing0>"}, BendStep::Turn::Euler, [](const BendInput& b) {
                       return Vector3(0, Clamp(-b.roll, -15, 10), Clamp(b.pitch, 0, 90) + std::fabs(b.roll) / 2);
                     }});
    bends.push_back({{"Left_Wing0>"}, BendStep::Turn::Euler, [](const BendInput& b) {
                       return Vector3(0, Clamp(b.roll, -15, 10), Clamp(-b.pitch, -90, 0) - std::fabs(b.roll) / 2);
                     }});
  } else {
    // The middle angle moves one wing at a time: a roll of -20 gives -20 on the right wing and 0
    // on the left, and a roll of 20 the reverse.
    bends.push_back({{"Right_Wing0"}, BendStep::Turn::Euler, [](const BendInput& b) {
                       return Vector3(b.roll / 2, Clamp(b.roll, -35, 0), Clamp(-b.pitch, -35, 0));
                     }});
    bends.push_back({{"Left_Wing0"}, BendStep::Turn::Euler, [](const BendInput& b) {
                       return Vector3(b.roll / 2, Clamp(-b.roll, -35, 0), Clamp(b.pitch, 0, 35));
                     }});
    // The bank is added as an absolute value, so both wings bend by the same amount whichever way
    // the body leans. For DimoLP, a pitch of 20 and a roll of -30 give 20 + 30 / 3 = 30 here and
    // -30 on the left.
    bends.push_back({{"Right_Wing0>"}, BendStep::Turn::Euler, [](const BendInput& b) {
                       return Vector3(0, 0, Clamp(b.pitch, 0, 90) + std::fabs(b.roll) / outerShare);
                     }});
    bends.push_back({{"Left_Wing0>"}, BendStep::Turn::Euler, [](const BendInput& b) {
                       return Vector3(0, 0, Clamp(-b.pitch, -90, 0) - std::fabs(b.roll) / outerShare);
                     }});
  }
  // Each hand turns against the outer segment of its own wing. With the same pitch of 20 and roll
  // of -30, DimoLP's right hand gets -20 - 30 / 2 = -35 and the left one 35.
  bends.push_back({{"Right_Hand"}, BendStep::Turn::Euler, [](const BendInput& b) {
                     return Vector3(0, 0, Clamp(-b.pitch, -90, 0) - std::fabs(b.roll) / handShare);
                   }});
  bends.push_back({{"Left_Hand"}, BendStep::Turn::Euler, [](const BendInput& b) {
                     return Vector3(0, 0, Clamp(b.pitch, 0, 90) + std::fabs(b.roll) / handShare);
                   }});
  return bends;
}

}  // namespace

// Finds the species by prefix and fills in its table; with a prefix that is not in kKinds the
// table is left untouched.
void CompleteFlier(SpeciesTable& t) {
  for (const FlierKind& k : kKinds) {
    if (k.prefix != t.prefix) continue;
    const bool dimo = k.prefix == "Dimo", quet = k.prefix == "Quet";
    t.dispatchBuilt = true;
    t.dispatch = Plan(k);
    t.sounds = quet ? QuetSounds() : DimoOrPteraSounds(dimo);
    FlightConstants& f = t.flight;
    // AirPush computes the flight push as |Pitch| * k1 + k0, so k0 is what remains in level
    // flight. At a Pitch of 0.5 DimoLP gets 0.5 * 50 + 100 = 125 and the others 250.
    f.k1 = dimo ? 50 : 100;
    f.k0 = dimo ? 100 : 200;
    // With 0, AirPush skips the vertical push while hovering, so "Pitch" does not raise or lower
    // QuetLP there. For the others a Pitch of 0.5 pushes down with 50.
    f.hoverLift = quet ? 0 : 100;
    // WindLoop plays this on the creature's third audio source; without one it logs a warning once
    // and stays silent.
    f.wind = !dimo;
    f.fallCry = dimo ? "Dimo2" : quet ? "Quet2" : "Ptera2";
    if (quet) {
      // The comparison with the gate is strict: at a stamina of exactly 5 it cannot fly. The gated
      // pair replaces k1 and k0 when a Run state is aloft, so a Pitch of 0.5 gives 0.5 * 150 + 300
      // = 375.
      f.gated = true;
      f.gate = 5;
      f.gatedK1 = 150;
      f.gatedK0 = 300;
      f.alarm = "Quet3";
      f.rushingAir = true;
    }
    // This assignment replaces the whole list, so it has to come before the neck and tail are
    // appended.
    t.bends = dimo ? WingBends<3, 2>(false) : WingBends<2, 1>(quet);
    // DimoLP ends up with five bones, the others with eight; Head is added last to keep the chain
    // in order.
    std::vector<std::string_view> neck{"Neck0", "Neck1", "Neck2", "Neck3"};
    if (!dimo) neck.insert(neck.end(), {"Neck4", "Neck5", "Neck6"});
    neck.push_back("Head");
    // The axes and signs are this rig's own and differ from the charging quadrupeds', which use
    // (headY, headTwist, headX).
    t.bends.push_back({neck, BendStep::Turn::Euler,
                       [](const BendInput& b) { return Vector3(-b.headTwist, -b.headY, b.headX); }, true});
    // Only DimoLP gets a tail bend. It turns against the spine: a spineX of 10 gives -10.
    if (dimo)
      t.bends.push_back({{"Tail0", "Tail1", "Tail2", "Tail3", "Tail4", "Tail5"},
                         BendStep::Turn::Euler,
                         [](const BendInput& b) { return Vector3(0, 0, -b.spineX); }});
    t.jaw = [](const BendInput& b) { return Vector3(0, b.lastHit, 0); };
    t.senseWritesOnGround = true;
  }
}

}  // namespace vel
