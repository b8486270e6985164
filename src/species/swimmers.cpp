// The spine-and-tail swimmers: HeliLP, IchthyLP, OnchoLP, LeedLP, XenaLP, DunkLP, TriloLP and
// AnomLP (AnomLP is TriloLP with its own prefix). They share one plan of states and differ by
// their swim constants, their attack rows, their splash clip and a few volumes.
#include "species/species_groups.h"
#include "species/swimmer_parts.h"

namespace vel {

namespace {

namespace F = RowFlag;
using swimmer::kSwimEveryFrame;

struct SwimmerKind {
  std::string_view prefix;
  SwimConstants swim;
  float crawl;              // the push of the stranded state "OnGround"
  std::string_view splash;  // splash clip on the water surface by the shore
};

// Axis bone; "Move" -1, 1, ±10 and other forces; air drag. Then the crawl force and the splash.
const SwimmerKind kKinds[] = {
    {"Heli", swimmer::Swim("Root", 20, 40, 20, 120, 0.75f), 32, "Smallsplash"},
    {"Ichthy", swimmer::Swim("Neck0", 20, 50, 20, 120, 0.5f), 32, "Largesplash"},
    {"Oncho", swimmer::Swim("Neck0", 20, 50, 20, 120, 0.75f), 32, "Largesplash"},
    {"Leed", swimmer::Swim("Root", 20, 40, 20, 100, 1), 60, "Largesplash"},
    {"Xena", swimmer::Swim("Root", 30, 30, 30, 60, 0.5f), 15, "Smallsplash"},
    {"Dunk", swimmer::Swim("Head", 20, 40, 20, 100, 0.75f), 32, "Largesplash"},
    {"Trilo", swimmer::Swim("Neck0", 30, 30, 30, 60, 1), 25, "Medsplash"},
    {"Anom", swimmer::Swim("Neck0", 30, 30, 30, 60, 1), 25, "Medsplash"},
};

bool Crawler(std::string_view p) { return p == "Trilo" || p == "Anom"; }
bool Glider(std::string_view p) { return p == "Ichthy" || p == "Oncho"; }

std::vector<StateRow> Plan(const SwimmerKind& k) {
  const std::string_view p = k.prefix;
  std::vector<StateRow> rows;
  rows.push_back({{"Die", "DieOnGround"}, kAlways, Push::None, 0, F::OnReset | F::DeathCry, {{"Die", 2}}});
  std::vector<std::string_view> swimming{"Swim", "Swim-", "SwimFast"};
  if (Glider(p)) swimming.push_back("SwimGlide");
  if (Crawler(p)) swimming.insert(swimming.end(), {"SwimStrafe-", "SwimStrafe+"});
  rows.push_back({swimming, kAlways, Push::None, 0, 0, {kSwimEveryFrame}});
  if (Crawler(p)) {
    // A burst forward in the first part of the state, only under water.
    rows.push_back({{"SwimInpulse"}, Below(0.4f), Push::Forward, 80, F::InWater, {{"Flush", 2}, kSwimEveryFrame}});
    rows.push_back({{"SwimInpulse"}, kAlways, Push::None, 0, 0, {kSwimEveryFrame}});
    rows.push_back({{"Atk"}, kAlways, Push::None, 0, F::Attack, {{"Flush", 1}, {"Bite", 10}, kSwimEveryFrame}});
    rows.push_back({{"SwimAtk"}, kAlways, Push::None, 0, F::Attack, {{"Flush", 2}, {"Bite", 7}, kSwimEveryFrame}});
  } else if (p == "Oncho") {
    rows.push_back({{"SwimAtk"}, kAlways, Push::None, 0, F::Attack, {{"Bite", 3}, {"Bite", 8}, kSwimEveryFrame}});
    rows.push_back({{"SwimFastAtk"}, kAlways, Push::None, 0, F::Attack, {{"Bite", 10}, {"Atk", 11}, kSwimEveryFrame}});
  } else if (p == "Dunk") {
    rows.push_back({{"SwimAtk"}, kAlways, Push::None, 0, F::Attack, {{"Bite", 2}, {"Bite", 5}, kSwimEveryFrame}});
    rows.push_back({{"SwimFastAtk"}, kAlways, Push::None, 0, F::Attack, {{"Bite", 8}, kSwimEveryFrame}});
  } else {
    rows.push_back({{"SwimAtk"}, kAlways, Push::None, 0, F::Attack, {{"Bite", 3}, {"Bite", 8}, kSwimEveryFrame}});
    rows.push_back({{"SwimFastAtk"}, kAlways, Push::None, 0, F::Attack, {{"Bite", 8}, kSwimEveryFrame}});
  }
  rows.push_back({{"OnGround"}, kAlways, Push::Forward, k.crawl, 0, {{"Swim", 5}, {"Swim", 10}}});
  // XenaLP keeps bending its spine while it eats.
  const unsigned eating = p == "Xena" ? F::Constrained : F::OnReset | F::Constrained;
  std::vector<Cue> food{{"Food", 2}};
  if (p == "Dunk") food.insert(food.end(), {{"Bite", 3}, {"Bite", 6}});
  rows.push_back({{Glider(p) ? "EatA" : "Eat"}, kAlways, Push::None, 0, eating, food});
  if (p == "Dunk") rows.push_back({{"IdleC"}, kAlways, Push::None, 0, 0, {{"Bite", 4}, {"Bite", 6}, {"Bite", 9}}});
  rows.push_back({{"Die-"}, kAlways, Push::None, 0, F::Revive, {}});
  return rows;
}

std::vector<SoundRow> Sounds(const SwimmerKind& k) {
  const std::string_view p = k.prefix;
  const Range bitePitch = p == "Dunk" ? Range{0.25f, 0.3f} : Range{0.25f, 0.5f};
  const float foodVolume = Crawler(p) ? 0.25f : 0.1f;
  // Submerged it swims silently; the swimming sounds are the splashes and the slither on land.
  std::vector<SoundRow> rows = {
      {"Swim", true, {0.75f, 1}, {0.1f, 0.1f}, SwimByMedium(k.splash, "Waterflush", "Slip"), 1},
      {"Bite", false, bitePitch, {0.5f, 0.5f}, OneOf({"Bite"}), 0},
      {"Food", false, {0.25f, 0.5f}, {foodVolume, foodVolume}, OneOf({"Swallow"}), 0},
      {"Die", false, {0.5f, 0.75f}, {0.5f, 0.5f}, OneOf({"Swallow"}), 0, true},
  };
  if (p == "Oncho") rows.push_back({"Atk", false, {0.25f, 0.5f}, {0.5f, 0.5f}, OneOf({"Bite"}), 0});
  if (Crawler(p)) rows.push_back({"Flush", true, {1.25f, 1.5f}, {0.25f, 0.25f}, OneOf({"Waterflush"}), 1});
  return rows;
}

std::vector<BendStep> Bends(std::string_view p) {
  using namespace swimmer;
  if (Glider(p))
    return {RootBend(p == "Ichthy" ? 3 : 0),
            FrontBend({"Neck0", "Neck1", "Neck2", "Head", "Spine0", "Spine1", "Spine2", "Spine3"}),
            TailBend({"Tail0", "Tail1", "Tail2", "Tail3", "Tail4", "Tail5", "Tail6", "Tail7", "Tail8"})};
  if (Crawler(p))
    return {RootBend(6),
            FrontBend({"Neck0", "Neck1", "Neck2", "Head", "Spine0", "Spine1", "Spine2", "Spine3", "Spine4"}),
            TailBend({"Tail0", "Tail1", "Tail2", "Tail3", "Tail4", "Tail5", "Tail6", "Tail7", "Tail8"})};
  return {RootBend(0),
          FrontBend({"Spine0", "Spine1", "Spine2", "Spine3", "Spine4", "Spine5", "Spine6", "Spine7", "Head"}),
          TailBend({"Tail0", "Tail1", "Tail2", "Tail3", "Tail4", "Tail5", "Tail6", "Tail7", "Tail8"})};
}

}  // namespace

void CompleteSwimmer(SpeciesTable& t) {
  for (const SwimmerKind& k : kKinds) {
    if (k.prefix != t.prefix) continue;
    t.dispatchBuilt = true;
    t.swimming = k.swim;
    t.dispatch = Plan(k);
    t.sounds = Sounds(k);
    t.bends = Bends(k.prefix);
    t.jaw = Crawler(k.prefix) ? swimmer::JawSide : swimmer::JawDown;
  }
}

}  // namespace vel
