// The sprawling walkers, whose legs stand out to the sides: DimeLP walks on land; SarcoLP walks
// and, submerged, swims along its Root bone, with a set of swimming states and a head that
// looks at targets only while it stands on the ground. They share one state list.
#include "species/species_groups.h"

namespace vel {

namespace {

namespace F = RowFlag;

struct Forces {
  // Push strengths for the rows of the plan that move the body, picked per species: a SarcoLP walk
  // row gets 30, a DimeLP one 18.
  float walk, run, back, side;
};

// Builds the shared rows first, then appends the ones only one species has. The few shared rows
// that differ choose their force, cue frame or names by `sarco` in place.
std::vector<StateRow> SprawlingPlan(bool sarco) {
  const Forces f = sarco ? Forces{30, 75, 20, 8} : Forces{18, 60, 15, 8};
  const std::vector<Cue> steps = {{"Step", 6}, {"Step", 13}};
  // Same step frames as `steps`, so a growling walk or run keeps its footfalls at 6 and 13.
  const std::vector<Cue> growlSteps = {{"Growl", 2}, {"Step", 6}, {"Step", 13}};
  // This list and `backs` must be finished before `rows` is built, since their names go into it
  // there: SarcoLP ends with three deaths, DimeLP with two.
  std::vector<std::string_view> deaths = {"Die1", "Die2"};
  std::vector<std::string_view> backs = {"Step1-", "Step2-", "ToIdle2C", "ToEatA"};
  // SarcoLP eats in one state only (EatA): it has no way into a second one.
  if (sarco)
    deaths.push_back("SwimDie");
  else
    backs.insert(backs.end(), {"ToEatC", "ToSleep2"});
  // WalkAtk takes the run force (75 or 60), unlike StepAtk1 and StepAtk2, which take the walk
  // force. The strafe signs do not name a side: Strafe1- and Strafe2+ both push right.
  std::vector<StateRow> rows = {
      {{"Idle1A", "Idle2A"}, kAlways, Push::Zero, 0, 0, {}},
      {deaths, kAlways, Push::Zero, 0, F::OnReset | F::DeathCry, {{"Atk", 1}, {"Die", 12}}},
      {{"Walk"}, kAlways, Push::Forward, f.walk, 0, steps},
      {{"WalkGrowl"}, kAlways, Push::Forward, f.walk, 0, growlSteps},
      // From 0.7 of their first cycle these do nothing at all.
      {{"Step1", "Step2", "ToIdle1C"}, Below(0.7f), Push::Forward, f.walk, 0, {{"Step", sarco ? 9 : 8}}},
      {{"StepAtk1", "StepAtk2"}, Below(0.7f), Push::Forward, f.walk, F::Attack, {{"Atk", 2}, {"Bite", 4}}},
      {{"Run"}, kAlways, Push::Forward, f.run, 0, steps},
      {{"RunGrowl"}, kAlways, Push::Forward, f.run, 0, growlSteps},
      {{"WalkAtk"}, kAlways, Push::Forward, f.run, F::Attack, {{"Atk", 2}, {"Bite", sarco ? 6 : 4}}},
      {backs, kAlways, Push::Backward, f.back, 0, {{"Step", 8}}},
      {{"Strafe1-", "Strafe2+"}, kAlways, Push::Right, f.side, 0, steps},
      {{"Strafe1+", "Strafe2-"}, kAlways, Push::Left, f.side, 0, steps},
      {{"EatA"}, kAlways, Push::None, 0, F::OnReset | F::Constrained, {{"Food", 4}}},
      {{"Idle1B", "Idle2B"}, kAlways, Push::None, 0, 0, {{"Growl", 1}}},
      {{"Idle1C"},
       kAlways,
       Push::None,
       0,
       0,
       sarco ? std::vector<Cue>{{"Growl", 1}} : std::vector<Cue>{{"Sniff", 4}, {"Sniff", 7}, {"Sniff", 10}}},
      {{"Idle2C"}, kAlways, Push::None, 0, F::OnReset, {{"Sniff", 1}}},
      {{"Die1-", "Die2-"}, kAlways, Push::None, 0, F::Constrained | F::Revive, {{"Growl", 3}}},
  };
  if (!sarco) {
    for (StateRow r : std::vector<StateRow>{
             {{"EatB", "EatC"}, kAlways, Push::None, 0, F::OnReset | F::Constrained, {}},
             {{"Sleep"}, kAlways, Push::None, 0, F::OnReset | F::Constrained, {{"Repose", 2}}},
             {{"ToSleep1"}, kAlways, Push::None, 0, F::OnReset, {}},
             {{"ToSleep-"}, kAlways, Push::None, 0, F::Constrained, {{"Sniff", 2}}},
         })
      rows.push_back(std::move(r));
    // DimeLP's plan ends here, so no swimming state gets into it.
    return rows;
  }
  // Each new frame of a swimming cycle splashes, unless another sound of the step used it.
  const Cue splash{"Swim", kEveryFrame};
  // None of these rows pushes; the swimming movement is set through `t.swim` in
  // CompleteSprawlingWalker. SwimFastGrowl and SwimDie- use the Atk sound, not Growl.
  for (StateRow r : std::vector<StateRow>{
           {{"Swim", "SwimGlide", "Swim-", "SwimFast"}, kAlways, Push::None, 0, 0, {splash}},
           {{"SwimGrowl"}, kAlways, Push::None, 0, 0, {{"Growl", 2}, splash}},
           {{"SwimFastGrowl"}, kAlways, Push::None, 0, 0, {{"Atk", 2}, splash}},
           {{"SwimFastAtk"}, kAlways, Push::None, 0, F::Attack, {{"Atk", 2}, {"Bite", 10}, splash}},
           {{"SwimAtk"}, kAlways, Push::None, 0, F::Attack, {{"Atk", 2}, {"Bite", 3}, {"Bite", 8}, splash}},
           {{"SwimEat"}, kAlways, Push::None, 0, F::OnReset | F::Constrained, {{"Food", 2}}},
           {{"SwimDie-"}, kAlways, Push::None, 0, F::Revive, {{"Atk", 2}}},
       })
    rows.push_back(std::move(r));
  return rows;
}

// The first column holds the cue names used in SprawlingPlan, so a cue added or renamed there
// needs its row here.
std::vector<SoundRow> SprawlingSounds(bool sarco) {
  const Range usual{1, 1.25f};
  // Serves as both ends of a range, so Growl and Atk get one fixed value instead of a spread.
  const float voice = sarco ? 0.75f : 1.0f;
  std::vector<SoundRow> rows = {
      {"Growl", false, usual, {voice, voice}, sarco ? OneOf({"Sarco3"}) : OneOf({"Dime1", "Dime3", "Dime4"}), 0},
      {"Atk", false, usual, {voice, voice}, sarco ? OneOf({"Sarco1", "Sarco2"}) : OneOf({"Dime2"}), 0},
      {"Bite", true, {0.75f, 1}, sarco ? Range{1, 1} : Range{0.5f, 0.5f}, OneOf({"Bite"}), 1},
      {"Sniff", false, usual, {0.5f, 0.5f}, OneOf({"Sniff2"}), 0},
      {"Food", false, usual, {0.75f, 0.75f}, OneOf({"Swallow"}), 0},
      {"Step", true, {0.75f, 1.25f}, {0.25f, 0.5f}, ByMedium("Waterflush", "Medsplash", "Medstep"), 1},
      {"Die", true, usual, {1, 1}, WetOrDry("Largesplash", "Largestep"), 1, true},
  };
  // Only SarcoLP's plan cues Swim and only DimeLP's Sleep state cues Repose, so each species gets
  // just the row it needs.
  if (sarco)
    rows.push_back({"Swim", true, {0.75f, 1}, {0.1f, 0.1f}, OnWater("Waterflush"), 1});
  else
    rows.push_back({"Repose", false, usual, {0.25f, 0.25f}, OneOf({"Idlecarn"}), 0});
  return rows;
}

}  // namespace

// Fills in the plan, sounds, bends and jaw of either species, and the swimming of SarcoLP. Any
// prefix other than "Sarco" is handled as DimeLP.
void CompleteSprawlingWalker(SpeciesTable& t) {
  const bool sarco = t.prefix == "Sarco";
  t.dispatchBuilt = true;
  t.dispatch = SprawlingPlan(sarco);
  t.sounds = SprawlingSounds(sarco);
  using B = BendInput;
  using Along = SpeciesTable::SwimPush::Along;
  if (sarco) {
    // Forward and back along the body, "turning" values up and down along the head.
    t.swim.byMove = {{-1, Along::Root, -20},
                     {1, Along::Root, 40},
                     {10, Along::HeadUp, -20},
                     {-10, Along::HeadUp, 20},
                     {0, Along::None, 0}};
    // For move values outside the five above: 100 along Root, against 40 for a move of 1.
    t.swim.otherwise = {0, Along::Root, 100};
    // Must match the state name in SprawlingPlan.
    t.swim.keepsPitchIn = "SwimEat";
    // Assigns the whole list, so it has to come before the push_backs below or their bends would
    // be lost. A pitch of 120 is held to 90.
    t.bends = {{BonesOf(t, "Root"), BendStep::Turn::Euler,
                [](const B& b) { return Vector3(0, Mathf::Clamp(b.pitch, -90.0f, 90.0f), 0); }}};
  }
  // Each bone hangs from the one before, so the turns add up: a headX of 10 over three neck bones
  // and the head makes -40 about z at the head.
  t.bends.push_back(
      {BonesOf(t, "Neck0-2 Head"), BendStep::Turn::Euler, [](const B& b) { return Vector3(0, -b.headY, -b.headX); }});
  if (sarco) {
    t.bends.push_back(
        {BonesOf(t, "Spine0-3"), BendStep::Turn::Euler, [](const B& b) { return Vector3(0, -b.spineY, -b.spineX); }});
    // The sign is opposite to the spine's because the tail runs backward from Root: both ends then
    // swing to the same side and the body curves as one arc. A spineX of 5 gives -20 over four
    // spine bones and 45 over nine tail bones.
    t.bends.push_back(
        {BonesOf(t, "Tail0-8"), BendStep::Turn::Euler, [](const B& b) { return Vector3(0, b.spineY, b.spineX); }});
  } else {
    // DimeLP bends about z only; spineY is not used for its spine or tail.
    t.bends.push_back(
        {BonesOf(t, "Spine0-3"), BendStep::Turn::Euler, [](const B& b) { return Vector3(0, 0, -b.spineX); }});
    t.bends.push_back(
        {BonesOf(t, "Tail0-8"), BendStep::Turn::Euler, [](const B& b) { return Vector3(0, 0, b.spineX); }});
  }
  // Takes lastHit unscaled and unclamped, so a value of 20 turns the jaw by 20 about its y axis.
  t.jaw = [](const B& b) { return Vector3(0, b.lastHit, 0); };
}

}  // namespace vel
