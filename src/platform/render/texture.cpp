/*
 * Implements pixel access for textures and loads them from the Textures folder under the asset
 * root. LoadTexture checks the path, then tries a JSON description and after it a PNG; the two
 * helpers either build a texture or fill in a reason, which LoadTexture turns into one logged
 * error per path. A JSON texture may carry pixels, while a PNG one gets its name and size only.
 */
#include "platform/render/texture.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>

#include "platform/core/resources.h"
#include "platform/json/json_value.h"
#include "platform/log/log.h"
#include "platform/render/color_json.h"

namespace vel {

Color Texture2D::GetPixel(int x, int y) const {
  if (pixels_.empty() || width <= 0 || height <= 0) return Color::clear;
  x = Mathf::Clamp(x, 0, width - 1);
  y = Mathf::Clamp(y, 0, height - 1);
  // Rows lie one after another: with a width of 4, pixel (1, 2) is at index 2 * 4 + 1 = 9. The
  // cast comes first so that the product is computed in size_t.
  return pixels_[static_cast<size_t>(y) * width + x];
}

void Texture2D::SetPixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  // The range check above has already ruled out a zero or negative size, so the product is
  // positive here.
  if (pixels_.empty()) pixels_.assign(static_cast<size_t>(width) * height, Color::clear);
  pixels_[static_cast<size_t>(y) * width + x] = c;
}

bool Texture2D::SetPixels(const std::vector<Color>& colors) {
  // The sizes are tested before the cast, which would turn a negative one into a huge count.
  if (width <= 0 || height <= 0 || colors.size() != static_cast<size_t>(width) * height) return false;
  pixels_ = colors;
  return true;
}

namespace {

std::shared_ptr<Texture2D> FromJson(const nlohmann::json& j, const std::string& name, std::string* error) {
  if (!j.is_object()) {
    *error = "expected an object";
    return nullptr;
  }
  // Gives -1 for a missing key, a value that is not an integer (64.0 is refused too) or one out of
  // range. It reads 64 bits first, so that a large number is rejected rather than cut down to an
  // int that looks valid.
  auto number = [&](const char* key) -> int {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return -1;
    const std::int64_t n = it->get<std::int64_t>();
    return n >= 1 && n <= 16384 ? static_cast<int>(n) : -1;
  };
  const int w = number("width");
  const int h = number("height");
  if (w <= 0 || h <= 0) {
    *error = "width and height must be whole numbers from 1 to 16384";
    return nullptr;
  }
  // Pixels are kept as float colours: 16 million of them are 256 MB.
  if (static_cast<std::int64_t>(w) * h > 4096 * 4096) {
    *error = "width*height must be at most 4096*4096 pixels";
    return nullptr;
  }
  auto tex = std::make_shared<Texture2D>(name, w, h);
  if (auto it = j.find("filterMode"); it != j.end()) {
    const std::string m = it->is_string() ? it->get<std::string>() : "";
    if (m == "Point")
      tex->filterMode = FilterMode::Point;
    else if (m == "Bilinear")
      tex->filterMode = FilterMode::Bilinear;
    else if (m == "Trilinear")
      tex->filterMode = FilterMode::Trilinear;
    else {
      *error = "filterMode must be Point, Bilinear or Trilinear";
      return nullptr;
    }
  }
  if (auto it = j.find("wrapMode"); it != j.end()) {
    const std::string m = it->is_string() ? it->get<std::string>() : "";
    if (m == "Repeat")
      tex->wrapMode = TextureWrapMode::Repeat;
    else if (m == "Clamp")
      tex->wrapMode = TextureWrapMode::Clamp;
    else if (m == "Mirror")
      tex->wrapMode = TextureWrapMode::Mirror;
    else {
      *error = "wrapMode must be Repeat, Clamp or Mirror";
      return nullptr;
    }
  }
  if (auto it = j.find("fill"); it != j.end()) {
    auto c = ReadColor(*it);
    if (!c) {
      *error = "fill is not a colour";
      return nullptr;
    }
    // The fill is applied before the pixels, so a file that gives both ends up with the pixel
    // list.
    tex->SetPixels(std::vector<Color>(static_cast<size_t>(w) * h, *c));
  }
  if (auto it = j.find("pixels"); it != j.end()) {
    if (!it->is_array() || it->size() != static_cast<size_t>(w) * h) {
      *error = "pixels must list width*height colours";
      return nullptr;
    }
    std::vector<Color> px;
    px.reserve(it->size());
    for (auto& p : *it) {
      auto c = ReadColor(p);
      // px holds the colours read so far, so its size is the zero-based index of the entry that
      // failed.
      if (!c) {
        *error = "pixel " + std::to_string(px.size()) + " is not a colour";
        return nullptr;
      }
      px.push_back(*c);
    }
    tex->SetPixels(px);
  }
  return tex;
}

std::shared_ptr<Texture2D> FromPng(const std::filesystem::path& file, const std::string& name, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  std::array<unsigned char, 24> head{};
  // The 24 bytes are the 8-byte signature, the length and type of the first chunk (4 each), then
  // width and height (4 each). A file that cannot be opened fails here as well.
  if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) {
    *error = "too short for a PNG header";
    return nullptr;
  }
  static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (!std::equal(signature, signature + 8, head.begin()) || head[12] != 'I' || head[13] != 'H' || head[14] != 'D' ||
      head[15] != 'R') {
    *error = "not a PNG file";
    return nullptr;
  }
  // PNG numbers are big-endian: bytes 00 00 01 00 give 256. Each byte is widened to unsigned
  // before the shift, since a top byte of 0x80 or more would not fit a signed int.
  auto be32 = [&](int at) {
    return (static_cast<unsigned>(head[at]) << 24) | (static_cast<unsigned>(head[at + 1]) << 16) |
           (static_cast<unsigned>(head[at + 2]) << 8) | static_cast<unsigned>(head[at + 3]);
  };
  const unsigned w = be32(16), h = be32(20);
  if (w == 0 || h == 0 || w > 16384 || h > 16384) {
    *error = "PNG size out of range";
    return nullptr;
  }
  return std::make_shared<Texture2D>(name, static_cast<int>(w), static_cast<int>(h));
}

}  // namespace

std::shared_ptr<const Texture2D> LoadTexture(Resources& resources, std::string_view path) {
  const std::string p(path);
  auto fail = [&](const std::string& why) -> std::shared_ptr<const Texture2D> {
    Debug::LogErrorOnce(&resources, "texture:" + p, "Texture '" + p + "' could not be loaded: " + why);
    return nullptr;
  };
  // A leading slash would make the path joins below drop the Textures prefix. The test for two
  // dots is a plain substring search, so a name such as "a..b" is refused too.
  if (p.empty() || p.find("..") != std::string::npos || p.front() == '/') return fail("not a store path");
  const std::string name = std::filesystem::path(p).filename().string();
  const std::filesystem::path json = std::filesystem::path("Textures") / (p + ".json");
  const std::filesystem::path png = resources.root() / "Textures" / (p + ".png");
  std::string error;
  std::error_code missing;
  // The JSON file wins when both exist, and a broken one is reported without falling back to the
  // PNG. With the error_code argument a failed lookup counts as absent instead of throwing.
  if (std::filesystem::exists(resources.root() / json, missing)) {
    auto j = resources.ReadJson(json, &error);
    if (!j) return fail(error);
    auto tex = FromJson(*j, name, &error);
    return tex ? tex : fail((resources.root() / json).string() + ": " + error);
  }
  if (std::filesystem::exists(png, missing)) {
    auto tex = FromPng(png, name, &error);
    return tex ? tex : fail(png.string() + ": " + error);
  }
  return fail("no file Textures/" + p + ".json or .png");
}

}  // namespace vel
