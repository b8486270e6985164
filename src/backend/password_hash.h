#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

// The UTF-16 code units of UTF-8 text; a malformed byte becomes U+FFFD.
std::vector<std::uint16_t> Utf16Units(std::string_view utf8);

// The stored account hash of `input` (the password followed by the e-mail address): two
// 33-multiply-xor accumulators over the even and odd UTF-16 units, combined and written as a
// signed 32-bit decimal. Accounts in the database hold these texts: never change the function.
std::string SimpleHash(std::string_view input);

}  // namespace vel
