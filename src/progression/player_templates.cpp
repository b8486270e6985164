#include "progression/player_templates.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "creature/creature.h"
#include "platform/core/engine.h"
#include "platform/core/field_visitor.h"
#include "platform/core/game_object.h"
#include "platform/json/json_value.h"
#include "platform/log/log.h"

namespace vel {

namespace {

using json = JsonValue;

constexpr std::string_view kSpeciesFolder = "Dinosaurs/";

// What the kit's stand-ins ("$class", "$creature", "$babyStep"...) stand for in one class.
using StandIns = std::map<std::string, json, std::less<>>;

// The kit with its stand-ins replaced for one class.
json Substitute(const json& j, const StandIns& standIns) {
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    if (auto it = standIns.find(s); it != standIns.end()) return it->second;
    return j;
  }
  if (j.is_array()) {
    json out = json::array();
    for (const json& e : j) out.push_back(Substitute(e, standIns));
    return out;
  }
  if (j.is_object()) {
    json out = json::object();
    for (auto it = j.begin(); it != j.end(); ++it) out[it.key()] = Substitute(it.value(), standIns);
    return out;
  }
  return j;
}

// The stage clips for one species, from its own step and splash slots: the adult stage gets the
// heaviest clip the species has, each younger stage one lighter, never lighter than the lightest.
// A small species whose heaviest step is "Smallstep" so keeps light steps at every stage, and a
// species without step slots gets no step clips (the growth component then leaves it alone).
void AddStageClips(const GameObject* species, StandIns& standIns) {
  struct Ladder {
    std::array<const char*, 4> slots;
    size_t levels;
    const char* suffix;
  };
  static constexpr std::array<const char*, 4> kStages = {"$baby", "$juvenile", "$subAdult", "$adult"};
  for (const Ladder& ladder : {Ladder{{"Smallstep", "Medstep", "Bigstep", "Largestep"}, 4, "Step"},
                               Ladder{{"Smallsplash", "Medsplash", "Largesplash", ""}, 3, "Splash"}}) {
    // The heaviest slot that holds a clip, and that clip's path.
    std::optional<size_t> heaviest;
    std::string path;
    if (const Creature* creature = species ? species->GetComponent<Creature>() : nullptr)
      for (size_t level = 0; level < ladder.levels; ++level) {
        FieldFinder<AssetRefBase> finder(ladder.slots[level]);
        const_cast<Creature*>(creature)->Visit(finder);  // the finder only reads
        if (finder.found && !finder.found->path.empty()) heaviest = level, path = finder.found->path;
      }
    for (size_t stage = 0; stage < kStages.size(); ++stage) {
      std::string clip;
      if (heaviest) {
        // The lighter clips sit beside the heaviest one under their own slot names.
        const size_t down = kStages.size() - 1 - stage;
        const size_t level = *heaviest > down ? *heaviest - down : 0;
        clip = path;
        const std::string_view heavy = ladder.slots[*heaviest];
        if (clip.ends_with(heavy)) clip.replace(clip.size() - heavy.size(), heavy.size(), ladder.slots[level]);
      }
      standIns[std::string(kStages[stage]) + ladder.suffix] = clip;
    }
  }
}

StandIns StandInsFor(Resources& store, const std::string& className) {
  StandIns standIns = {{"$class", className}, {"$creature", {{"ref", className}, {"component", className}}}};
  AddStageClips(store.Load(std::string(kSpeciesFolder) + className), standIns);
  return standIns;
}

// Empty when the kit has the expected form, else what is wrong.
std::string CheckKit(const json& kit) {
  if (!kit.is_object()) return "expected an object";
  static const std::set<std::string> keys = {"components", "children", "creature"};
  for (auto it = kit.begin(); it != kit.end(); ++it)
    if (!keys.count(it.key())) return "unknown key '" + it.key() + "'";
  if (kit.contains("components") && !kit["components"].is_array()) return "'components' must be an array";
  if (kit.contains("children") && !kit["children"].is_array()) return "'children' must be an array";
  if (kit.contains("creature") && !kit["creature"].is_object()) return "'creature' must be an object";
  for (const json& c : kit.value("components", json::array()))
    if (!c.is_object() || !c.contains("type")) return "a component entry has no \"type\"";
  return {};
}

json PlayerTemplateJson(const json& kit, const std::string& className, const StandIns& standIns) {
  json controller = kit.value("creature", json::object());
  controller["type"] = className;  // the species controller of the copy: its fields are overridden
  json components = json::array({controller});
  for (const json& c : kit.value("components", json::array())) components.push_back(c);
  json root = {{"template", std::string(kSpeciesFolder) + className},
               {"name", className},
               {"active", false},
               {"components", std::move(components)},
               {"children", kit.value("children", json::array())}};
  return {{"object", Substitute(root, standIns)}};
}

}  // namespace

void AddPlayerTemplates(Engine& engine) {
  struct Kit {
    bool read = false;
    std::optional<json> document;  // none: unreadable or malformed (reported once)
  };
  auto kit = std::make_shared<Kit>();
  engine.resources().AddTemplateSource(
      [&engine, kit](std::string_view path) -> std::optional<json> {
        if (path.empty() || path.find('/') != std::string_view::npos) return std::nullopt;
        const std::string className(path);
        Resources& store = engine.resources();
        if (!store.Exists(std::string(kSpeciesFolder) + className)) return std::nullopt;
        if (!kit->read) {
          kit->read = true;
          std::string error;
          kit->document = store.ReadJson(kPlayerKitFile, &error);
          if (kit->document) error = CheckKit(*kit->document);
          if (!error.empty()) {
            Debug::LogError("[Players] The player kit {0} cannot be used: {1}", kPlayerKitFile, error);
            kit->document.reset();
          }
        }
        if (!kit->document) return std::nullopt;
        return PlayerTemplateJson(*kit->document, className, StandInsFor(store, className));
      },
      (engine.resources().root() / kPlayerKitFile).string());
}

}  // namespace vel
