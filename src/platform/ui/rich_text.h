#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/color.h"

namespace vel {

// A stretch of text with one style.
struct TextRun {
  std::string text;
  bool bold = false;
  bool italic = false;
  std::optional<Color> color;  // none: the label's colour
  std::optional<float> size;   // none: the label's font size
  friend bool operator==(const TextRun&, const TextRun&) = default;
};

// Rich-text markup: <b>..</b>, <i>..</i>, <color=#RRGGBB[AA]>..</color> (also #RGB, #RGBA and
// the names aqua, black, blue, brown, cyan, darkblue, fuchsia, green, grey, lightblue, lime,
// magenta, maroon, navy, olive, orange, purple, red, silver, teal, white, yellow),
// <size=N>..</size>. A tag counts only when it is well formed and closed in nesting order;
// anything else stays visible as text. The entities &lt; &gt; &amp; stand for < > &.
std::vector<TextRun> ParseRichText(std::string_view markup);
// The visible text: tags removed and entities decoded.
std::string StripRichText(std::string_view markup);
// Text that shows exactly as given when used in markup (user names, chat lines).
std::string EscapeRichText(std::string_view text);

// UTF-8 helpers. Invalid bytes count as one character each.
size_t CodepointCount(std::string_view utf8);
// Length in UTF-16 code units (what a text length means on the platforms the game targets:
// characters outside the basic plane count two).
size_t Utf16Length(std::string_view utf8);
// Decodes one code point at `i` and moves `i` past it.
char32_t NextCodepoint(std::string_view utf8, size_t& i);
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace vel
