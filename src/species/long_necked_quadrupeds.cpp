// The long-necked quadrupeds ArgeLP and BrachLP: a neck of seventeen bones bends as a whole,
// the turn spread over its lower part and the nod over its upper part. They never bank, and
// they play their clips directly.
#include "species/quadruped_families.h"

namespace vel::quadruped {

namespace {

namespace F = RowFlag;

// Builds the tables of two species from one set of rows and one neck scheme, with the flag brach
// choosing between their numbers. CompleteLongNecked derives the flag from t.prefix, and a prefix
// other than Brach takes the ArgeLP values. It takes the rows from LongNeckPlan, adds the sound
// rows that their cues name, and ends with SetBends, which puts the neck steps between the common
// spine and tail.
std::vector<StateRow> LongNeckPlan(bool brach) {
  // The order is walk, run, back, side: BrachLP walks with 15 and ArgeLP with 12, and both run
  // with 30.
  const Forces f = brach ? Forces{15, 30, 15, 5} : Forces{12, 30, 11, 5};
  // Both species are held while sitting, but only ArgeLP adds OnReset.
  const unsigned sitting = brach ? F::Constrained : F::OnReset | F::Constrained;
  const std::vector<Cue> steps = {{"Step", 5}, {"Step", 12}};
  // Only the growl moves between gaits: growlThenSteps(4) gives Growl at 4 and Step at 5 and 12,
  // so a growling walk keeps the footfalls of the plain one.
  auto growlThenSteps = [](int frame) { return std::vector<Cue>{{"Growl", frame}, {"Step", 5}, {"Step", 12}}; };
  std::vector<StateRow> rows = {
      {{"IdleA"}, kAlways, Push::Zero, 0, 0, {}},
      {{"Die"}, kAlways, Push::Zero, 0, F::OnReset | F::DeathCry, {{"Growl", 3}, {"Die", 12}}},
      {{"Walk"}, kAlways, Push::Forward, f.walk, 0, steps},
      {{"WalkGrowl"}, kAlways, Push::Forward, f.walk, 0, growlThenSteps(1)},
      {{"Run"}, kAlways, Push::Forward, f.run, 0, steps},
      {{"RunGrowl"}, kAlways, Push::Forward, f.run, 0, growlThenSteps(2)},
      {{"Walk-"}, kAlways, Push::Backward, f.back, 0, steps},
      {{"WalkGrowl-"}, kAlways, Push::Backward, f.back, 0, growlThenSteps(4)},
      {{"Strafe-"}, kAlways, Push::Right, f.side, 0, steps},
      {{"Strafe+"}, kAlways, Push::Left, f.side, 0, steps},
      {{"EatA"}, kAlways, Push::None, 0, 0, {{"Chew", 10}}},
      {{"EatB"}, kAlways, Push::None, 0, F::OnReset, {}},
      {{"EatC"}, kAlways, Push::None, 0, F::OnReset, {{"Chew", 1}, {"Chew", 4}, {"Chew", 8}, {"Chew", 12}}},
      {{"ToSit", "ToSit-", "SitIdle"}, kAlways, Push::None, 0, sitting, {}},
      {{"Sleep"}, kAlways, Push::None, 0, F::OnReset | F::Constrained, {{"Repose", brach ? 2 : 1}}},
      {{"SitGrowl"}, kAlways, Push::None, 0, sitting, {{"Growl", brach ? 7 : 2}}},
      {{"IdleB"}, kAlways, Push::None, 0, 0, {{"Growl", 2}}},
      {{"RiseIdle"}, kAlways, Push::None, 0, F::OnReset, {}},
      {{"RiseGrowl"}, kAlways, Push::None, 0, F::OnReset, {{"Growl", 2}}},
      {{"ToRise"}, kAlways, Push::None, 0, F::OnReset, {{"Growl", 5}}},
      {{"ToRise-"}, kAlways, Push::None, 0, F::OnReset, {{"Growl", 1}, {"Hit", 4}}},
      {{"Die-"}, kAlways, Push::None, 0, F::Revive, {{"Growl", 3}}},
  };
  // ArgeLP gets no row for ToSleep; its one Repose cue is in Sleep, at 1.
  if (brach) rows.push_back({{"ToSleep"}, kAlways, Push::None, 0, F::OnReset | F::Constrained, {{"Repose", 2}}});
  return rows;
}

}  // namespace

void CompleteLongNecked(SpeciesTable& t) {
  const bool brach = t.prefix == "Brach";
  t.dispatch = LongNeckPlan(brach);
  t.directSounds = true;
  const Range usual{1, 1.25f};
  t.sounds = {
      Voice("Growl", usual, 1,
            brach ? std::vector<std::string_view>{"Brach1", "Brach2", "Brach3", "Brach4"}
                  : std::vector<std::string_view>{"Arge1", "Arge2", "Arge3", "Arge4"}),
      Voice("Chew", usual, 0.75f, {"Chew"}),
      Voice("Repose", brach ? usual : Range{0.7f, 0.8f}, 0.25f, {"Idleherb"}),
      Body("Step", {0.75f, 1.25f}, {0.25f, 0.5f}, InMedium("Waterflush", "Largesplash", "Largestep")),
      Body("Hit", usual, {1.5f, 1.5f}, WetOrDry("Largesplash", "Largestep")),
      Body("Die", usual, {1, 1}, WetOrDry("Largesplash", "Largestep"), true),
  };
  using B = BendInput;
  const auto turn = [](const B& b) { return Vector3(0, 0, b.headX); };
  const auto nod = [](const B& b) { return Vector3(b.headY, 0, 0); };
  const auto nodTwist = [](const B& b) { return Vector3(b.headY, -b.headTwist, 0); };
  // The steps share out Neck0 to Neck16 and Head so that no bone is listed twice. With headX 10,
  // headY 5 and headTwist 3, Neck0-7 get (0, 0, 10) in both species.
  std::vector<BendStep> neck = {{BonesOf(t, "Neck0-7"), BendStep::Turn::Euler, turn}};
  // With the same numbers, BrachLP's Neck8-14 get (5, 0, 0) and its top (5, -3, 10), so the turn
  // comes back at the head. ArgeLP blends turn and nod at Neck8-9 with (5, 0, 10), and from Neck12
  // up it nods and twists without turning, (5, -3, 0).
  if (brach) {
    neck.push_back({BonesOf(t, "Neck8-14"), BendStep::Turn::Euler, nod});
    neck.push_back({BonesOf(t, "Neck15-16 Head"), BendStep::Turn::Euler,
                    [](const B& b) { return Vector3(b.headY, -b.headTwist, b.headX); }, true});
  } else {
    neck.push_back(
        {BonesOf(t, "Neck8-9"), BendStep::Turn::Euler, [](const B& b) { return Vector3(b.headY, 0, b.headX); }});
    neck.push_back({BonesOf(t, "Neck10-11"), BendStep::Turn::Euler, nod});
    neck.push_back({BonesOf(t, "Neck12-16 Head"), BendStep::Turn::Euler, nodTwist, true});
  }
  // The false leaves out the hip and front leg steps that read roll, which is why no t.roll is set
  // in this function.
  SetBends(t, std::move(neck), PlainTail(t, "Tail0-8"), false);
}

}  // namespace vel::quadruped
