// The tail-swinging quadrupeds KentLP, AnkyLP and StegLP fight with their tails: a swing turns
// the whole body, and their heading error goes to the animation as "Delta". They share one
// state list and differ in one state, their voices and their tail bend.
#include "species/quadruped_families.h"

namespace vel::quadruped {

namespace {

namespace F = RowFlag;

// Row order matters here: the shared Opening rows come first, then the rows of this group, then
// the shared grazing rows. Where a state has a row limited to part of its cycle, that row stands
// before the unlimited one, which covers the rest.
std::vector<StateRow> TailPlan(std::string_view prefix) {
  const Forces f{15, 60, 15, 8};
  const bool anky = prefix == "Anky";
  // KentLP's growling stance is no attack.
  const unsigned growlAttack = prefix == "Kent" ? 0u : F::Attack;
  // These cues serve the "AtkGrowl" row alone. Anky adds a hit at 7, so its growling stance sounds
  // like a blow as well as counting as an attack.
  std::vector<Cue> growl = {{"Growl", 2}};
  if (anky) growl.push_back({"Hit", 7});
  // Shared by the turning rows and the row that follows them, so the cues stay the same when the
  // turn stops at 0.9 of the cycle.
  const std::vector<Cue> swing = {{"Hit", 8}, {"Hit", 10}, {"Sniff", 3}, {"Growl", 2}};
  std::vector<StateRow> rows = Opening(f);
  Append(rows, {
                   {{"ToIdle2C", "ToEatA"}, kAlways, Push::Forward, f.walk, 0, {{"Step", 9}}},
                   {{"ToEatC"}, Below(0.9f), Push::Forward, f.walk, 0, {{"Step", 9}}},
                   {{"Run"}, kAlways, Push::Forward, f.run, F::EaseRoll, {{"Step", 3}, {"Step", 9}}},
                   {{"RunGrowl"}, kAlways, Push::Forward, f.run, F::EaseRoll, {{"Growl", 2}, {"Step", 3}, {"Step", 9}}},
                   {{"Step1-", "Step2-", "ToIdle1C", "ToSit1"}, kAlways, Push::Backward, f.back, 0, {{"Step", 9}}},
                   {{"Strafe1-", "Strafe2+"}, kAlways, Push::Right, f.side, 0, {{"Step", 5}, {"Step", 12}}},
                   {{"Strafe1+", "Strafe2-"}, kAlways, Push::Left, f.side, 0, {{"Step", 5}, {"Step", 12}}},
                   {{"AtkIdle"}, kAlways, Push::Zero, 0, F::TailAttack, {}},
                   {{"AtkA"}, kAlways, Push::Zero, 0, F::TailAttack | F::Attack, {{"Growl", 2}, {"Sniff", 3}}},
                   {{"AtkGrowl"}, kAlways, Push::Zero, 0, F::TailAttack | growlAttack, growl},
                   // The swing turns the body 5 degrees a step through most of its first cycle.
                   {{"AtkB-"}, Below(0.9f), Push::Zero, 0, F::TailAttack | F::Attack, swing, {}, -5},
                   {{"AtkB+"}, Below(0.9f), Push::Zero, 0, F::TailAttack | F::Attack, swing, {}, 5},
                   {{"AtkB-", "AtkB+"}, kAlways, Push::Zero, 0, F::TailAttack, swing},
                   {{"SitGrowl"}, kAlways, Push::None, 0, F::Constrained, {{"Growl", 2}, {"Step", 8}}},
                   {{"Idle1B", "Idle1C", "Idle2B"}, kAlways, Push::None, 0, 0, {{"Growl", 2}}},
                   {{"Idle2C"}, kAlways, Push::None, 0, F::OnReset, {{"Sniff", 1}}},
                   {{"Die1-", "Die2-"}, kAlways, Push::None, 0, F::Revive, {{"Growl", 3}}},
               });
  // These go last, so that a row above for the same state is met before a shared one.
  Append(rows, Grazing());
  return rows;
}

}  // namespace

// The prefix must already be set, since it selects the plan, the voices and the tail bend.
void CompleteTailSwinging(SpeciesTable& t) {
  const std::string_view p = t.prefix;
  t.dispatch = TailPlan(p);
  t.roll = {10, 0.1f, 20};
  t.writesDelta = true;
  t.attackLog = SpeciesTable::AttackLog::OwnOrTail;
  // Kent's clips are the default; the two tests below replace the whole list, so a prefix that is
  // neither Anky nor Steg keeps these.
  std::vector<std::string_view> growl = {"Kent1", "Kent2", "Kent3"};
  if (p == "Anky") growl = {"Anky1", "Anky2", "Anky3", "Anky4"};
  if (p == "Steg") growl = {"Steg1", "Steg2", "Steg3"};
  const Range usual{1, 1.25f};
  // The row names must match the cue names in the plan: "Growl", "Sniff", "Step" and "Hit" are
  // requested by TailPlan itself.
  t.sounds = {Voice("Growl", usual, 1, growl),
              Voice("Chew", usual, 0.5f, {"Chew"}),
              Voice("Sniff", usual, 0.5f, {"Sniff1"}),
              Voice("Repose", usual, 0.25f, {"Idleherb"}),
              Body("Step", {0.75f, 1.25f}, {0.25f, 0.5f}, ByMedium("Waterflush", "Medsplash", "Medstep")),
              Body("Hit", usual, {1, 1}, WetOrDry("Largesplash", "Largestep")),
              Body("Die", usual, {1, 1}, WetOrDry("Largesplash", "Largestep"), true)};
  // Outside Steg the tail also twists, and its sideways term is negated. A spineY of 10,
  // spineTwist of 5 and spineX of 20 give (10, 5, -20).
  BendStep tail = p == "Steg"
                      ? PlainTail(t, "Tail0-5")
                      : BendStep{BonesOf(t, "Tail0-5"), BendStep::Turn::Euler,
                                 [](const BendInput& b) { return Vector3(b.spineY, b.spineTwist, -b.spineX); }, true};
  // The neck follows the head values and the tail the spine values, so the two ends can bend
  // independently. The tail step is moved from here and must not be read afterwards.
  SetBends(t,
           {{BonesOf(t, "Neck0-3 Head"), BendStep::Turn::Euler,
             [](const BendInput& b) { return Vector3(b.headY, b.headTwist, b.headX); }, true}},
           std::move(tail));
}

}  // namespace vel::quadruped
