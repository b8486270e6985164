#pragma once

#include <filesystem>
#include <string>
#include <unordered_map>

namespace vel {

class Resources;

// GPU copies of pictures named by resource path, for the 2D layer. A path is looked up as
// Textures/<path>.png, Resources/<path>.png, Textures/<path>.json (pixels or a fill colour) or
// the path itself under the asset root; a path without a picture draws as plain colour.
// Needs a current GL context for its whole life.
class TextureCache {
public:
  struct Entry {
    unsigned id = 0;  // 0: no picture
    int width = 0;
    int height = 0;
    bool topDown = false;   // first row is the top (files), else the bottom (texture data)
    bool external = false;  // owned elsewhere (a render target): never deleted here
  };

  explicit TextureCache(Resources& resources) : resources_(resources) {}
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  const Entry& Get(const std::string& path);
  // Shows a picture owned elsewhere under `path` (a named render target, each frame).
  void SetExternal(const std::string& path, unsigned id, int width, int height);

private:
  Entry Load(const std::string& path);
  Resources& resources_;
  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace vel
