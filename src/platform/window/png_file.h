#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vel {

// An 8-bit RGBA picture, rows from the top.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width * height * 4

  std::uint8_t* row(int y) { return pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 4; }
  const std::uint8_t* row(int y) const {
    return pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
  }
};

// Rows read back from a frame buffer come bottom-up; this turns them over in place.
void FlipRows(RgbaImage& image);

// False (and *error) when the picture is empty or malformed or the file cannot be written.
bool WritePng(const std::filesystem::path& file, const RgbaImage& image, std::string* error = nullptr);
// Any PNG (or other common format) decoded to RGBA; nothing (and *error) when unreadable.
std::optional<RgbaImage> ReadImageFile(const std::filesystem::path& file, std::string* error = nullptr);

}  // namespace vel
