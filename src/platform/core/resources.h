#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/core/asset.h"
#include "platform/json/json_value_fwd.h"

namespace vel {

class Engine;
class GameObject;

// The resource store: object templates by path ("Dinosaurs/RexLP") and typed assets (clips,
// controllers, textures) through loaders the modules register. Everything loaded is cached.
class Resources {
public:
  Resources(Engine& engine, std::filesystem::path root);
  ~Resources();  // out of line: the template sources name JSON values, declared only here

  const std::filesystem::path& root() const { return root_; }

  // The template at `path`, built once into the template store; null (and an error line) when
  // it is missing or broken.
  const GameObject* Load(std::string_view path);
  bool Exists(std::string_view path) const;
  // The last load error, naming the file, object and field.
  const std::string& lastError() const { return lastError_; }

  // Templates made by code (generated species, test fixtures) instead of files. `dataFile`, when
  // the source builds them from one, is named in their load errors.
  using TemplateSource = std::function<std::optional<JsonValue>(std::string_view path)>;
  void AddTemplateSource(TemplateSource source, std::string dataFile = {});

  template <class T>
  using Loader = std::function<std::shared_ptr<const T>(Resources&, std::string_view path)>;
  template <class T>
  void RegisterLoader(Loader<T> loader) {
    loaders_[typeid(T)] = [loader](Resources& r, std::string_view p) -> std::shared_ptr<const void> {
      return loader(r, p);
    };
  }
  // Cached; null when no loader knows the path.
  template <class T>
  std::shared_ptr<const T> LoadAsset(std::string_view path) {
    return std::static_pointer_cast<const T>(LoadErased(typeid(T), path));
  }
  // Adds an asset made by code under a path.
  template <class T>
  void AddAsset(std::string path, std::shared_ptr<const T> asset) {
    cache_[{std::type_index(typeid(T)), std::move(path)}] = std::move(asset);
  }

  // Reads a JSON file under the asset root (comments allowed).
  std::optional<JsonValue> ReadJson(const std::filesystem::path& relative, std::string* error) const;

private:
  std::shared_ptr<const void> LoadErased(const std::type_info& type, std::string_view path);
  std::optional<JsonValue> FindTemplate(std::string_view path, std::string* file, std::string* error) const;

  Engine& engine_;
  std::filesystem::path root_;
  struct Source {
    TemplateSource make;
    std::string dataFile;
  };
  std::vector<Source> sources_;
  std::map<std::string, GameObject*, std::less<>> templates_;
  std::map<std::type_index, std::function<std::shared_ptr<const void>(Resources&, std::string_view)>> loaders_;
  std::map<std::pair<std::type_index, std::string>, std::shared_ptr<const void>> cache_;
  std::string lastError_;
};

template <class T>
bool Asset<T>::Resolve(Resources& resources) {
  ptr = path.empty() ? nullptr : resources.LoadAsset<T>(path);
  return ptr != nullptr || path.empty();
}

}  // namespace vel
