#pragma once

#include <string>
#include <string_view>

namespace vel::math_format {

// Decimals asked for by a .NET-style numeric format: "F3" / "f3" -> 3, "" or "F" -> 2.
// Anything else falls back to 2 so a log line never fails over a format typo.
int DecimalsFromFormat(std::string_view format);

// Fixed-point text with '.' whatever the process locale. A value that rounds to zero prints
// without a minus sign.
std::string Fixed(float value, int decimals);

// "(a, b, c)" from the given components.
std::string Tuple(const float* values, int count, int decimals);

}  // namespace vel::math_format
