/*
 * Converts between RGBA pictures in memory and image files, using the stb libraries for the
 * encoding and decoding. Both directions go through a byte buffer, so the standard streams do the
 * file access and failures are reported with the file's path.
 */
#include "platform/window/png_file.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include <stb_image.h>
#include <stb_image_write.h>

namespace vel {

void FlipRows(RgbaImage& image) {
  const size_t stride = static_cast<size_t>(image.width) * 4;
  // Swaps pairs inward from both ends: with 5 rows, 0 and 4, then 1 and 3, while row 2 stays. An
  // empty picture starts with bottom at -1 and swaps nothing.
  for (int top = 0, bottom = image.height - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(image.row(top), image.row(top) + stride, image.row(bottom));
}

namespace {
void Append(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<char>*>(context);
  out->insert(out->end(), static_cast<char*>(data), static_cast<char*>(data) + size);
}
}  // namespace

bool WritePng(const std::filesystem::path& file, const RgbaImage& image, std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = file.string() + ": " + why;
    return false;
  };
  if (image.width <= 0 || image.height <= 0) return fail("empty picture");
  // The encoder gets only a pointer and trusts the dimensions, so a short buffer would be read
  // past its end.
  if (image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
    return fail("pixel count does not match the size");
  std::vector<char> bytes;
  if (!stbi_write_png_to_func(Append, &bytes, image.width, image.height, 4, image.pixels.data(), image.width * 4))
    return fail("could not encode");
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffered bytes, so the check after it also catches a late write error.
  out.close();
  if (!out) return fail("could not write the file");
  return true;
}

std::optional<RgbaImage> ReadImageFile(const std::filesystem::path& file, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (error) *error = file.string() + ": cannot open";
    return std::nullopt;
  }
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int w = 0, h = 0, channels = 0;
  // The final 4 asks for RGBA whatever the file holds; channels receives the file's own count.
  unsigned char* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
  if (!data) {
    if (error) *error = file.string() + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "not a picture");
    return std::nullopt;
  }
  RgbaImage image;
  image.width = w;
  image.height = h;
  image.pixels.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  // The decoder's buffer is ours to free once copied.
  stbi_image_free(data);
  return image;
}

}  // namespace vel
