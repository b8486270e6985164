// The eleven quadrupeds. What they share beyond the frame (bone pass scheme, sound row shapes)
// is here with the rearing family (IguaLP, OuraLP, ParaLP), which rises on its hind legs; the
// charging, tail-swinging and long-necked families have files of their own.
#include "species/quadruped_families.h"

namespace vel {

namespace quadruped {

namespace F = RowFlag;

// Holds the pieces the quadruped families build on and completes the rearing family with them.
// CompleteQuadruped is the way in: it marks the dispatch as built and hands the table on by
// t.body.family. CompleteRearing shows the pattern: a plan joined from Opening, its own rows and
// Grazing, sound rows made by Voice and Body, then SetBends with the species' neck. Cues find
// their sounds by name, so a new cue in Opening or Grazing concerns each family that uses those
// rows.
SoundRow Voice(std::string_view name, Range pitch, float volume, std::vector<std::string_view> clips) {
  return {name, false, pitch, {volume, volume}, OneOf(std::move(clips)), 0};
}

// Unlike Voice, this takes a true volume range and a ready ClipRule, so a clip can depend on the
// medium. The true and the 1 belong together here, as do the false and the 0 in Voice.
SoundRow Body(std::string_view name, Range pitch, Range volume, ClipRule clip, bool marksDead) {
  return {name, true, pitch, volume, std::move(clip), 1, marksDead};
}

std::vector<StateRow> Opening(const Forces& f) {
  // Step1 and Step2 have two rows: one pushes with f.walk up to 0.8, the next has no push and no
  // limit. The limited row must stay in front, because kAlways also holds at 0.5. Both carry the
  // Step cue at 9, so the footfall does not depend on which row applies.
  return {
      {{"Idle1A", "Idle2A"}, kAlways, Push::Zero, 0, 0, {}},
      {{"Die1"}, kAlways, Push::Zero, 0, F::OnReset | F::DeathCry, {{"Growl", 2}, {"Die", 12}}},
      {{"Die2"}, kAlways, Push::Zero, 0, F::OnReset | F::DeathCry, {{"Growl", 2}, {"Die", 10}}},
      {{"Walk"}, kAlways, Push::Forward, f.walk, 0, {{"Step", 6}, {"Step", 13}}},
      {{"WalkGrowl"}, kAlways, Push::Forward, f.walk, 0, {{"Growl", 1}, {"Step", 6}, {"Step", 13}}},
      {{"Step1", "Step2"}, UpTo(0.8f), Push::Forward, f.walk, 0, {{"Step", 9}}},
      {{"Step1", "Step2"}, kAlways, Push::None, 0, 0, {{"Step", 9}}},
  };
}

std::vector<StateRow> Grazing() {
  return {
      {{"EatA"}, kAlways, Push::None, 0, 0, {{"Chew", 10}}},
      {{"EatB"}, kAlways, Push::None, 0, 0, {{"Chew", 1}, {"Chew", 4}, {"Chew", 8}, {"Chew", 12}}},
      {{"EatC"}, kAlways, Push::None, 0, F::OnReset, {}},
      {{"ToSit", "SitIdle"}, kAlways, Push::None, 0, F::Constrained, {}},
      {{"Sleep"}, kAlways, Push::None, 0, F::OnReset | F::Constrained, {{"Repose", 2}}},
  };
}

// The parameter is the function's own copy, so its rows can be moved out. Their order is kept,
// which matters for states with more than one row.
void Append(std::vector<StateRow>& to, std::vector<StateRow> rows) {
  for (StateRow& r : rows) to.push_back(std::move(r));
}

// The tail counters the spine: with spineX 8, SetBends turns the spine bones by (0, 0, 8) and this
// step turns the tail bones by (0, 0, -8).
BendStep PlainTail(const SpeciesTable& t, std::string_view bones) {
  return {BonesOf(t, bones), BendStep::Turn::Euler, [](const BendInput& b) { return Vector3(0, 0, -b.spineX); }};
}

void SetBends(SpeciesTable& t, std::vector<BendStep> neck, BendStep tail, bool banks) {
  // This assignment discards any bends set earlier, so a family must add extra steps after calling
  // SetBends, not before.
  t.bends = {
      {BonesOf(t, "Spine0-4"), BendStep::Turn::Euler, [](const BendInput& b) { return Vector3(0, 0, b.spineX); }}};
  for (BendStep& s : neck) t.bends.push_back(std::move(s));
  t.bends.push_back(std::move(tail));
  // A roll of 10 gives the hips and Right_Arm0 (-10, 0, 0) but Left_Arm1 (0, 10, 0). The other
  // axis and sign are why Left_Arm1 has a step of its own.
  if (banks) {
    t.bends.push_back({BonesOf(t, "Right_Hips Left_Hips Right_Arm0"), BendStep::Turn::Euler,
                       [](const BendInput& b) { return Vector3(-b.roll, 0, 0); }});
    t.bends.push_back(
        {BonesOf(t, "Left_Arm1"), BendStep::Turn::Euler, [](const BendInput& b) { return Vector3(0, b.roll, 0); }});
  }
  t.jaw = [](const BendInput& b) { return Vector3(-b.lastHit, 0, 0); };
}

namespace {

std::vector<StateRow> RearingPlan(bool para) {
  const Forces f{15, 80, 15, 8};
  // ParaLP calls where the other two growl.
  const std::string_view call = para ? "Call" : "Growl";
  std::vector<StateRow> rows = Opening(f);
  // The variable call reaches only Idle1C, Idle2C and Rise1Growl; the other growls, Rise2Growl
  // among them, stay Growl in all three species. Strafes marked + push right here, whereas in the
  // long-necked plan Strafe- does, so rows cannot be copied across unchanged.
  Append(rows,
         {
             {{"ToEatA", "ToEatC", "ToIdle1D"}, kAlways, Push::Forward, f.walk, 0, {{"Step", 9}}},
             {{"Run"}, kAlways, Push::Forward, f.run, F::EaseRoll, {{"Step", 5}, {"Step", 12}}},
             {{"RunGrowl"}, kAlways, Push::Forward, f.run, F::EaseRoll, {{"Growl", 2}, {"Step", 5}, {"Step", 12}}},
             {{"Step1-", "Step2-", "ToSit1"}, kAlways, Push::Backward, f.back, 0, {{"Step", 9}}},
             {{"Strafe1+", "Strafe2+"}, kAlways, Push::Right, f.side, 0, {{"Step", 5}, {"Step", 12}}},
             {{"Strafe1-", "Strafe2-"}, kAlways, Push::Left, f.side, 0, {{"Step", 5}, {"Step", 12}}},
             {{"SitGrowl"}, kAlways, Push::None, 0, F::Constrained, {{"Growl", 2}}},
             {{"Idle1B", "Idle2B"}, kAlways, Push::None, 0, 0, {{"Growl", 2}}},
             {{"Idle1C"}, kAlways, Push::None, 0, 0, {{call, 1}}},
             {{"Idle2C"}, kAlways, Push::None, 0, 0, {{call, 2}}},
             {{"Idle1D"}, kAlways, Push::None, 0, F::OnReset, {{"Sniff", 1}}},
             {{"ToRise1", "ToRise2"}, kAlways, Push::None, 0, F::OnReset, {{"Sniff", 3}, {"Growl", 1}}},
             {{"ToRise1-", "ToRise2-"}, kAlways, Push::None, 0, para ? F::OnReset : 0u, {{"Hit", 7}}},
             {{"Rise1Idle", "Rise2Idle"}, kAlways, Push::None, 0, F::OnReset, {}},
             {{"Rise1Growl"}, kAlways, Push::None, 0, F::OnReset, {{call, 1}}},
             {{"Rise2Growl"}, kAlways, Push::None, 0, F::OnReset, {{"Growl", 1}}},
             {{"Die1-", "Die2-"}, kAlways, Push::None, 0, F::Revive, {{"Growl", 3}}},
         });
  Append(rows, Grazing());
  return rows;
}

}  // namespace

void CompleteRearing(SpeciesTable& t) {
  const std::string_view p = t.prefix;
  const bool para = p == "Para";
  t.dispatch = RearingPlan(para);
  // IguaLP and OuraLP bank at their own turning rate.
  t.roll = {10, 0.1f, 20, !para};
  const Range usual{1, 1.25f};
  std::vector<std::string_view> growl;
  if (p == "Igua") growl = {"Igua1", "Igua2", "Igua3"};
  if (p == "Oura") growl = {"Oura1", "Oura2", "Oura3"};
  if (para) growl = {"Para1", "Para2"};
  t.sounds = {Voice("Growl", usual, 1, growl)};
  // Goes with RearingPlan(true), the only case in which that plan cues Call.
  if (para) t.sounds.push_back(Voice("Call", usual, 1, {"Para3", "Para4"}));
  // Elements of a braced list are const, so s is a copy; that copy is what can be moved into the
  // table.
  for (SoundRow s : {Voice("Chew", usual, 0.5f, {"Chew"}), Voice("Sniff", usual, 0.5f, {"Sniff2"}),
                     Voice("Repose", usual, 0.25f, {"Idleherb"}),
                     Body("Step", {0.75f, 1.25f}, {0.25f, 0.5f}, InMedium("Waterflush", "Medsplash", "Medstep")),
                     Body("Hit", usual, {1, 1}, WetOrDry("Largesplash", "Largestep")),
                     Body("Die", usual, {1, 1}, WetOrDry("Largesplash", "Largestep"), true)})
    t.sounds.push_back(std::move(s));
  t.directSounds = true;

  using B = BendInput;
  std::vector<BendStep> neck;
  // IguaLP nods at both ends of the neck: headY 4 gives Neck0-1 4 each, Neck2-3 nothing and the
  // Head 12. The Head takes no part in the turn by headX.
  if (p == "Igua")
    neck = {
        {BonesOf(t, "Neck0-1"), BendStep::Turn::Euler, [](const B& b) { return Vector3(b.headY, b.headX, b.headX); }},
        {BonesOf(t, "Neck2-3"), BendStep::Turn::Euler, [](const B& b) { return Vector3(0, b.headX, b.headX); }},
        {BonesOf(t, "Head"), BendStep::Turn::Euler, [](const B& b) { return Vector3(3 * b.headY, 0, 0); }}};
  // One formula serves all five bones. The z axis carries -headTwist here, where the other two
  // species put headX.
  if (p == "Oura")
    neck = {{BonesOf(t, "Neck0-3 Head"), BendStep::Turn::Euler,
             [](const B& b) { return Vector3(b.headY, b.headX, -b.headTwist); }, true}};
  // The nod grows towards the head: headY 10 gives 0 at Neck0-1, 10 at Neck2, 15 at Neck3 and 20
  // at the Head, while headX turns each of them equally.
  if (para)
    neck = {
        {BonesOf(t, "Neck0-1"), BendStep::Turn::Euler, [](const B& b) { return Vector3(0, b.headX, b.headX); }},
        {BonesOf(t, "Neck2"), BendStep::Turn::Euler, [](const B& b) { return Vector3(b.headY, b.headX, b.headX); }},
        {BonesOf(t, "Neck3"), BendStep::Turn::Euler,
         [](const B& b) { return Vector3(1.5f * b.headY, b.headX, b.headX); }},
        {BonesOf(t, "Head"), BendStep::Turn::Euler, [](const B& b) { return Vector3(2 * b.headY, b.headX, b.headX); }}};
  SetBends(t, std::move(neck), PlainTail(t, "Tail0-8"));
}

}  // namespace quadruped

void CompleteQuadruped(SpeciesTable& t) {
  t.dispatchBuilt = true;
  const std::string_view family = t.body.family;
  // Names are compared whole, so Proto and LongNeckSleeper have to be listed beside the family
  // whose function they share. The names differ, so at most one branch runs.
  if (family == "Rearing") quadruped::CompleteRearing(t);
  if (family == "Charging" || family == "Proto") quadruped::CompleteCharging(t);
  if (family == "TailSwing") quadruped::CompleteTailSwinging(t);
  if (family == "LongNeck" || family == "LongNeckSleeper") quadruped::CompleteLongNecked(t);
}

}  // namespace vel
