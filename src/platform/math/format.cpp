/*
 * Builds fixed-point text for single floats and for bracketed tuples, with the number of decimals
 * read from a short format string.
 */
#include "platform/math/format.h"

#include <charconv>
#include <cmath>

namespace vel::math_format {

int DecimalsFromFormat(std::string_view format) {
  if (format.empty()) return 2;
  if (format[0] != 'F' && format[0] != 'f') return 2;
  if (format.size() == 1) return 2;
  int decimals = 0;
  for (char c : format.substr(1)) {
    if (c < '0' || c > '9') return 2;
    decimals = decimals * 10 + (c - '0');
    // Stops at once, before later characters are checked. The cap prevents int overflow and keeps
    // the longest float (39 integer digits, point, sign, 30 decimals) well inside the 128-byte
    // buffer in Fixed.
    if (decimals > 30) return 30;
  }
  return decimals;
}

std::string Fixed(float value, int decimals) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  char buffer[128];
  auto result =
      std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value), std::chars_format::fixed, decimals);
  if (result.ec != std::errc()) return "?";
  std::string text(buffer, result.ptr);
  // Drops the sign only if no nonzero digit is left: -0.001 at two decimals gives "0.00", while
  // -0.01 keeps its minus.
  if (!text.empty() && text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) {
    text.erase(0, 1);
  }
  return text;
}

std::string Tuple(const float* values, int count, int decimals) {
  std::string out = "(";
  for (int i = 0; i < count; ++i) {
    if (i > 0) out += ", ";
    out += Fixed(values[i], decimals);
  }
  out += ")";
  return out;
}

}  // namespace vel::math_format
