// The large bipeds: RexLP, BaryLP, CarnLP and SpinoLP share one state set and dispatch (the long
// plan); PachyLP has a shorter set of its own. They differ otherwise by voices, two volumes,
// their pain voices and whether their idles stop the body.
#include "species/species_groups.h"

namespace vel {

namespace {

namespace F = RowFlag;

// Fills in a large biped's SpeciesTable: rows that tie animation states to pushes, flags and sound
// cues, the sound rows those cues name, and the turns of bones and jaw. CompleteLargeBiped is the
// way in and picks one of two plans by t.prefix. Plan and sounds are tied by name alone: the cue
// {"Bite", 9} refers to the row named Bite in the same species' sound table. Some states have
// several rows with different conditions, so conditions, state lists and row order have to be
// changed together.
std::vector<StateRow> LongPlan() {
  // Step1+ shows the split: its Above(0.5f) row has the footfall but no push, its Below(0.5f) row
  // pushes with 50 but has no cue. A state dropped from one of the two lists loses that half.
  // StepAtk1 and StepAtk2 pair the first list with a Below(0.6f) row, so at 0.55 both conditions
  // hold and the row without a push is the earlier one.
  return {
      {{"Idle1A", "Idle2A"}, kAlways, Push::Zero, 0, 0, {}},
      {{"Die1"}, kAlways, Push::Zero, 0, F::OnReset | F::DeathCry, {{"Atk", 2}, {"Die", 12}}},
      {{"Die2"}, kAlways, Push::Zero, 0, F::OnReset | F::DeathCry, {{"Atk", 2}, {"Die", 10}}},
      // Steps and transitions step forward in their first half and put the foot down after it.
      {{"Step1+", "Step2+", "ToIdle1C", "ToIdle2B", "ToIdle2D", "ToEatA", "ToEatC", "StepAtk1", "StepAtk2"},
       Above(0.5f),
       Push::None,
       0,
       0,
       {{"Step", 9}}},
      {{"WalkGrowl"}, kAlways, Push::Forward, 50, 0, {{"Growl", 1}, {"Step", 6}, {"Step", 13}}},
      {{"Walk"}, kAlways, Push::Forward, 50, 0, {{"Step", 6}, {"Step", 13}}},
      {{"Step1+", "Step2+", "ToIdle2B", "ToIdle1C", "ToIdle2D", "ToEatA", "ToEatC"},
       Below(0.5f),
       Push::Forward,
       50,
       0,
       {}},
      {{"RunGrowl"}, kAlways, Push::Forward, 128, F::EaseRoll, {{"Growl", 1}, {"Step", 6}, {"Step", 13}}},
      {{"Run"}, kAlways, Push::Forward, 128, F::EaseRoll, {{"Step", 6}, {"Step", 13}}},
      {{"WalkAtk1", "WalkAtk2"},
       kAlways,
       Push::Forward,
       128,
       F::EaseRoll | F::Attack,
       {{"Atk", 2}, {"Step", 6}, {"Bite", 9}, {"Step", 13}}},
      {{"StepAtk1", "StepAtk2"}, Below(0.6f), Push::Forward, 128, F::EaseRoll | F::Attack, {{"Atk", 2}, {"Bite", 5}}},
      {{"Step1-", "Step2-", "ToSleep2"}, Between(0.4f, 0.8f), Push::Backward, 50, 0, {{"Step", 12}}},
      {{"Strafe1-", "Strafe2+"}, kAlways, Push::Right, 25, 0, {{"Step", 6}, {"Step", 13}}},
      {{"Strafe1+", "Strafe2-"}, kAlways, Push::Left, 25, 0, {{"Step", 6}, {"Step", 13}}},
      {{"IdleAtk1", "IdleAtk2"}, kAlways, Push::Zero, 0, F::Attack, {{"Atk", 1}, {"Step", 3}, {"Bite", 6}}},
      {{"EatA"}, kAlways, Push::None, 0, F::OnReset | F::Constrained, {{"Food", 4}, {"Bite", 5}}},
      {{"EatB", "EatC"}, kAlways, Push::None, 0, F::OnReset | F::Constrained, {}},
      {{"Sleep"}, kAlways, Push::None, 0, F::OnReset | F::Constrained, {{"Repose", 2}}},
      {{"ToSleep1", "ToSleep2"}, kAlways, Push::None, 0, F::OnReset | F::Constrained, {}},
      {{"ToIdle2A"}, kAlways, Push::IdleStop, 0, 0, {{"Sniff", 1}}},
      {{"Idle1B"}, kAlways, Push::IdleStop, 0, 0, {{"Growl", 2}}},
      {{"Idle1C"}, kAlways, Push::IdleStop, 0, 0, {{"Sniff", 4}, {"Sniff", 7}, {"Sniff", 10}}},
      {{"Idle2B"}, kAlways, Push::IdleStop, 0, F::OnReset, {{"Bite", 4}, {"Bite", 6}, {"Bite", 8}}},
      {{"Idle2C"}, kAlways, Push::IdleStop, 0, 0, {{"Growl", 2}}},
      {{"Idle2D"}, kAlways, Push::IdleStop, 0, F::OnReset, {{"Atk", 2}}},
      {{"Die1-", "Die2-"}, kAlways, Push::None, 0, F::Constrained | F::Revive, {{"Growl", 3}}},
  };
}

// Works only with PachySounds: it cues Chew, which the long plan's sounds lack, and never Bite or
// Food. Cue lists are not in frame order, as RunGrowl names Step at 4 and 12 before Growl at 1, so
// position in a list says nothing about time.
std::vector<StateRow> PachyPlan() {
  return {
      {{"IdleA"}, kAlways, Push::Zero, 0, 0, {}},
      {{"Die"}, kAlways, Push::Zero, 0, F::OnReset | F::DeathCry, {{"Atk", 1}, {"Die", 12}}},
      {{"WalkGrowl"}, kAlways, Push::Forward, 48, 0, {{"Growl", 1}, {"Step", 6}, {"Step", 13}}},
      {{"Walk"}, kAlways, Push::Forward, 48, 0, {{"Step", 6}, {"Step", 13}}},
      {{"Run"}, kAlways, Push::Forward, 128, F::EaseRoll, {{"Step", 4}, {"Step", 12}}},
      {{"RunGrowl"}, kAlways, Push::Forward, 128, F::EaseRoll, {{"Step", 4}, {"Step", 12}, {"Growl", 1}}},
      {{"RunAtk"}, Below(0.6f), Push::Forward, 128, F::EaseRoll | F::Attack, {{"Step", 4}, {"Step", 12}, {"Atk", 3}}},
      {{"Walk-"}, kAlways, Push::Backward, 40, 0, {{"Step", 4}, {"Step", 12}}},
      {{"WalkGrowl-"}, kAlways, Push::Backward, 40, 0, {{"Step", 4}, {"Step", 12}, {"Growl", 1}}},
      {{"Strafe-"}, kAlways, Push::Right, 20, 0, {{"Step", 4}, {"Step", 10}}},
      {{"Strafe+"}, kAlways, Push::Left, 20, 0, {{"Step", 4}, {"Step", 10}}},
      {{"IdleAtk"}, kAlways, Push::Zero, 0, F::Attack, {{"Atk", 2}, {"Step", 3}}},
      {{"EatA"}, kAlways, Push::None, 0, 0, {{"Chew", 10}}},
      {{"EatB"}, kAlways, Push::None, 0, 0, {{"Chew", 1}, {"Chew", 4}, {"Chew", 8}, {"Chew", 12}}},
      {{"EatC"}, kAlways, Push::None, 0, F::OnReset, {}},
      {{"ToSleep"}, kAlways, Push::None, 0, F::OnReset | F::Constrained, {}},
      {{"Sleep"}, kAlways, Push::None, 0, F::OnReset | F::Constrained, {{"Repose", 2}}},
      {{"ToSleep-"}, kAlways, Push::None, 0, F::Constrained, {{"Sniff", 1}}},
      {{"IdleB"}, kAlways, Push::None, 0, 0, {{"Growl", 2}}},
      {{"IdleC"}, kAlways, Push::None, 0, F::OnReset, {{"Sniff", 1}}},
      {{"IdleD"}, kAlways, Push::None, 0, 0, {{"Growl", 2}}},
      {{"Die-"}, kAlways, Push::None, 0, F::Constrained | F::Revive, {{"Growl", 3}}},
  };
}

// The long plan's sounds with one species' voices.
std::vector<SoundRow> LongPlanSounds(std::vector<std::string_view> growl, std::vector<std::string_view> atk,
                                     float atkVolume, float foodVolume) {
  // A volume passed twice makes a range without spread: atkVolume 0.6 gives {0.6, 0.6}, while
  // steps vary from 0.25 to 0.5. Both voice lists are moved into their rows and must not be read
  // again after that. Step writes false in the seventh place, which is true for Die, only to reach
  // the eighth.
  return {
      {"Growl", false, {1, 1.25f}, {1, 1}, OneOf(std::move(growl)), 0},
      {"Bite", true, {0.5f, 0.75f}, {2, 2}, OneOf({"Bite"}), 1},
      {"Repose", false, {0.75f, 1.25f}, {0.25f, 0.25f}, OneOf({"Idlecarn"}), 0},
      {"Die", true, {1, 1.25f}, {1, 1}, WetOrDry("Largesplash", "Largestep"), 1, true},
      {"Step", true, {0.75f, 1.25f}, {0.25f, 0.5f}, ByMedium("Waterflush", "Largesplash", "Bigstep"), 1, false, true},
      {"Atk", false, {0.75f, 1.75f}, {atkVolume, atkVolume}, OneOf(std::move(atk)), 0},
      {"Sniff", false, {1, 1.25f}, {0.5f, 0.5f}, OneOf({"Sniff1"}), 0},
      {"Food", false, {1, 1.25f}, {foodVolume, foodVolume}, OneOf({"Swallow"}), 0},
  };
}

// Has a row for each of the seven names PachyPlan cues. The fall uses the same Medsplash and
// Medstep clips as the footsteps, only at full volume.
std::vector<SoundRow> PachySounds() {
  return {
      {"Growl", false, {1, 1.25f}, {1, 1}, OneOf({"Pachy1", "Pachy3"}), 0},
      {"Atk", false, {1, 1.25f}, {1, 1}, OneOf({"Pachy2", "Pachy4"}), 0},
      {"Chew", false, {1, 1.25f}, {0.5f, 0.5f}, OneOf({"Chew"}), 0},
      {"Sniff", false, {1.25f, 1.5f}, {0.5f, 0.5f}, OneOf({"Sniff2"}), 0},
      {"Repose", false, {1, 1.25f}, {0.25f, 0.25f}, OneOf({"Idleherb"}), 0},
      {"Step", true, {0.75f, 1.25f}, {0.25f, 0.5f}, ByMedium("Waterflush", "Medsplash", "Medstep"), 1, false, true},
      {"Die", true, {1, 1.25f}, {1, 1}, WetOrDry("Medsplash", "Medstep"), 1, true},
  };
}

// The tail turns against spineX: a value of 12 gives each of the five bones (0, 0, -12). Both
// plans use this step.
BendStep TailBend() {
  return {{"Tail2", "Tail3", "Tail4", "Tail5", "Tail6"}, BendStep::Turn::Euler, [](const BendInput& b) {
            return Vector3(0, 0, -b.spineX);
          }};
}

// Both hips take the same turn, so a roll of 10 gives (-10, 0, 0) left and right. The small bipeds
// differ here: their left hip turns about y with the opposite sign.
BendStep HipRoll() {
  return {
      {"Right_Hips", "Left_Hips"}, BendStep::Turn::Euler, [](const BendInput& b) { return Vector3(-b.roll, 0, 0); }};
}

// The sign is positive for bipeds, while the quadrupeds use -lastHit. A lastHit of 0 gives no
// turn.
Vector3 OpenJaw(const BendInput& b) { return {b.lastHit, 0, 0}; }

}  // namespace

// The prefix must be set before the call, since each choice below hangs on it. A prefix other than
// Pachy takes the long plan, but its sounds need an exact match further down, so a new species on
// that plan also needs its own LongPlanSounds line.
void CompleteLargeBiped(SpeciesTable& t) {
  t.dispatchBuilt = true;
  t.jaw = OpenJaw;
  if (t.prefix == "Pachy") {
    t.dispatch = PachyPlan();
    t.sounds = PachySounds();
    t.roll = {10, 0.05f, 30};
    // With headY 5, headX 10 and headTwist 3, a spine bone gets (-5, 0, 10) and a neck bone (-5,
    // -3, 10). The neck step, the one that reads headTwist, is also the one that sets the last
    // field to true.
    t.bends = {
        {{"Spine0", "Spine1", "Spine2"},
         BendStep::Turn::Euler,
         [](const BendInput& b) { return Vector3(-b.headY, 0, b.headX); }},
        {{"Neck0", "Neck1", "Neck2", "Head"},
         BendStep::Turn::Euler,
         [](const BendInput& b) { return Vector3(-b.headY, -b.headTwist, b.headX); },
         true},
        TailBend(),
        HipRoll(),
    };
    // Without this return the long plan's dispatch, roll and bends would overwrite the ones just
    // set. It also means stopInIdles is not touched for PachyLP.
    return;
  }
  t.dispatch = LongPlan();
  t.roll = {5, 0.05f, 20};
  // Only RexLP stops its body in its idles; the other three leave it to drift there.
  t.stopInIdles = t.prefix == "Rex";
  // At most one of these four lines runs. The last two arguments are the attack and food volumes:
  // BaryLP attacks at 0.6 and SpinoLP swallows at 0.1, and the other values are 0.5.
  if (t.prefix == "Rex") t.sounds = LongPlanSounds({"Rex1", "Rex2", "Rex5"}, {"Rex3", "Rex4"}, 0.5f, 0.5f);
  if (t.prefix == "Bary") t.sounds = LongPlanSounds({"Bary1", "Bary2"}, {"Bary3", "Bary4"}, 0.6f, 0.5f);
  if (t.prefix == "Carn") t.sounds = LongPlanSounds({"Carn1", "Carn2"}, {"Carn3", "Carn4"}, 0.5f, 0.5f);
  if (t.prefix == "Spino") t.sounds = LongPlanSounds({"Spino1", "Spino2"}, {"Spino3", "Spino4"}, 0.5f, 0.1f);
  // Spine1 is held but not bent.
  t.bends = {
      {{"Spine0", "Spine2", "Neck0", "Neck1", "Neck2", "Head"},
       BendStep::Turn::ZThenX,
       [](const BendInput& b) { return Vector3(-b.headY, 0, b.headX); }},
      TailBend(),
      HipRoll(),
  };
}

}  // namespace vel
