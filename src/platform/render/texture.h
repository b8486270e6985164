#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/color.h"

namespace vel {

class Resources;

enum class FilterMode { Point = 0, Bilinear = 1, Trilinear = 2 };
enum class TextureWrapMode { Repeat = 0, Clamp = 1, Mirror = 2 };

// An image known by name and size. Headless, most textures carry no pixels: what the game
// needs of them is identity (which skin is on which material) and dimensions.
class Texture {
public:
  Texture() = default;
  Texture(std::string name_, int width_, int height_) : name(std::move(name_)), width(width_), height(height_) {}
  virtual ~Texture() = default;

  std::string name;
  int width = 0;
  int height = 0;
  FilterMode filterMode = FilterMode::Bilinear;
  TextureWrapMode wrapMode = TextureWrapMode::Repeat;
};

// A texture whose pixels may be present (RGBA, rows bottom-up). Without pixels every read
// gives `Color::clear`.
class Texture2D : public Texture {
public:
  Texture2D() = default;
  Texture2D(std::string name_, int width_, int height_) : Texture(std::move(name_), width_, height_) {}

  bool hasPixels() const { return !pixels_.empty(); }
  // Out-of-range coordinates are clamped to the edge.
  Color GetPixel(int x, int y) const;
  // Allocates the pixel store (cleared) on first write; out-of-range writes are ignored.
  void SetPixel(int x, int y, Color c);
  // Fills the whole store; a list of the wrong length is refused with false.
  bool SetPixels(const std::vector<Color>& colors);
  const std::vector<Color>& pixels() const { return pixels_; }

private:
  std::vector<Color> pixels_;
};

enum class RenderTextureFormat { ARGB32 = 0, Depth = 1, ARGBHalf = 2, RGB565 = 4, ARGBFloat = 11, Default = 7 };

// A render target (a camera's target texture, a pooled reflection image). Headless nothing is
// drawn into it; it records its size, depth bits and format, and whether it is created.
class RenderTexture : public Texture {
public:
  RenderTexture() = default;
  RenderTexture(int width_, int height_, int depth_ = 0, RenderTextureFormat format_ = RenderTextureFormat::ARGB32)
      : Texture("", width_, height_), depth(depth_), format(format_) {}

  int depth = 0;
  RenderTextureFormat format = RenderTextureFormat::ARGB32;
  int antiAliasing = 1;

  bool Create() {
    created_ = width > 0 && height > 0;
    return created_;
  }
  void Release() { created_ = false; }
  bool IsCreated() const { return created_; }

private:
  bool created_ = false;
};

// Loads "Textures/<path>.json" or "Textures/<path>.png" under the asset root.
//   JSON: { "width": 64, "height": 64, "filterMode": "Point", "wrapMode": "Clamp",
//           "fill": "#RRGGBB", "pixels": ["#RRGGBB", ...] (width*height, rows bottom-up) }
//   PNG: only the header is read (width and height); the pixels are not decoded.
// A missing or broken file gives null and one error line per path.
std::shared_ptr<const Texture2D> LoadTexture(Resources& resources, std::string_view path);

}  // namespace vel
