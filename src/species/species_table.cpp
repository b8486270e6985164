/*
 * Looks up a species table's names by exact match, checks the table for inconsistencies, and turns
 * compact bone lists into the names and views that tables are written with. Problems() relies on
 * the lookups to test each cross-reference and gathers its findings as text instead of stopping at
 * the first. BonesOf() runs ExpandNames() and then ties the names to the strings the table owns,
 * so a table's bones must be filled in before it is called.
 */
#include "species/species_table.h"

#include "species/species_groups.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace vel {

// The match is case-sensitive, and the first one wins if a name is declared twice.
int SpeciesTable::BoneIndex(std::string_view name) const {
  for (size_t i = 0; i < bones.size(); ++i)
    if (bones[i] == name) return static_cast<int>(i);
  return -1;
}

int SpeciesTable::ClipIndex(std::string_view name) const {
  for (size_t i = 0; i < clips.size(); ++i)
    if (clips[i] == name) return static_cast<int>(i);
  return -1;
}

// The pointer refers into `sounds`, so it is valid only until that vector is changed or the table
// goes away.
const SoundRow* SpeciesTable::FindSound(std::string_view name) const {
  for (const SoundRow& s : sounds)
    if (s.name == name) return &s;
  return nullptr;
}

std::vector<std::string> SpeciesTable::Problems() const {
  std::vector<std::string> out;
  const std::string who(className);
  auto report = [&](const std::string& what) { out.push_back(who + ": " + what); };

  // One set serves both lists, so a name used for a bone and again for a clip is reported too.
  std::set<std::string> fields;
  for (const auto& list : {bones, clips})
    for (const std::string& f : list)
      if (!fields.insert(f).second) report("field '" + f + "' is declared twice");
  // Empty entries are legs the body does not have and pass unreported.
  for (const std::string& leg : legs)
    if (!leg.empty() && BoneIndex(leg) < 0) report("leg bone '" + leg + "' is not a bone field");
  for (const BendStep& step : bends) {
    if (!step.angles) report("a bend step has no angles");
    for (std::string_view b : step.bones) {
      // The child marker is not part of the field name: "Jaw0>" is looked up as "Jaw0".
      if (!b.empty() && b.back() == '>') b.remove_suffix(1);
      if (b != "Head" && BoneIndex(b) < 0) report("bent bone '" + std::string(b) + "' is not a bone field");
    }
  }
  for (const std::string& v : painVoices)
    if (ClipIndex(v) < 0) report("pain voice '" + v + "' is not a clip field");
  for (const SoundRow& s : sounds) {
    if (s.clip.clips.empty()) report("sound '" + std::string(s.name) + "' names no clip");
    // Volumes pair with clips by index, so there must be none at all or exactly one per clip.
    if (!s.clip.volumes.empty() && s.clip.volumes.size() != s.clip.clips.size())
      report("sound '" + std::string(s.name) + "' has volumes for some of its clips only");
    for (std::string_view c : s.clip.clips)
      if (!(c.empty() && s.clip.kind == ClipRule::Kind::OneOf) && ClipIndex(c) < 0)
        report("sound '" + std::string(s.name) + "' plays '" + std::string(c) + "', not a clip field");
    // Equal bounds pass, as they give a fixed value.
    if (s.pitch.min > s.pitch.max || s.volume.min > s.volume.max)
      report("sound '" + std::string(s.name) + "' has a range upside down");
  }
  for (const StateRow& row : dispatch) {
    if (row.states.empty()) report("a dispatch row names no state");
    for (const Cue& cue : row.sounds) {
      if (!FindSound(cue.sound))
        report("state '" + std::string(row.states.empty() ? "?" : row.states.front()) + "' requests unknown sound '" +
               std::string(cue.sound) + "'");
      // Frames 0 to 15 pass, and so does -1 through kEveryFrame; -2 or 16 is reported.
      if ((cue.frame < 0 || cue.frame > 15) && cue.frame != kEveryFrame)
        report("sound '" + std::string(cue.sound) + "' is requested at frame " + std::to_string(cue.frame));
    }
    // With a zero rate the easing would leave roll unchanged, unless the rate comes from ang_T.
    if ((row.flags & RowFlag::EaseRoll) && roll.rate == 0 && !roll.byAngT)
      report("a row eases roll but the species has no roll easing");
    if ((row.push == Push::SwimAxis) && swimming.axisBone.empty()) report("a row pushes along a body axis it has not");
  }
  if (!swimming.axisBone.empty() && swimming.axisBone != "Head" && BoneIndex(swimming.axisBone) < 0)
    report("axis bone '" + std::string(swimming.axisBone) + "' is not a bone field");
  if (!flight.fallCry.empty() && ClipIndex(flight.fallCry) < 0) report("fall cry is not a clip field");
  if (!flight.alarm.empty() && ClipIndex(flight.alarm) < 0) report("alarm is not a clip field");
  return out;
}

std::vector<std::string> ExpandNames(std::string_view specifier) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < specifier.size()) {
    while (i < specifier.size() && (specifier[i] == ' ' || specifier[i] == ',')) ++i;
    size_t j = i;
    while (j < specifier.size() && specifier[j] != ' ' && specifier[j] != ',') ++j;
    // Only separators were left, so stopping here keeps an empty name out of the result.
    if (j == i) break;
    const std::string_view token = specifier.substr(i, j - i);
    i = j;
    // "Tail2-6": the stem with each number from 2 to 6.
    const size_t dash = token.rfind('-');
    if (dash != std::string_view::npos && dash > 0 && dash + 1 < token.size() &&
        std::all_of(token.begin() + static_cast<std::ptrdiff_t>(dash) + 1, token.end(),
                    [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
      // Walks back over the digits before the dash. In "Tail2-6" the dash is at 5 and k stops at
      // 4, giving stem "Tail", from 2, to 6.
      size_t k = dash;
      while (k > 0 && std::isdigit(static_cast<unsigned char>(token[k - 1]))) --k;
      // Without a number before the dash, as in "Tail-6", the token is kept whole as an ordinary
      // name.
      if (k < dash) {
        const std::string stem(token.substr(0, k));
        const int from = std::stoi(std::string(token.substr(k, dash - k)));
        const int to = std::stoi(std::string(token.substr(dash + 1)));
        // A descending range such as "Tail6-2" adds nothing, and leading zeros are lost:
        // "Tail02-03" gives Tail2 and Tail3.
        for (int n = from; n <= to; ++n) out.push_back(stem + std::to_string(n));
        continue;
      }
    }
    out.emplace_back(token);
  }
  return out;
}

std::vector<std::string_view> BonesOf(const SpeciesTable& table, std::string_view specifier) {
  // Names that are not bone fields of the table ("Head", or a mistake for Problems() to report)
  // are kept here, where their views stay valid too.
  static std::set<std::string, std::less<>> others;
  std::vector<std::string_view> out;
  for (const std::string& name : ExpandNames(specifier)) {
    const int i = table.BoneIndex(name);
    // The view must not point at `name`, which dies with the expanded list. Views of declared
    // bones hold only while `table.bones` stays unchanged and alive.
    out.emplace_back(i >= 0 ? std::string_view(table.bones[static_cast<size_t>(i)]) : *others.insert(name).first);
  }
  return out;
}

}  // namespace vel
