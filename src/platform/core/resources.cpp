/*
 * Turns store paths into template objects and typed assets, and remembers what it loaded. Load
 * checks its own map first, then asks FindTemplate for JSON, builds objects from it and keeps the
 * single root. LoadErased picks a loader by type and caches per type and path; the loader for
 * GameObject leads back to Load. Failed loads are not remembered, so a later call tries again.
 */
#include "platform/core/resources.h"

#include <fstream>
#include <sstream>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/json/json_text.h"
#include "platform/json/json_value.h"
#include "platform/log/log.h"

namespace vel {

Resources::Resources(Engine& engine, std::filesystem::path root) : engine_(engine), root_(std::move(root)) {
  // A template named as an asset is the store's own object, kept for the engine's life, so the
  // handle owns nothing.
  RegisterLoader<GameObject>([](Resources& store, std::string_view path) -> std::shared_ptr<const GameObject> {
    const GameObject* t = store.Load(path);
    // The aliasing constructor gives a non-null pointer with no owner, so dropping the last handle
    // deletes nothing.
    return t ? std::shared_ptr<const GameObject>(std::shared_ptr<const void>(), t) : nullptr;
  });
}

std::optional<nlohmann::json> Resources::ReadJson(const std::filesystem::path& relative, std::string* error) const {
  const std::filesystem::path full = root_ / relative;
  std::ifstream in(full, std::ios::binary);
  if (!in) {
    if (error) *error = full.string() + ": cannot be read";
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  try {
    return ParseJsonText(text.str(), /*ignoreComments=*/true);
  } catch (const nlohmann::json::exception& e) {  // syntax, numbers out of range, nesting
    if (error) *error = full.string() + ": " + e.what();
    return std::nullopt;
  }
}

// Sources are asked in the order they were added and the first answer wins, hiding later sources
// and the file on disk. The file argument must not be null; it is filled with a label for error
// messages even when nothing is found.
std::optional<nlohmann::json> Resources::FindTemplate(std::string_view path, std::string* file,
                                                      std::string* error) const {
  for (auto& source : sources_) {
    if (auto j = source.make(path)) {
      *file = (source.dataFile.empty() ? "" : source.dataFile + ": ") + "template '" + std::string(path) + "'";
      return j;
    }
  }
  // For example, ui/menu becomes Resources/ui/menu.json under the root.
  const std::filesystem::path rel = std::filesystem::path("Resources") / (std::string(path) + ".json");
  *file = (root_ / rel).string();
  return ReadJson(rel, error);
}

// The file is only looked for, not parsed, so Load can still fail on a path that exists.
bool Resources::Exists(std::string_view path) const {
  if (templates_.count(path)) return true;
  for (auto& source : sources_)
    if (source.make(path)) return true;
  std::error_code missing;  // a name too long for a path is simply not there
  return std::filesystem::exists(root_ / "Resources" / (std::string(path) + ".json"), missing);
}

Resources::~Resources() = default;

void Resources::AddTemplateSource(TemplateSource source, std::string dataFile) {
  sources_.push_back({std::move(source), std::move(dataFile)});
}

const GameObject* Resources::Load(std::string_view path) {
  auto it = templates_.find(path);
  if (it != templates_.end()) return it->second;
  // Paths name files under the store; nothing may climb out of it.
  if (path.empty() || path.find("..") != std::string_view::npos || path.front() == '/') {
    lastError_ = "template path '" + std::string(path) + "' is not a store path";
    Debug::LogError(lastError_);
    return nullptr;
  }
  std::string file;
  std::string error;
  std::optional<nlohmann::json> j = FindTemplate(path, &file, &error);
  if (!j) {
    lastError_ = error;
    Debug::LogError("Template not found: " + std::string(path) + " (" + error + ")");
    return nullptr;
  }
  SceneBuild build = BuildObjects(engine_, *j, file);
  if (!build.ok()) {
    lastError_ = build.error;
    Debug::LogError(build.error);
    return nullptr;
  }
  // None of the roots is kept on this path, so those already built are destroyed here. An empty
  // result also ends here, with nothing to destroy.
  if (build.roots.size() != 1) {
    lastError_ = file + ": a template holds exactly one root object";
    for (GameObject* g : build.roots) engine_.DestroyImmediate(g);
    Debug::LogError(lastError_);
    return nullptr;
  }
  templates_.emplace(std::string(path), build.roots.front());
  return build.roots.front();
}

std::shared_ptr<const void> Resources::LoadErased(const std::type_info& type, std::string_view path) {
  // The type is part of the key, so one path loaded as two types gives two separate entries.
  auto key = std::make_pair(std::type_index(type), std::string(path));
  auto cached = cache_.find(key);
  if (cached != cache_.end()) return cached->second;
  auto loader = loaders_.find(type);
  // A type without a loader gives null, with no log line and lastError_ untouched.
  if (loader == loaders_.end()) return nullptr;
  std::shared_ptr<const void> asset = loader->second(*this, path);
  if (asset) cache_.emplace(std::move(key), asset);
  return asset;
}

}  // namespace vel
