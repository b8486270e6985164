/*
 * Checks how LayoutText turns styled runs, a box and a font into placed pieces, and how
 * SubstituteMissingGlyphs replaces characters the font lacks. Box builds a one-run input,
 * LayoutText places it, and Texts reduces the result to its strings so that breaks can be compared
 * as a list. The expected numbers are worked out by hand from FakeFont's fixed metrics, so
 * changing those metrics means reworking the numbers here. Positions count from the box's
 * top-left, with y growing downward.
 */
#include "platform/window/text_layout.h"

#include <gtest/gtest.h>

#include "fake_font.h"

namespace vel {
namespace {

using test::FakeFont;

TextRun Run(std::string text) {
  TextRun r;
  r.text = std::move(text);
  return r;
}

// The default size of 10 gives the 5 px characters and 11.5 px lines that the expected positions
// rely on.
TextLayoutInput Box(std::string text, Vector2 box, float size = 10) {
  TextLayoutInput in;
  in.runs = {Run(std::move(text))};
  in.fontSize = size;
  in.box = box;
  return in;
}

std::vector<std::string> Texts(const TextLayout& l) {
  std::vector<std::string> out;
  for (const PlacedText& p : l.pieces) out.push_back(p.text);
  return out;
}

TEST(TextLayoutTest, WrapsAtWordsAndCutsWordsWiderThanTheBox) {
  const FakeFont font;  // 5 px a character at size 10, lines 11.5 px
  // "alpha beta" is 10 characters, 50 px, and fits in 55; "gamma" would need 25 more, so it starts
  // the second line.
  const TextLayout words = LayoutText(Box("alpha beta gamma", {55, 100}), font);
  EXPECT_EQ(words.lineCount, 2);
  EXPECT_EQ(Texts(words), (std::vector<std::string>{"alpha", "beta", "gamma"}));
  EXPECT_FLOAT_EQ(words.pieces[1].position.x, 30);  // after "alpha "
  EXPECT_FLOAT_EQ(words.pieces[2].position.x, 0);
  EXPECT_FLOAT_EQ(words.pieces[2].position.y, 11.5f);

  // Only four 5 px characters fit in 20 px, so the word splits 4 + 4 + 2 and the third line starts
  // at 2 x 11.5 = 23.
  const TextLayout cut = LayoutText(Box("abcdefghij", {20, 100}), font);
  EXPECT_EQ(Texts(cut), (std::vector<std::string>{"abcd", "efgh", "ij"}));
  EXPECT_FLOAT_EQ(cut.pieces[2].position.y, 23);

  TextLayoutInput noWrap = Box("alpha beta gamma", {55, 100});
  noWrap.wrap = false;
  EXPECT_EQ(LayoutText(noWrap, font).lineCount, 1);

  // The box is far wider than the text, so only the newline can cause the second line.
  const TextLayout breaks = LayoutText(Box("one\ntwo", {500, 100}), font);
  EXPECT_EQ(breaks.lineCount, 2);
  EXPECT_FLOAT_EQ(breaks.pieces[1].position.y, 11.5f);
}

TEST(TextLayoutTest, AlignmentPlacesTheBlockInTheBox) {
  const FakeFont font;
  // The free space is 100 - 10 = 90 across and 50 - 11.5 = 38.5 down; centring takes half of each,
  // 45 and 19.25.
  struct Case {
    TextAnchor anchor;
    Vector2 at;  // of "ab" (10 x 11.5) in a 100 x 50 box
  } cases[] = {
      {TextAnchor::UpperLeft, {0, 0}},          {TextAnchor::UpperCenter, {45, 0}},
      {TextAnchor::UpperRight, {90, 0}},        {TextAnchor::MiddleLeft, {0, 19.25f}},
      {TextAnchor::MiddleCenter, {45, 19.25f}}, {TextAnchor::LowerRight, {90, 38.5f}},
  };
  for (const Case& c : cases) {
    TextLayoutInput in = Box("ab", {100, 50});
    in.alignment = c.anchor;
    const TextLayout l = LayoutText(in, font);
    ASSERT_EQ(l.pieces.size(), 1u);
    EXPECT_FLOAT_EQ(l.pieces[0].position.x, c.at.x) << static_cast<int>(c.anchor);
    EXPECT_FLOAT_EQ(l.pieces[0].position.y, c.at.y) << static_cast<int>(c.anchor);
    // The caret goes after the text.
    EXPECT_FLOAT_EQ(l.end.x, c.at.x + 10) << static_cast<int>(c.anchor);
  }
}

TEST(TextLayoutTest, TruncationDropsLinesBelowTheBoxButKeepsTheFirst) {
  const FakeFont font;
  // Two lines take 23 px and fit in 25; a third would end at 34.5. At a height of 5 not even one
  // line fits, yet the first stays.
  TextLayoutInput in = Box("one\ntwo\nthree", {100, 25});
  EXPECT_EQ(LayoutText(in, font).lineCount, 2);
  in.box.y = 5;
  EXPECT_EQ(Texts(LayoutText(in, font)), (std::vector<std::string>{"one"}));
  in.truncate = false;
  EXPECT_EQ(LayoutText(in, font).lineCount, 3);
}

TEST(TextLayoutTest, BestFitTakesTheLargestSizeThatFits) {
  const FakeFont font;
  TextLayoutInput in = Box("abcdefghij", {60, 100}, 14);
  in.wrap = false;
  in.bestFit = true;
  in.minSize = 4;
  in.maxSize = 40;
  // A character is half the font size wide, so ten fill 60 px at size 12. The requested 14 counts
  // only when bestFit is off.
  TextLayout l = LayoutText(in, font);
  EXPECT_FLOAT_EQ(l.fontSize, 12);  // 10 characters of 6 px
  EXPECT_FLOAT_EQ(l.pieces[0].size, 12);
  in.minSize = in.maxSize = 20;  // nothing fits: the smallest allowed
  EXPECT_FLOAT_EQ(LayoutText(in, font).fontSize, 20);
  in.bestFit = false;
  EXPECT_FLOAT_EQ(LayoutText(in, font).fontSize, 14);
}

TEST(TextLayoutTest, RichRunsKeepTheirStylesAndTheLabelAlpha) {
  const FakeFont font;
  TextLayoutInput in;
  in.runs = ParseRichText("<b>Hi</b> <color=#ff0000>red</color> <size=20>big</size>");
  in.fontSize = 10;
  in.color = {1, 1, 1, 0.5f};
  in.box = {500, 100};
  const TextLayout l = LayoutText(in, font);
  ASSERT_EQ(Texts(l), (std::vector<std::string>{"Hi", "red", "big"}));
  EXPECT_TRUE(l.pieces[0].bold);
  EXPECT_FALSE(l.pieces[1].bold);
  // "Hi" and the space after it are three 5 px characters, bold or not; "red" and its space add
  // 20, which puts "big" at 35.
  EXPECT_FLOAT_EQ(l.pieces[1].position.x, 15);
  EXPECT_FLOAT_EQ(l.pieces[1].color.r, 1);
  EXPECT_FLOAT_EQ(l.pieces[1].color.g, 0);
  EXPECT_FLOAT_EQ(l.pieces[1].color.a, 0.5f);
  EXPECT_FLOAT_EQ(l.pieces[2].size, 20);
  EXPECT_FLOAT_EQ(l.pieces[2].position.x, 35);
  // The smaller runs sit on the taller run's baseline.
  EXPECT_FLOAT_EQ(l.pieces[0].position.y, 23 - 11.5f);
  EXPECT_FLOAT_EQ(l.pieces[2].position.y, 0);
}

TEST(TextLayoutTest, MissingGlyphsBecomeThePlaceholder) {
  FakeFont font;
  EXPECT_EQ(SubstituteMissingGlyphs("Rex \U0001F996!", font), "Rex \u25A1!");
  // Emoji presentation selectors and joiners vanish with the emoji they shape.
  EXPECT_EQ(SubstituteMissingGlyphs("\u2600\uFE0F \U0001F469\u200D\U0001F4BB", font), "\u2600 \u25A1\u25A1");
  EXPECT_EQ(SubstituteMissingGlyphs("\u041F\u0440\u0438\u0432\u0435\u0442", font),
            "\u041F\u0440\u0438\u0432\u0435\u0442");
  // Without the box glyph the replacement falls back to a question mark.
  font.hasPlaceholder = false;
  EXPECT_EQ(SubstituteMissingGlyphs("a\U0001F600b", font), "a?b");
  // Layout measures the substituted text: one glyph, not the four bytes of the emoji.
  EXPECT_FLOAT_EQ(LayoutText(Box("\U0001F600", {100, 20}), font).pieces[0].width, 5);
}

}  // namespace
}  // namespace vel
