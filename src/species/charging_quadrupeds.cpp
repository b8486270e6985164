// The charging quadrupeds: StyraLP and TricLP share one state list, ProtoLP has a shorter one.
// They attack by running at their foe. StyraLP plays its clips directly; TricLP and ProtoLP
// choose them in a second stage.
#include "species/quadruped_families.h"

namespace vel::quadruped {

namespace {

namespace F = RowFlag;

// Builds the list in three parts: the shared Opening rows, the charging rows, then the shared
// Grazing rows. Order matters where a state is listed twice: the StepAtk row with a time window
// stands before its kAlways row, which alone would cover the whole state. At 0.2 of the state the
// creature is pushed with f.run; at 0.6 the second row gives Push::Zero, with the Attack flag
// still set.
std::vector<StateRow> ChargingPlan(const Forces& f) {
  // One growl on frame 2 and steps on frames 3 and 6. RunGrowl, both StepAtk rows and RunAtk1
  // share it, so an edit here is heard in all of them.
  const std::vector<Cue> charge = {{"Growl", 2}, {"Step", 3}, {"Step", 6}};
  std::vector<StateRow> rows = Opening(f);
  Append(
      rows,
      {
          {{"ToEatA", "ToEatC", "ToIdle2C"}, kAlways, Push::Forward, f.walk, 0, {{"Step", 9}}},
          {{"Run"}, kAlways, Push::Forward, f.run, F::EaseRoll, {{"Step", 3}, {"Step", 6}}},
          {{"RunGrowl"}, kAlways, Push::Forward, f.run, F::EaseRoll, charge},
          // A short charge, then it holds its ground still counting as attacking.
          {{"StepAtk1", "StepAtk2"}, UpTo(0.3f), Push::Forward, f.run, F::EaseRoll | F::Attack, charge},
          {{"StepAtk1", "StepAtk2"}, kAlways, Push::Zero, 0, F::EaseRoll | F::Attack, charge},
          {{"RunAtk1"}, kAlways, Push::Forward, f.run, F::EaseRoll | F::Attack, charge},
          {{"RunAtk2"}, Below(0.5f), Push::Forward, f.run, F::EaseRoll | F::Attack, {{"Growl", 2}, {"Slip", 6}}},
          {{"Step1-", "Step2-", "ToSit1", "ToIdle1C", "ToIdle1D"}, kAlways, Push::Backward, f.back, 0, {{"Step", 9}}},
          {{"Strafe1-", "Strafe2+"}, kAlways, Push::Right, f.side, 0, {{"Step", 5}, {"Step", 12}}},
          {{"Strafe1+", "Strafe2-"}, kAlways, Push::Left, f.side, 0, {{"Step", 5}, {"Step", 12}}},
          {{"SitGrowl"}, kAlways, Push::None, 0, F::Constrained, {{"Growl", 2}}},
          {{"Idle1B", "Idle2B"}, kAlways, Push::None, 0, 0, {{"Growl", 2}, {"Slip", 3}}},
          {{"Idle1C"}, kAlways, Push::None, 0, 0, {{"Growl", 2}, {"Step", 5}, {"Step", 6}, {"Sniff", 9}}},
          {{"Idle1D"}, kAlways, Push::None, 0, 0, {{"Sniff", 1}, {"Growl", 4}, {"Step", 9}, {"Step", 11}}},
          {{"Idle2C"}, kAlways, Push::None, 0, F::OnReset, {{"Sniff", 1}}},
          {{"IdleAtk1", "IdleAtk2"}, kAlways, Push::None, 0, F::Attack, {{"Growl", 2}, {"Step", 5}, {"Step", 6}}},
          {{"Die1-", "Die2-"}, kAlways, Push::None, 0, F::Revive, {{"Growl", 3}}},
      });
  Append(rows, Grazing());
  return rows;
}

// Stands alone: it takes nothing from Opening or Grazing, so a change to those shared rows does
// not reach ProtoLP. The sign in a strafe name is no direction to rely on across species: here
// "Strafe-" pushes right, while in the winged fliers' plan "Strafe+" does. RunAtk2 has a row for
// its first half only.
std::vector<StateRow> ProtoPlan() {
  const Forces f{15, 80, 15, 8};
  // A separate copy of the cues in ChargingPlan; retiming the charge for all three species means
  // changing both.
  const std::vector<Cue> charge = {{"Growl", 2}, {"Step", 3}, {"Step", 6}};
  return {
      {{"IdleA"}, kAlways, Push::Zero, 0, 0, {}},
      {{"Die"}, kAlways, Push::Zero, 0, F::OnReset | F::Constrained | F::DeathCry, {{"Growl", 2}, {"Die", 12}}},
      {{"Walk"}, kAlways, Push::Forward, f.walk, 0, {{"Step", 6}, {"Step", 13}}},
      {{"WalkGrowl"}, kAlways, Push::Forward, f.walk, 0, {{"Growl", 1}, {"Step", 6}, {"Step", 13}}},
      {{"Run"}, kAlways, Push::Forward, f.run, F::EaseRoll, {{"Step", 3}, {"Step", 6}}},
      {{"RunGrowl"}, kAlways, Push::Forward, f.run, F::EaseRoll, charge},
      {{"RunAtk1"}, kAlways, Push::Forward, f.run, F::EaseRoll | F::Attack, charge},
      {{"RunAtk2"}, Below(0.5f), Push::Forward, f.run, F::EaseRoll | F::Attack, {{"Growl", 2}, {"Slip", 6}}},
      {{"Walk-"}, kAlways, Push::Backward, f.back, 0, {{"Step", 4}, {"Step", 11}}},
      {{"WalkGrowl-"}, kAlways, Push::Backward, f.back, 0, {{"Growl", 1}, {"Step", 4}, {"Step", 11}}},
      {{"Strafe-"}, kAlways, Push::Right, f.side, 0, {{"Step", 5}, {"Step", 12}}},
      {{"Strafe+"}, kAlways, Push::Left, f.side, 0, {{"Step", 5}, {"Step", 12}}},
      {{"EatA"}, kAlways, Push::None, 0, 0, {{"Chew", 10}}},
      {{"EatB"}, kAlways, Push::None, 0, 0, {{"Chew", 1}, {"Chew", 4}, {"Chew", 8}, {"Chew", 12}}},
      {{"EatC"}, kAlways, Push::None, 0, F::OnReset, {}},
      {{"ToSit", "SitIdle", "ToSit-"}, kAlways, Push::None, 0, F::Constrained, {}},
      {{"Sleep"}, kAlways, Push::None, 0, F::OnReset | F::Constrained, {{"Repose", 2}}},
      {{"SitGrowl"}, kAlways, Push::None, 0, F::Constrained, {{"Growl", 2}}},
      {{"IdleB"}, kAlways, Push::None, 0, F::OnReset | F::Constrained, {{"Sniff", 2}, {"Sniff", 5}, {"Sniff", 8}}},
      {{"IdleC"}, kAlways, Push::None, 0, 0, {{"Growl", 2}, {"Step", 5}, {"Step", 6}, {"Sniff", 9}}},
      {{"IdleD"}, kAlways, Push::None, 0, 0, {{"Growl", 2}, {"Slip", 3}}},
      {{"IdleE"}, kAlways, Push::None, 0, 0, {{"Sniff", 1}, {"Growl", 4}, {"Step", 9}, {"Step", 11}}},
      {{"IdleAtk"}, kAlways, Push::None, 0, F::Attack, {{"Growl", 2}, {"Step", 5}, {"Step", 6}}},
      {{"Die-"}, kAlways, Push::None, 0, F::Constrained | F::Revive, {{"Growl", 3}}},
  };
}

// Any prefix other than "Styra" and "Tric" falls through to the Proto voices without an error, so
// a new species needs its own line here. The views point at string literals and stay valid after
// the return.
std::vector<std::string_view> Voices(std::string_view prefix) {
  if (prefix == "Styra") return {"Styra1", "Styra2", "Styra3", "Styra4"};
  if (prefix == "Tric") return {"Tric1", "Tric2", "Tric3", "Tric4"};
  return {"Proto1", "Proto2", "Proto3", "Proto4"};
}

}  // namespace

// Fills in the table from its prefix, which must be set before the call. The dispatch and the
// sounds are chosen together, because the cue names in one are the row names in the other: a cue
// renamed in a plan has to be renamed in the matching sound list too.
void CompleteCharging(SpeciesTable& t) {
  const std::string_view p = t.prefix;
  t.roll = {10, 0.1f, 20};
  // Shared by the rows without a range of their own: Growl and Die for ProtoLP, and Growl, Chew
  // and Slip for the other two.
  const Range usual{1, 1.25f};
  if (p == "Proto") {
    t.dispatch = ProtoPlan();
    t.sounds = {Voice("Growl", usual, 1, Voices(p)),
                Voice("Chew", {2, 2.25f}, 0.5f, {"Chew"}),
                Voice("Sniff", {2, 2.5f}, 0.25f, {"Sniff2"}),
                Voice("Repose", {3.5f, 3.75f}, 0.25f, {"Idleherb"}),
                Body("Step", {0.75f, 1.25f}, {0.25f, 0.5f}, ByMedium("Waterflush", "Medsplash", "Smallstep")),
                Body("Slip", {2, 2.25f}, {0.5f, 0.5f}, WetOrDry("Largesplash", "Slip")),
                Body("Die", usual, {0.5f, 0.75f}, WetOrDry("Medsplash", "Smallstep"), true)};
  } else {
    // This branch takes every prefix but "Proto". TricLP differs from StyraLP only in the first
    // force, 18 against 15; the other three are the same for both.
    t.dispatch = ChargingPlan({p == "Tric" ? 18.0f : 15.0f, 100, 10, 8});
    // The Step row is the one that separates the two species beyond their voices: StyraLP has the
    // narrower range, 0.5 to 0.75, and picks its clip through InMedium, while TricLP goes through
    // ByMedium with the same three clip names.
    t.sounds = {Voice("Growl", usual, 1, Voices(p)),
                Voice("Chew", usual, 0.5f, {"Chew"}),
                Voice("Sniff", {1.2f, 1.5f}, 0.25f, {"Sniff2"}),
                Voice("Repose", {1.5f, 1.75f}, 0.25f, {"Idleherb"}),
                Body("Step", p == "Styra" ? Range{0.5f, 0.75f} : Range{0.75f, 1.25f}, {0.25f, 0.5f},
                     p == "Styra" ? InMedium("Waterflush", "Medsplash", "Medstep")
                                  : ByMedium("Waterflush", "Medsplash", "Medstep")),
                Body("Slip", usual, {0.5f, 0.5f}, WetOrDry("Largesplash", "Slip")),
                Body("Die", {1.5f, 1.75f}, {1, 1}, WetOrDry("Largesplash", "Largestep"), true)};
  }
  // Assigned for every species, so the flag is also cleared for TricLP and ProtoLP. The Step row
  // above tests the same prefix to choose InMedium; keep the two choices in step.
  t.directSounds = p == "Styra";
  // Shared by all three species, so their neck and tail bones must fit the same patterns. The neck
  // function reorders its input: headY 5, headTwist 0 and headX 12 give the angles (5, 0, 12).
  SetBends(t,
           {{BonesOf(t, "Neck0-3 Head"), BendStep::Turn::Euler,
             [](const BendInput& b) { return Vector3(b.headY, b.headTwist, b.headX); }, true}},
           PlainTail(t, "Tail0-8"));
}

}  // namespace vel::quadruped
