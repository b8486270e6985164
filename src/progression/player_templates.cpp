#include "progression/player_templates.h"

#include <memory>
#include <set>

#include "platform/core/engine.h"
#include "platform/json/json_value.h"
#include "platform/log/log.h"

namespace vel {

namespace {

using json = JsonValue;

constexpr std::string_view kSpeciesFolder = "Dinosaurs/";

// The kit with its two stand-ins replaced for one class.
json Substitute(const json& j, const std::string& className) {
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    if (s == "$class") return className;
    if (s == "$creature") return {{"ref", className}, {"component", className}};
    return j;
  }
  if (j.is_array()) {
    json out = json::array();
    for (const json& e : j) out.push_back(Substitute(e, className));
    return out;
  }
  if (j.is_object()) {
    json out = json::object();
    for (auto it = j.begin(); it != j.end(); ++it) out[it.key()] = Substitute(it.value(), className);
    return out;
  }
  return j;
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

json PlayerTemplateJson(const json& kit, const std::string& className) {
  json controller = kit.value("creature", json::object());
  controller["type"] = className;  // the species controller of the copy: its fields are overridden
  json components = json::array({controller});
  for (const json& c : kit.value("components", json::array())) components.push_back(c);
  json root = {{"template", std::string(kSpeciesFolder) + className},
               {"name", className},
               {"active", false},
               {"components", std::move(components)},
               {"children", kit.value("children", json::array())}};
  return {{"object", Substitute(root, className)}};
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
        return PlayerTemplateJson(*kit->document, className);
      },
      (engine.resources().root() / kPlayerKitFile).string());
}

}  // namespace vel
