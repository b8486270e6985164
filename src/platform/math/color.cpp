/*
 * Converts float colours to 8-bit channels, and to and from hex text, and prints them as tuples.
 * Writing hex goes through ToColor32, so it shares that clamping and rounding, while parsing fills
 * bytes that ToColor scales back to floats.
 */
#include "platform/math/color.h"

#include <ostream>

#include "platform/math/format.h"

namespace vel {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Clamping first keeps the result in 0..255, so the cast cannot wrap. 0.5 becomes 127.5, and the
// tie goes to the even 128.
std::uint8_t ToByte(float channel) {
  return static_cast<std::uint8_t>(Mathf::RoundToInt(Mathf::Clamp01(channel) * 255.0f));
}

}  // namespace

Color32 ToColor32(Color c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }

std::optional<Color> HexToColor(std::string_view text) {
  if (!text.empty() && text[0] == '#') text.remove_prefix(1);
  const std::size_t n = text.size();
  // This check also keeps the loop below within the eight entries of digits.
  if (n != 3 && n != 4 && n != 6 && n != 8) return std::nullopt;
  int digits[8];
  for (std::size_t i = 0; i < n; ++i) {
    digits[i] = HexDigit(text[i]);
    if (digits[i] < 0) return std::nullopt;
  }
  const bool shortForm = n <= 4;
  const std::size_t channels = shortForm ? n : n / 2;
  // Alpha starts at 255, so forms without an alpha part come out opaque.
  std::uint8_t bytes[4] = {0, 0, 0, 255};
  for (std::size_t c = 0; c < channels; ++c) {
    // Times 17 repeats the digit: 8 gives 136, the same as "88", and F gives 255.
    bytes[c] = shortForm ? static_cast<std::uint8_t>(digits[c] * 17)
                         : static_cast<std::uint8_t>(digits[2 * c] * 16 + digits[2 * c + 1]);
  }
  return ToColor(Color32{bytes[0], bytes[1], bytes[2], bytes[3]});
}

std::string ColorToHex(Color c, bool withAlpha) {
  static const char kDigits[] = "0123456789ABCDEF";
  const Color32 c32 = ToColor32(c);
  const std::uint8_t bytes[] = {c32.r, c32.g, c32.b, c32.a};
  std::string out = "#";
  for (int i = 0; i < (withAlpha ? 4 : 3); ++i) {
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 15];
  }
  return out;
}

std::string ToString(const Color& c) { return ToString(c, "F2"); }
std::string ToString(const Color& c, std::string_view format) {
  const float values[] = {c.r, c.g, c.b, c.a};
  return math_format::Tuple(values, 4, math_format::DecimalsFromFormat(format));
}
std::ostream& operator<<(std::ostream& os, const Color& c) { return os << ToString(c); }

}  // namespace vel
