#pragma once

#include "platform/window/text_layout.h"

namespace vel::test {

// Every glyph half an em wide; characters outside the basic plane (emoji) are missing, and so
// is the placeholder when `hasPlaceholder` is off.
class FakeFont final : public FontMetrics {
public:
  bool hasPlaceholder = true;
  float Advance(char32_t, float size, bool, bool) const override { return size * 0.5f; }
  bool HasGlyph(char32_t c) const override { return c < 0x10000 && (hasPlaceholder || c != kPlaceholderGlyph); }
};

}  // namespace vel::test
