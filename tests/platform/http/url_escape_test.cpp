/*
 * Runs EscapeURL over a table of exact outputs. Letters, digits and -._~ pass through; other bytes
 * become % plus two uppercase hex digits. Escaping goes byte by byte, so ñ (C3 B1) gives %C3%B1.
 */
#include "platform/http/url_escape.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

TEST(EscapeURL, EncodesEverythingOutsideTheUnreservedSet) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"", ""},
      {"AZaz09-._~", "AZaz09-._~"},
      {" ", "%20"},
      {"+", "%2B"},
      {"@", "%40"},
      {"a@b.com", "a%40b.com"},
      {"\xc3\xb1", "%C3%B1"},                // ñ
      {"\xf0\x9f\xa6\x96", "%F0%9F%A6%96"},  // a dinosaur emoji
      {"&=,#?/%", "%26%3D%2C%23%3F%2F%25"},
      {"\"'\\", "%22%27%5C"},
      {std::string("\0\x7f\xff", 3), "%00%7F%FF"},
      {"-1834567123", "-1834567123"},
  };
  for (const Case& c : cases) EXPECT_EQ(EscapeURL(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace vel
