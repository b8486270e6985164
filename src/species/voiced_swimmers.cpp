// The swimmers with voices: PlesioLP and MosaLP growl while they swim and attack and call in
// their idles; ArcheLP also walks on land and hides.
#include "species/species_groups.h"
#include "species/swimmer_parts.h"

namespace vel {

namespace {

namespace F = RowFlag;
using swimmer::kSwimEveryFrame;

// A push on the middle of a state: only between 0.4 and 0.9 of its first cycle, and a zero push
// outside, which still turns the body and eases its drag.
std::vector<StateRow> OnTheMiddle(std::vector<std::string_view> states, float force, unsigned flags,
                                  std::vector<Cue> sounds) {
  // The limited row must come first, because the second one accepts the whole state. With a force
  // of 60, a state at 0.5 of its first cycle is pushed by 60, while at 0.2 or 0.95 it gets the
  // zero push. Both rows carry the same flags and sounds, so attacks and cues don't depend on
  // which one applies.
  return {{states, Between(0.4f, 0.9f), Push::Forward, force, flags, sounds},
          {states, kAlways, Push::Zero, 0, flags, sounds}};
}

// Keeps the order of the added rows, which the limited-before-unlimited pairs rely on. The rows
// are moved out of a by-value copy, so a caller's own list is left intact.
void Append(std::vector<StateRow>& rows, std::vector<StateRow> more) {
  for (StateRow& r : more) rows.push_back(std::move(r));
}

// Built in three pieces because the crawl on land needs the pair of rows from OnTheMiddle, while
// the other states need one row each.
std::vector<StateRow> PlesioPlan() {
  std::vector<StateRow> rows = {
      {{"Die", "DieOnGround"}, kAlways, Push::None, 0, F::OnReset | F::DeathCry, {{"Die", 2}}},
      {{"Swim", "SwimGlide", "Swim-", "SwimFast"}, kAlways, Push::None, 0, 0, {kSwimEveryFrame}},
      {{"SwimGrowl", "SwimFastGrowl"}, kAlways, Push::None, 0, 0, {{"Growl", 3}, kSwimEveryFrame}},
      {{"SwimFastAtk"}, kAlways, Push::None, 0, F::Attack, {{"Growl", 3}, {"Bite", 11}, kSwimEveryFrame}},
      {{"SwimAtk"}, kAlways, Push::None, 0, F::Attack, {{"Growl", 3}, {"Bite", 12}, kSwimEveryFrame}},
  };
  // The stranded body is pushed in surges between 0.4 and 0.9 of the cycle, unlike Mosa, whose
  // "OnGround" row pushes with the same 60 throughout.
  Append(rows, OnTheMiddle({"OnGround"}, 60, 0, {{"Swim", 5}, {"Swim", 10}}));
  Append(rows, {
                   {{"IdleB", "IdleC"}, kAlways, Push::None, 0, 0, {{"Growl", 2}}},
                   {{"IdleD"}, kAlways, Push::None, 0, 0, {{"Call", 1}, {"Call", 4}, {"Call", 8}}},
                   {{"EatA"}, kAlways, Push::None, 0, F::OnReset | F::Constrained, {{"Food", 2}}},
                   {{"Die-"}, kAlways, Push::None, 0, F::Revive, {{"Growl", 2}}},
               });
  return rows;
}

// One row per group of states is enough, since no push is limited to part of a cycle. The "Atk"
// cues need the extra sound row that VoicedSounds adds for this swimmer; Plesio's plan has no such
// cue.
std::vector<StateRow> MosaPlan() {
  return {
      {{"Die", "DieOnGround"}, kAlways, Push::None, 0, F::OnReset | F::DeathCry, {{"Die", 2}}},
      {{"Swim", "SwimGlide", "Swim-", "SwimFast"}, kAlways, Push::None, 0, 0, {kSwimEveryFrame}},
      {{"SwimGrowl", "SwimFastGrowl"}, kAlways, Push::None, 0, 0, {{"Growl", 2}, kSwimEveryFrame}},
      {{"SwimFastAtk"}, kAlways, Push::None, 0, F::Attack, {{"Growl", 2}, {"Bite", 10}, {"Atk", 11}, kSwimEveryFrame}},
      {{"SwimAtk"},
       kAlways,
       Push::None,
       0,
       F::Attack,
       {{"Atk", 2}, {"Bite", 3}, {"Bite", 8}, {"Atk", 9}, kSwimEveryFrame}},
      {{"OnGround"}, kAlways, Push::Forward, 60, 0, {{"Swim", 5}, {"Swim", 10}}},
      {{"IdleB"}, kAlways, Push::None, 0, 0, {{"Growl", 2}}},
      {{"IdleD"}, kAlways, Push::None, 0, 0, {{"Call", 1}, {"Call", 4}, {"Call", 8}}},
      {{"IdleE"}, kAlways, Push::None, 0, F::OnReset, {{"Growl", 4}, {"Bite", 7}, {"Growl", 9}}},
      {{"EatA"}, kAlways, Push::None, 0, F::OnReset | F::Constrained, {{"Food", 2}}},
      {{"Die-"}, kAlways, Push::None, 0, F::Revive, {{"Atk", 2}}},
  };
}

// On land this one stands, walks and attacks through separate states instead of a single crawl.
// Standing still has a zero push rather than none, so the body is still turned and its drag eased.
std::vector<StateRow> ArchePlan() {
  std::vector<StateRow> rows = {
      {{"Die", "DieOnGround"}, kAlways, Push::None, 0, F::OnReset | F::DeathCry, {{"Die", 2}}},
      {{"SwimGrowl", "SwimFastGrowl"}, kAlways, Push::None, 0, 0, {{"Growl", 2}, kSwimEveryFrame}},
      {{"Swim", "SwimGlide", "Swim-", "SwimFast"}, kAlways, Push::None, 0, 0, {kSwimEveryFrame}},
      {{"SwimFastAtk"}, kAlways, Push::None, 0, F::Attack, {{"Growl", 2}, {"Bite", 10}, kSwimEveryFrame}},
      {{"SwimAtk"}, kAlways, Push::None, 0, F::Attack, {{"Growl", 2}, {"Bite", 3}, {"Bite", 8}, kSwimEveryFrame}},
      {{"IdleOnGround"}, kAlways, Push::Zero, 0, 0, {}},
  };
  Append(rows, OnTheMiddle({"Walk"}, 32, 0, {{"Swim", 7}}));
  // F::Attack goes into both rows of the pair, so the attack lasts for the whole state even though
  // the lunge covers only its middle.
  Append(rows, OnTheMiddle({"AtkOnGround"}, 32, F::Attack, {{"Growl", 2}, {"Bite", 10}}));
  Append(rows, {
                   {{"EatA"}, kAlways, Push::None, 0, F::OnReset | F::Constrained, {{"Food", 2}}},
                   {{"ToHide", "ToHide-"}, kAlways, Push::None, 0, F::OnReset, {}},
                   {{"Die-"}, kAlways, Push::None, 0, F::Revive, {{"Growl", 2}}},
               });
  return rows;
}

// PlesioLP and MosaLP: the voices, then the eating, biting and swimming sounds.
std::vector<SoundRow> VoicedSounds(bool plesio) {
  // Growl, Call and Die draw on this one list. A call differs by being lower and louder: for
  // Plesio a pitch of 0.4 to 0.6 at volume 0.7, against 0.5 to 0.75 at 0.5 for a growl.
  const std::vector<std::string_view> voices = plesio ? std::vector<std::string_view>{"Plesio1", "Plesio2", "Plesio3"}
                                                      : std::vector<std::string_view>{"Mosa3", "Mosa4"};
  std::vector<SoundRow> rows = {
      {"Growl", false, plesio ? Range{0.5f, 0.75f} : Range{1, 1.5f}, {0.5f, 0.5f}, OneOf(voices), 0},
      {"Call", false, plesio ? Range{0.4f, 0.6f} : Range{0.8f, 1.2f}, plesio ? Range{0.7f, 0.7f} : Range{0.8f, 0.8f},
       OneOf(voices), 0},
      {"Die", false, plesio ? Range{0.5f, 0.75f} : Range{1, 1.5f}, {0.5f, 0.5f}, OneOf(voices), 0, true},
      {"Food", false, plesio ? Range{0.5f, 0.75f} : Range{0.25f, 0.5f}, {0.25f, 0.25f}, OneOf({"Swallow"}), 0},
      {"Bite", true, plesio ? Range{0.25f, 0.5f} : Range{0.25f, 0.4f}, {0.5f, 0.5f}, OneOf({"Bite"}), 1},
      {"Swim", true, {0.75f, 1}, {0.1f, 0.1f}, SwimByMedium("Largesplash", "Waterflush", "Slip"), 1},
  };
  if (!plesio) rows.push_back({"Atk", false, {1, 1.5f}, {0.5f, 0.5f}, OneOf({"Mosa1", "Mosa2"}), 0});
  return rows;
}

// Covers the five cue names that ArchePlan uses. Death has a clip of its own, so it can't be
// mistaken for a growl.
std::vector<SoundRow> ArcheSounds() {
  return {
      {"Swim",
       true,
       {0.75f, 1},
       {0.1f, 0.1f},
       SwimByMedium("Medsplash", "Waterflush", "Slip", {{0.25f, 0.25f}, {0.1f, 0.1f}, {0.25f, 0.25f}}),
       1},
      {"Bite", true, {0.25f, 0.5f}, {0.1f, 0.1f}, OneOf({"Bite"}), 1},
      {"Growl", false, {1, 1.5f}, {0.1f, 0.1f}, OneOf({"Arche1", "Arche2"}), 0},
      {"Food", false, {1, 1.5f}, {0.1f, 0.1f}, OneOf({"Swallow"}), 0},
      {"Die", false, {1, 1.5f}, {0.5f, 0.5f}, OneOf({"Arche3"}), 0, true},
  };
}

}  // namespace

// Selects everything by prefix, which must be set beforehand. The jaw and dispatchBuilt are common
// to the group; the swim constants, plan, sounds and bends come from the matching branch.
void CompleteVoicedSwimmer(SpeciesTable& t) {
  using namespace swimmer;
  t.dispatchBuilt = true;
  t.jaw = JawDown;
  const std::vector<std::string_view> tail9{"Tail0", "Tail1", "Tail2", "Tail3", "Tail4",
                                            "Tail5", "Tail6", "Tail7", "Tail8"};
  if (t.prefix == "Plesio") {
    t.swimming = swimmer::Swim("Neck0", 40, 40, 20, 100, 1);
    t.dispatch = PlesioPlan();
    t.sounds = VoicedSounds(true);
    std::vector<std::string_view> front;
    // The bend step is given views of these names, so the strings must outlive this call. Being
    // static, they are expanded once and stay valid; a local list would leave the views dangling.
    static const std::vector<std::string> necks = ExpandNames("Neck0-11");
    for (const std::string& n : necks) front.push_back(n);
    front.insert(front.end(), {"Head", "Spine0", "Spine1", "Spine2", "Spine3"});
    t.bends = {RootBend(0), FrontBend(front), TailBend({"Tail0", "Tail1", "Tail2", "Tail3", "Tail4"})};
  } else if (t.prefix == "Mosa") {
    // With these constants a "Move" of 1 or -1 pushes with 40 and 10 or -10 with 20. Other
    // non-zero values push with 150, half as much again as Plesio's 100.
    t.swimming = swimmer::Swim("Neck0", 40, 40, 20, 150, 0.75f);
    t.dispatch = MosaPlan();
    t.sounds = VoicedSounds(false);
    t.bends = {RootBend(0), FrontBend({"Neck0", "Neck1", "Neck2", "Head", "Spine0", "Spine1", "Spine2", "Spine3"}),
               TailBend(tail9)};
  } else if (t.prefix == "Arche") {
    t.swimming = swimmer::Swim("Root", 25, 25, 25, 50, 1);
    // Set after Swim, whose result replaces the whole struct. The names leave out the prefix
    // because Holding strips it, and one character more, before comparing. While one of these
    // states plays under water, SwimMedium skips the steering and the push, so a hiding animal
    // stays put.
    t.swimming.holdStates = {"ToHide", "ToHide-"};
    t.dispatch = ArchePlan();
    t.sounds = ArcheSounds();
    // The head has its own step because it swings twice as far sideways as the neck: a spineX of
    // 10 turns each neck bone by 10 and the head by 20. There is no tail bend here.
    t.bends = {
        RootBend(3), FrontBend({"Neck0", "Neck1", "Neck2"}), {{"Head"}, BendStep::Turn::Euler, [](const BendInput& b) {
                                                                return Vector3(b.spineY, 0, 2 * b.spineX);
                                                              }}};
  }
}

}  // namespace vel
