/*
 * Keeps OpenGL textures in a map by resource path, loading a picture the first time its path is
 * asked for. Get returns the stored entry or calls Load, which tries image files first and a
 * texture asset last, and sends the pixels to the GPU through Upload. SetExternal puts a texture
 * owned elsewhere into the same map, so users of Get need not tell them apart. The external flag
 * decides ownership: unflagged textures are deleted on replacement and in the destructor.
 */
#include "platform/window/texture_cache.h"

// Must precede the GL header, which checks it before declaring extension functions.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <cmath>
#include <vector>

#include "platform/core/resources.h"
#include "platform/render/texture.h"
#include "platform/window/png_file.h"

namespace vel {

TextureCache::~TextureCache() {
  for (auto& [path, e] : entries_)
    if (e.id && !e.external) glDeleteTextures(1, &e.id);
}

void TextureCache::SetExternal(const std::string& path, unsigned id, int width, int height) {
  Entry& e = entries_[path];
  // Frees a texture this cache loaded under the path; an earlier external one is merely forgotten.
  if (e.id && !e.external) glDeleteTextures(1, &e.id);
  e = {id, width, height, false, true};
}

const TextureCache::Entry& TextureCache::Get(const std::string& path) {
  auto it = entries_.find(path);
  // A failed load is stored too, with id 0, so a missing picture is not searched for on disk
  // again.
  if (it == entries_.end()) it = entries_.emplace(path, Load(path)).first;
  return it->second;
}

namespace {
unsigned Upload(int w, int h, const std::uint8_t* rgba) {
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  // No mipmaps are uploaded, and GL's default minifying filter needs them; without this the
  // texture would be incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  return id;
}
}  // namespace

TextureCache::Entry TextureCache::Load(const std::string& path) {
  Entry e;
  if (path.empty()) return e;
  const std::filesystem::path root = resources_.root();
  for (const std::filesystem::path& file :
       {root / "Textures" / (path + ".png"), root / "Resources" / (path + ".png"), root / path}) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) continue;
    // A file that exists but cannot be read does not end the search; the next candidate is tried.
    if (std::optional<RgbaImage> image = ReadImageFile(file)) {
      e.id = Upload(image->width, image->height, image->pixels.data());
      e.width = image->width;
      e.height = image->height;
      e.topDown = true;
      return e;
    }
  }
  std::error_code ec;
  if (std::filesystem::is_regular_file(root / "Textures" / (path + ".json"), ec)) {
    auto tex = resources_.LoadAsset<Texture2D>(path);
    if (tex && tex->hasPixels() && tex->width > 0 && tex->height > 0) {
      std::vector<std::uint8_t> bytes;
      bytes.reserve(tex->pixels().size() * 4);
      // Clamping before the conversion keeps values outside 0..1 from wrapping round in a byte.
      // For example 0.5 becomes 127.5 and rounds to 128.
      for (const Color& c : tex->pixels())
        for (float v : {c.r, c.g, c.b, c.a})
          bytes.push_back(static_cast<std::uint8_t>(std::lround(Mathf::Clamp01(v) * 255)));
      // GL reads width * height * 4 bytes from the pointer, so a shorter buffer would be read past
      // its end. A mismatch leaves id 0.
      if (bytes.size() == static_cast<size_t>(tex->width) * static_cast<size_t>(tex->height) * 4) {
        e.id = Upload(tex->width, tex->height, bytes.data());
        e.width = tex->width;
        e.height = tex->height;
      }
    }
  }
  return e;
}

}  // namespace vel
