#pragma once

#include <string>
#include <string_view>

namespace vel {

// Percent-encodes text for a URI query component: every byte outside A-Z a-z 0-9 - . _ ~ becomes
// %XX (upper-case hex), so UTF-8 text becomes its encoded bytes ("ñ" -> "%C3%B1", " " -> "%20",
// "+" -> "%2B").
std::string EscapeURL(std::string_view text);

}  // namespace vel
