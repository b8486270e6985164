/*
 * Checks Color in its three forms, hex text, bytes and floats, and the arithmetic on the float
 * form.
 */
#include <gtest/gtest.h>

#include "platform/math/color.h"

namespace vel {
namespace {

TEST(Color, HexToColor) {
  struct Case {
    const char* text;
    bool ok;
    Color32 c;
  };
  // The # is optional, and 3, 4, 6 or 8 digits are accepted. Short forms double each digit, so A
  // becomes 0xAA, and alpha is 255 when it is not given.
  const Case cases[] = {
      {"#FF0000", true, {255, 0, 0, 255}},
      {"#00ff7f", true, {0, 255, 127, 255}},
      {"#12345678", true, {0x12, 0x34, 0x56, 0x78}},
      {"abcdef", true, {0xab, 0xcd, 0xef, 255}},
      {"#F0A", true, {255, 0, 0xaa, 255}},
      {"#F0A8", true, {255, 0, 0xaa, 0x88}},
      {"", false, {}},
      {"#", false, {}},
      {"#12345", false, {}},
      {"#1234567", false, {}},
      {"#GG0000", false, {}},
      {"#12 456", false, {}},
      {"##123456", false, {}},
      {"#123456789", false, {}},
  };
  for (const Case& c : cases) {
    const std::optional<Color> parsed = HexToColor(c.text);
    // Stops at a mismatch, so the dereference below can't meet an empty optional.
    ASSERT_EQ(parsed.has_value(), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(ToColor32(*parsed), c.c) << c.text;
    }
  }
  EXPECT_EQ(*HexToColor("#FFFFFF"), Color::white);
  EXPECT_EQ(*HexToColor("#00000000"), Color::clear);
}

// A channel is clamped to 0..1, scaled by 255 and rounded: 0.5 gives 127.5, then 128, which is 80
// in hex. Alpha is written only on request.
TEST(Color, HexRoundTripAndBytes) {
  EXPECT_EQ(ColorToHex(Color::red), "#FF0000");
  EXPECT_EQ(ColorToHex(Color(0, 0.5f, 1, 0.25f), true), "#0080FF40");
  EXPECT_EQ(ColorToHex(Color(2, -1, 0.5f)), "#FF0080");  // clamped
  const Color c = *HexToColor("#3A7BC2E0");
  EXPECT_EQ(ColorToHex(c, true), "#3A7BC2E0");
  EXPECT_EQ(ToColor32(ToColor(Color32{1, 2, 3, 4})), (Color32{1, 2, 3, 4}));
}

// The operators do not clamp and treat alpha like the other channels, so red + green has alpha 2.
// Lerp clamps its factor; LerpUnclamped goes past the end colour.
TEST(Color, ArithmeticAndLerp) {
  EXPECT_EQ(Color::Lerp(Color::red, Color::yellow, 0.5f), Color(1.0f, 0.46078432f, 0.0078431375f, 1.0f));
  EXPECT_EQ(Color::Lerp(Color::black, Color::white, 3.0f), Color::white);  // clamped
  EXPECT_EQ(Color::LerpUnclamped(Color::black, Color(0.5f, 0.5f, 0.5f, 1), 2.0f), Color(1, 1, 1, 1));
  EXPECT_EQ(Color::red + Color::green, Color(1, 1, 0, 2));
  EXPECT_EQ(Color::white - Color::blue, Color(1, 1, 0, 0));
  EXPECT_EQ(Color::gray * 2.0f, Color(1, 1, 1, 2));
  EXPECT_EQ(Color::cyan * Color::magenta, Color(0, 0, 1, 1));
  EXPECT_NE(Color::gray, Color(0.5f, 0.5f, 0.5f, 0.99f));
  EXPECT_EQ(Color::grey, Color::gray);
  EXPECT_EQ(ToString(Color::yellow), "(1.00, 0.92, 0.02, 1.00)");
  EXPECT_EQ(ToString(Color::yellow, "F3"), "(1.000, 0.922, 0.016, 1.000)");
}

}  // namespace
}  // namespace vel
