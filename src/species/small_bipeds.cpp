// The small bipeds run and jump: a jump carries the creature along the heading it had when it
// left the ground (`dir`). TrooLP, DiloLP, OviLP and RapLP share one state set and dispatch
// (the jumping plan), with a few rows of their own; CompLP has the same states with its own
// forces; GalliLP has no attack states and sits. TrooLP and CompLP pick their clips in
// PlaySound itself.
#include "species/species_groups.h"

namespace vel {

namespace {

namespace F = RowFlag;

// Completes the small bipeds: CompleteSmallBiped picks a plan by prefix, then the sounds, then the
// bends and jaw. Each plan starts from JumpRows, which covers standing, dying and jumping, and
// adds its ground, attack and idle rows. Four species share JumpingPlan, and PlanVoices carries
// what sets them apart. Cues name rows made by SoundsOf for the same prefix, so a voice changed in
// a plan has to be checked there too.
struct Jump {
  float up, run;
};

// Take-off, landing and flight. Walking into a take-off pushes with 32 whatever the species.
std::vector<StateRow> JumpRows(const Jump& j, bool attacks, std::string_view atkVoice) {
  // The two pushes apply to different movements. CompLP passes {1.5, 80}: running into the jump it
  // pushes with 80, walking into it with 32, although its own walk uses 20.
  const std::vector<PushCall> along = {{Push::Dir, j.run, WhenMove::Running}, {Push::Dir, 32, WhenMove::Walking}};
  // The upward push holds for WhenMove::Any, so a jump from standing rises too, while the pushes
  // added after it need walking or running. The contents of along are copied, not moved, because
  // the first take-off row still uses them.
  std::vector<PushCall> lift = {{Push::WorldUp, j.up, WhenMove::Any, true}};
  lift.insert(lift.end(), along.begin(), along.end());
  // Take-off has two rows for the same states. Up to 0.4 the row carries F::Jump and pushes only
  // along the heading; later, say at 0.6, only the kAlways row fits, and it adds the lift. The
  // limited row has to come first, since kAlways fits at 0.3 as well. RunJumpEnd keeps pushing
  // with j.run, while IdleJumpEnd has no push. Die cues atkVoice too, so a species without attacks
  // must still pass a voice it has.
  std::vector<StateRow> rows = {
      {{"IdleA"}, kAlways, Push::Zero, 0, 0, {}},
      {{"Die"}, kAlways, Push::Zero, 0, F::OnReset | F::DeathCry, {{atkVoice, 2}, {"Die", 12}}},
      {{"IdleJumpStart", "RunJumpStart"}, UpTo(0.4f), Push::None, 0, F::Jump, {{"Step", 1}, {"Step", 2}}, along},
      {{"IdleJumpStart", "RunJumpStart"}, kAlways, Push::None, 0, 0, {{"Step", 1}, {"Step", 2}}, lift},
      {{"IdleJumpEnd"}, kAlways, Push::None, 0, F::Land, {{"Step", 3}, {"Step", 4}}},
      {{"RunJumpEnd"}, kAlways, Push::Dir, j.run, F::Land, {{"Step", 3}, {"Step", 4}}},
  };
  // This is the only row that depends on attacks; GalliLP passes false and so has no JumpAtk.
  if (attacks)
    rows.push_back({{"JumpAtk"},
                    kAlways,
                    Push::None,
                    0,
                    F::Attack | F::NoFall,
                    {{atkVoice, 1}, {"Bite", 9}},
                    {{Push::HalfDir, j.run, WhenMove::WalkingOrRunning}}});
  // A jump from standing gets no push along the heading in this state. The condition is
  // NotStanding, a different value from the WalkingOrRunning used for JumpAtk, so the two rows are
  // not interchangeable.
  rows.push_back({{"JumpIdle"}, kAlways, Push::None, 0, 0, {}, {{Push::HalfDir, j.run, WhenMove::NotStanding}}});
  return rows;
}

// The walk back pushes only outside the middle of the stride and its ends.
void WalkBack(std::vector<StateRow>& rows, std::vector<std::string_view> states, float force, std::vector<Cue> sounds) {
  // At 0.3 or 0.8 one of the first two rows pushes; at 0.1, 0.6 or 0.95 only the last fits, and it
  // has no push. All three repeat the same cues, so footsteps do not depend on which row applies.
  // The first two copy their arguments, and only the last may move them, as nothing reads them
  // afterwards.
  rows.push_back({states, Between(0.25f, 0.45f), Push::Backward, force, 0, sounds});
  rows.push_back({states, Between(0.75f, 0.9f), Push::Backward, force, 0, sounds});
  rows.push_back({std::move(states), kAlways, Push::None, 0, 0, std::move(sounds)});
}

// Taking rows by value lets the plans pass a braced list and lets the loop move each row out.
// Order is kept, and the plans rely on it for states with several rows.
void Append(std::vector<StateRow>& to, std::vector<StateRow> rows) {
  for (StateRow& r : rows) to.push_back(std::move(r));
}

// The voices of the jumping plan that differ between its four species.
struct PlanVoices {
  // TrooLP and OviLP use these voices as they stand; DiloLP and RapLP replace some of them in
  // CompleteSmallBiped. Each is the name of a sound row, not of a clip. The views own no text, so
  // give them string literals.
  std::string_view walkGrowl = "Growl", runGrowl = "AtkB", runBite = "AtkA", standSnap = "AtkB", standBite = "AtkB";
  // This default needs a Call voice. DiloLP has none in SoundsOf and therefore has to replace the
  // list.
  std::vector<Cue> idleD = {{"Call", 1}, {"Call", 4}, {"Call", 8}};
  bool pinnedDrinking = true;  // EatC also pins
  bool nibbles = false;        // IdleB: a snap and three bites
};

std::vector<StateRow> JumpingPlan(const PlanVoices& v) {
  // The 160 is the same force the run rows below use, so a running jump and a run push alike;
  // change them together.
  std::vector<StateRow> rows = JumpRows({3, 160}, true, "AtkB");
  // Shared by RunAtk2 and the lunging part of IdleAtk3. For DiloLP it reads Growl at 2, Bite at 9
  // and steps at 4 and 12.
  const std::vector<Cue> runBite = {{v.runBite, 2}, {"Step", 4}, {"Bite", 9}, {"Step", 12}};
  // IdleAtk3 appears here with a push of 160 between 0.5 and 0.9, and again further down with
  // kAlways and Push::Zero. At 0.7 both rows fit, at 0.3 only the later one, so this block must
  // stay ahead of the other. The cues change as well: v.runBite and a Bite in the lunge,
  // v.standSnap outside it.
  Append(
      rows,
      {
          {{"Walk"}, kAlways, Push::Forward, 32, 0, {{"Step", 6}, {"Step", 14}}},
          {{"WalkGrowl"}, kAlways, Push::Forward, 32, 0, {{v.walkGrowl, 2}, {"Step", 6}, {"Step", 14}}},
          {{"Run"}, kAlways, Push::Forward, 160, F::EaseRoll, {{"Step", 4}, {"Step", 12}}},
          {{"RunGrowl"}, kAlways, Push::Forward, 160, F::EaseRoll, {{v.runGrowl, 2}, {"Step", 4}, {"Step", 12}}},
          {{"RunAtk1"}, kAlways, Push::Forward, 160, F::EaseRoll | F::Attack, {{"AtkB", 2}, {"Step", 4}, {"Step", 12}}},
          {{"RunAtk2"}, Below(0.9f), Push::Forward, 160, F::EaseRoll | F::Attack, runBite},
          {{"IdleAtk3"}, Between(0.5f, 0.9f), Push::Forward, 160, F::EaseRoll | F::Attack, runBite},
      });
  // The backward walks need three rows each, so they go through WalkBack instead of standing in
  // the lists around them.
  WalkBack(rows, {"Walk-"}, 32, {{"Step", 6}, {"Step", 13}});
  WalkBack(rows, {"WalkGrowl-"}, 32, {{"Growl", 1}, {"Step", 6}, {"Step", 13}});
  // The flags of EatC are put together here: OnReset in each case, plus Constrained unless
  // pinnedDrinking is false, as it is for TrooLP. The 0u adds no bit.
  Append(rows, {
                   {{"Strafe-"}, kAlways, Push::Right, 16, 0, {{"Step", 6}, {"Step", 14}}},
                   {{"Strafe+"}, kAlways, Push::Left, 16, 0, {{"Step", 6}, {"Step", 14}}},
                   {{"IdleAtk3"}, kAlways, Push::Zero, 0, F::Attack, {{v.standSnap, 1}}},
                   {{"GroundAtk"}, kAlways, Push::None, 0, F::Attack, {{"AtkB", 2}, {"Bite", 4}}},
                   {{"IdleAtk1", "IdleAtk2"}, kAlways, Push::Zero, 0, F::Attack, {{v.standBite, 2}, {"Bite", 9}}},
                   {{"ToSleep"}, kAlways, Push::None, 0, F::OnReset | F::Constrained, {}},
                   {{"Sleep"}, kAlways, Push::None, 0, F::OnReset | F::Constrained, {{"Repose", 1}}},
                   {{"EatA"}, kAlways, Push::None, 0, F::OnReset | F::Constrained, {{"Food", 1}}},
                   {{"EatB"}, kAlways, Push::None, 0, F::OnReset | F::Constrained, {{"Bite", 3}}},
                   {{"EatC"}, kAlways, Push::None, 0, F::OnReset | (v.pinnedDrinking ? F::Constrained : 0u), {}},
               });
  // Only OviLP sets nibbles, so the other three species have no IdleB row.
  if (v.nibbles)
    rows.push_back({{"IdleB"}, kAlways, Push::None, 0, 0, {{"AtkB", 1}, {"Bite", 7}, {"Bite", 9}, {"Bite", 11}}});
  // IdleD takes its cues whole from v: RapLP, for one, gets Roar at 1 and 4 and Call at 8.
  Append(rows, {
                   {{"IdleC"}, kAlways, Push::None, 0, 0, {{"Growl", 1}}},
                   {{"IdleD"}, kAlways, Push::None, 0, 0, v.idleD},
                   {{"IdleE"}, kAlways, Push::None, 0, F::OnReset, {{"Bite", 4}, {"Bite", 7}, {"Bite", 9}}},
                   {{"Die-"}, kAlways, Push::None, 0, F::OnReset | F::Revive, {{"AtkA", 1}}},
               });
  return rows;
}

std::vector<StateRow> CompPlan() {
  // Both jump forces are half those of the jumping plan, 1.5 against 3 and 80 against 160. The run
  // rows below use the same 80.
  std::vector<StateRow> rows = JumpRows({1.5f, 80}, true, "Atk");
  // These two close footfalls serve the walk, the walk back and both strafes; running has its own
  // at 4 and 12.
  const std::vector<Cue> steps = {{"Step", 8}, {"Step", 9}};
  const std::vector<Cue> runBite = {{"Atk", 2}, {"Step", 4}, {"Bite", 9}, {"Step", 12}};
  // As in JumpingPlan, the limited IdleAtk3 row must stay ahead of its kAlways row. Walk- does not
  // use WalkBack: one kAlways row pushes with 16 through the whole state. Take care when comparing
  // idles: IdleD and IdleE here have the growl and the calls that the jumping plan gives to IdleC
  // and IdleD.
  Append(
      rows,
      {
          {{"Walk"}, kAlways, Push::Forward, 20, F::EaseRoll, steps},
          {{"Run"}, kAlways, Push::Forward, 80, F::EaseRoll, {{"Step", 4}, {"Step", 12}}},
          {{"RunGrowl"}, kAlways, Push::Forward, 80, F::EaseRoll, {{"Atk", 2}, {"Step", 4}, {"Step", 12}}},
          {{"RunAtk1"}, kAlways, Push::Forward, 80, F::EaseRoll | F::Attack, {{"Atk", 2}, {"Step", 4}, {"Step", 12}}},
          {{"RunAtk2"}, Below(0.9f), Push::Forward, 80, F::EaseRoll | F::Attack, runBite},
          {{"IdleAtk3"}, Between(0.5f, 0.9f), Push::Forward, 80, F::EaseRoll | F::Attack, runBite},
          {{"Walk-"}, kAlways, Push::Backward, 16, 0, steps},
          {{"Strafe-"}, kAlways, Push::Right, 16, 0, steps},
          {{"Strafe+"}, kAlways, Push::Left, 16, 0, steps},
          {{"IdleAtk3"}, kAlways, Push::Zero, 0, F::Attack, {{"Atk", 1}}},
          {{"GroundAtk"}, kAlways, Push::None, 0, F::Attack, {{"Atk", 2}, {"Bite", 4}}},
          {{"IdleAtk1", "IdleAtk2"}, kAlways, Push::Zero, 0, F::Attack, {{"Atk", 2}, {"Bite", 9}}},
          // No resting voice: it sleeps in silence.
          {{"ToSleep", "Sleep", "EatA"}, kAlways, Push::None, 0, F::OnReset | F::Constrained, {}},
          {{"EatB"}, kAlways, Push::None, 0, F::OnReset | F::Constrained, {{"Bite", 3}}},
          {{"EatC"}, kAlways, Push::None, 0, F::OnReset, {}},
          {{"IdleB"}, kAlways, Push::None, 0, F::OnReset, {{"Atk", 1}}},
          {{"IdleC"}, kAlways, Push::None, 0, F::OnReset | F::Constrained, {{"Step", 2}}},
          {{"IdleD"}, kAlways, Push::None, 0, 0, {{"Growl", 1}}},
          {{"IdleE"}, kAlways, Push::None, 0, 0, {{"Call", 1}, {"Call", 4}, {"Call", 8}}},
          {{"Die-"}, kAlways, Push::None, 0, F::OnReset | F::Revive, {{"Atk", 1}}},
      });
  return rows;
}

// Never attacks and is not pinned while eating.
std::vector<StateRow> GalliPlan() {
  // The false leaves out JumpAtk, and GrowlB is then heard only in the death row of this set.
  std::vector<StateRow> rows = JumpRows({3, 160}, false, "GrowlB");
  Append(rows, {
                   {{"Walk"}, kAlways, Push::Forward, 32, 0, {{"Step", 6}, {"Step", 14}}},
                   {{"WalkGrowl"}, kAlways, Push::Forward, 32, 0, {{"GrowlB", 2}, {"Step", 6}, {"Step", 14}}},
                   {{"Run"}, kAlways, Push::Forward, 160, F::EaseRoll, {{"Step", 4}, {"Step", 12}}},
                   {{"RunGrowl"}, kAlways, Push::Forward, 160, F::EaseRoll, {{"GrowlB", 2}, {"Step", 4}, {"Step", 12}}},
               });
  WalkBack(rows, {"Walk-"}, 32, {{"Step", 6}, {"Step", 13}});
  // IdleC names GrowlB at 4 before Bite at 3, so cues are not listed in order of time. The Food
  // cues of EatA play the Chew clip for this species, and EatB sounds the footstep row while the
  // creature eats.
  Append(rows, {
                   {{"Strafe-"}, kAlways, Push::Right, 16, 0, {{"Step", 6}, {"Step", 14}}},
                   {{"Strafe+"}, kAlways, Push::Left, 16, 0, {{"Step", 6}, {"Step", 14}}},
                   {{"Sleep"}, kAlways, Push::None, 0, F::OnReset | F::Constrained, {{"Repose", 1}}},
                   {{"SitGrowl"}, kAlways, Push::None, 0, F::Constrained, {{"GrowlB", 3}}},
                   {{"SitIdle", "ToSit"}, kAlways, Push::None, 0, F::Constrained, {}},
                   {{"EatA"}, kAlways, Push::None, 0, F::OnReset, {{"Food", 5}, {"Food", 7}}},
                   {{"EatB"}, kAlways, Push::None, 0, F::OnReset, {{"Step", 3}, {"Step", 6}, {"Step", 11}}},
                   {{"EatC"}, kAlways, Push::None, 0, F::OnReset, {}},
                   {{"IdleC"}, kAlways, Push::None, 0, 0, {{"GrowlB", 4}, {"Bite", 3}, {"Bite", 8}}},
                   {{"IdleD"}, kAlways, Push::None, 0, 0, {{"GrowlA", 1}, {"GrowlA", 4}, {"GrowlA", 8}}},
                   {{"Die-"}, kAlways, Push::None, 0, F::OnReset | F::Revive, {{"GrowlB", 1}}},
               });
  return rows;
}

// The one volume fills both ends of the range, so a voice varies in pitch but not in loudness.
SoundRow Voice(std::string_view name, Range pitch, float volume, std::vector<std::string_view> clips) {
  return {name, false, pitch, {volume, volume}, OneOf(std::move(clips)), 0};
}

// Bite, steps and the death thud on the body source, after the species' voices.
std::vector<SoundRow> WithBody(std::vector<SoundRow> voices, float biteVolume) {
  // The rows are added to the function's own copy of the voices. Bite is the only one of the three
  // whose volume the caller sets: 0.75 for GalliLP, 0.5 for the others.
  voices.push_back({"Bite", true, {1, 1.25f}, {biteVolume, biteVolume}, OneOf({"Bite"}), 1});
  // The ByMedium rule here is what CompleteSmallBiped later looks for and changes for two species.
  voices.push_back({"Step",
                    true,
                    {0.75f, 1.25f},
                    {0.25f, 0.5f},
                    ByMedium("Waterflush", "Smallsplash", "Smallstep"),
                    1,
                    false,
                    true});
  voices.push_back({"Die", true, {0.8f, 1}, {1, 1}, WetOrDry("Smallsplash", "Smallstep"), 1, true});
  return voices;
}

std::vector<SoundRow> SoundsOf(std::string_view prefix) {
  // These are pitch ranges. The one called high serves Repose and Food in each species that has
  // them.
  const Range usual{1, 1.25f}, call{0.9f, 1.1f}, high{3, 3.5f};
  // Each test returns at once, so a prefix that matches none of them ends at the last return and
  // gets the GalliLP voices.
  if (prefix == "Troo")
    return WithBody({Voice("Growl", usual, 1, {"Troo5", "Troo6"}), Voice("AtkA", usual, 1, {"Troo2", "Troo3"}),
                     Voice("AtkB", usual, 1, {"Troo1", "Troo4", "Troo6"}), Voice("Call", call, 1, {"Troo4"}),
                     Voice("Repose", high, 0.01f, {"Idlecarn"}), Voice("Food", high, 0.025f, {"Swallow"})},
                    0.5f);
  // There is no Repose or Food because CompPlan cues neither.
  if (prefix == "Comp")
    return WithBody({Voice("Growl", {1, 1.75f}, 1, {"Comp1", "Comp2", "Comp3", "Comp4", "Comp5"}),
                     Voice("Atk", {1, 1.75f}, 1, {"Comp2", "Comp3", "Comp5"}), Voice("Call", usual, 1, {"Comp4"})},
                    0.5f);
  // Roar exists for this species alone, and its only use is the idleD list set in
  // CompleteSmallBiped.
  if (prefix == "Rap")
    return WithBody({Voice("Growl", {0.8f, 1.3f}, 0.7f, {"Rap1", "Rap2", "Rap5", "Rap6"}),
                     Voice("AtkA", usual, 1, {"Rap1", "Rap2"}), Voice("AtkB", usual, 1, {"Rap1", "Rap2"}),
                     Voice("Roar", call, 1, {"Rap3", "Rap4"}), Voice("Call", call, 1, {"Rap4"}),
                     Voice("Repose", high, 0.01f, {"Idlecarn"}), Voice("Food", high, 0.025f, {"Swallow"})},
                    0.5f);
  if (prefix == "Dilo")
    return WithBody({Voice("Growl", usual, 1, {"Dilo1", "Dilo2"}), Voice("AtkA", usual, 1, {"Dilo4", "Dilo5"}),
                     Voice("AtkB", usual, 1, {"Dilo3", "Dilo6"}), Voice("Repose", high, 0.25f, {"Idlecarn"}),
                     Voice("Food", high, 0.025f, {"Swallow"})},
                    0.5f);
  if (prefix == "Ovi")
    return WithBody({Voice("Growl", usual, 1, {"Ovi5", "Ovi6"}), Voice("AtkA", usual, 1, {"Ovi2", "Ovi3"}),
                     Voice("AtkB", usual, 1, {"Ovi1", "Ovi6"}), Voice("Call", call, 1, {"Ovi4"}),
                     Voice("Repose", high, 0.25f, {"Idlecarn"}), Voice("Food", high, 0.025f, {"Swallow"})},
                    0.5f);
  // GalliLP
  return WithBody({Voice("GrowlA", usual, 1, {"Galli1", "Galli2"}), Voice("GrowlB", usual, 1, {"Galli3", "Galli4"}),
                   Voice("Repose", high, 0.25f, {"Idlecarn"}), Voice("Food", high, 0.5f, {"Chew"})},
                  0.75f);
}

}  // namespace

// The prefix must be set before the call. It decides plan, sounds, clip rule and tail length,
// while roll, jaw and the other bends are the same for all six species.
void CompleteSmallBiped(SpeciesTable& t) {
  t.dispatchBuilt = true;
  t.roll = {15, 0.1f, 30};
  const std::string_view p = t.prefix;
  if (p == "Comp") {
    t.dispatch = CompPlan();
  } else if (p == "Galli") {
    t.dispatch = GalliPlan();
    // Only GalliLP, the species whose plan has no row with F::Attack, changes this setting.
    t.attackLog = SpeciesTable::AttackLog::Others;
  } else {
    // A fresh v starts from the defaults on each call, so the changes below cannot carry over from
    // one species to the next.
    PlanVoices v;
    if (p == "Troo") v.pinnedDrinking = false;
    if (p == "Dilo") {
      v.walkGrowl = "AtkA";
      v.runBite = "Growl";
      v.standSnap = "AtkA";
      v.standBite = "AtkA";
      v.idleD = {{"Growl", 1}};
    }
    if (p == "Ovi") v.nibbles = true;
    if (p == "Rap") {
      v.runGrowl = "Growl";
      v.standSnap = "AtkA";
      v.idleD = {{"Roar", 1}, {"Roar", 4}, {"Call", 8}};
    }
    t.dispatch = JumpingPlan(v);
  }
  t.sounds = SoundsOf(p);
  // TrooLP and CompLP choose clip and source in PlaySound itself.
  t.directSounds = p == "Troo" || p == "Comp";
  // This has to follow the assignment of t.sounds, because it edits those rows in place; the loop
  // takes a reference so that the change stays. Only the kind is switched: the step keeps the
  // clips, pitch and volume from WithBody. The other four species keep ByMedium.
  if (t.directSounds)
    for (SoundRow& s : t.sounds)
      if (s.clip.kind == ClipRule::Kind::ByMedium) s.clip.kind = ClipRule::Kind::InMedium;
  // CompLP's tail list stops at Tail8; the other species' lists run to Tail11.
  const std::string_view tails = p == "Comp" ? "Tail0-8" : "Tail0-11";
  // The arms magnify the nod: headY 5 turns Arm1 by (40, 0, 0) and Arm2 by (0, 40, 0), while spine
  // and neck bones get -5 about x. The hips need separate steps because a roll of 10 gives (-10,
  // 0, 0) on the right but (0, 10, 0) on the left. The two steps that read headTwist are also the
  // two that set the last field to true.
  t.bends = {
      {BonesOf(t, "Spine0-5"), BendStep::Turn::Euler,
       [](const BendInput& b) { return Vector3(-b.headY, -b.headTwist, b.headX); }, true},
      {BonesOf(t, "Arm1"), BendStep::Turn::Euler, [](const BendInput& b) { return Vector3(8 * b.headY, 0, 0); }},
      {BonesOf(t, "Arm2"), BendStep::Turn::Euler, [](const BendInput& b) { return Vector3(0, 8 * b.headY, 0); }},
      {BonesOf(t, "Neck0-3 Head"), BendStep::Turn::Euler,
       [](const BendInput& b) { return Vector3(-b.headY, -b.headTwist, b.headX); }, true},
      {BonesOf(t, tails), BendStep::Turn::Euler, [](const BendInput& b) { return Vector3(0, 0, -b.spineX); }},
      {BonesOf(t, "Right_Hips"), BendStep::Turn::Euler, [](const BendInput& b) { return Vector3(-b.roll, 0, 0); }},
      {BonesOf(t, "Left_Hips"), BendStep::Turn::Euler, [](const BendInput& b) { return Vector3(0, b.roll, 0); }},
  };
  // The jaw turns by +lastHit, as in the large bipeds; the quadrupeds' sign is the opposite.
  t.jaw = [](const BendInput& b) { return Vector3(b.lastHit, 0, 0); };
}

}  // namespace vel
