/*
 * Turns UTF-8 text into UTF-16 units and folds those units into a 32-bit hash written as decimal
 * text. SimpleHash decodes through Utf16Units first, so a change in how malformed bytes are
 * replaced would also change the hashes.
 */
#include "backend/password_hash.h"

namespace vel {

std::vector<std::uint16_t> Utf16Units(std::string_view s) {
  std::vector<std::uint16_t> units;
  units.reserve(s.size());
  constexpr std::uint16_t kReplacement = 0xFFFD;
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    std::uint32_t cp = 0;
    size_t length = 0;
    if (c < 0x80) {
      cp = c;
      length = 1;
    } else if (c >= 0xC2 && c <= 0xDF) {
      cp = c & 0x1Fu;
      length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      cp = c & 0x0Fu;
      length = 3;
    } else if (c >= 0xF0 && c <= 0xF4) {
      cp = c & 0x07u;
      length = 4;
    } else {
      // Stray continuation bytes, 0xC0, 0xC1 and bytes above 0xF4 cannot start a sequence.
      units.push_back(kReplacement);
      ++i;
      continue;
    }
    bool ok = i + length <= s.size();
    for (size_t k = 1; ok && k < length; ++k) {
      const unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0u) != 0x80u)
        ok = false;
      else
        cp = (cp << 6) | (cc & 0x3Fu);
    }
    // Overlong forms, surrogates and values past U+10FFFF are malformed too.
    if (ok && ((length == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
               (length == 4 && (cp < 0x10000 || cp > 0x10FFFF)))) {
      ok = false;
    }
    if (!ok) {
      units.push_back(kReplacement);
      // One byte is skipped, not the whole sequence: E2 82 41 gives U+FFFD, U+FFFD, 'A'.
      ++i;
      continue;
    }
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600 here, which splits into D83D and DE00.
      cp -= 0x10000;
      units.push_back(static_cast<std::uint16_t>(0xD800 + (cp >> 10)));
      units.push_back(static_cast<std::uint16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      units.push_back(static_cast<std::uint16_t>(cp));
    }
    i += length;
  }
  return units;
}

std::string SimpleHash(std::string_view input) {
  std::uint32_t h1 = 5381;
  std::uint32_t h2 = 5381;
  const std::vector<std::uint16_t> units = Utf16Units(input);
  // A zero unit ends the hash, so text after it has no effect.
  for (size_t i = 0; i < units.size() && units[i] != 0; ++i) {
    if (i % 2 == 0)
      h1 = (h1 * 33u) ^ units[i];
    else
      h2 = (h2 * 33u) ^ units[i];
  }
  const std::uint32_t combined = h1 + h2 * 1566083941u;
  // The unsigned sums wrap modulo 2^32; a combined value of 4294967295 is written as "-1".
  return std::to_string(static_cast<std::int32_t>(combined));
}

}  // namespace vel
