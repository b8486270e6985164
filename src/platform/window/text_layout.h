#pragma once

#include <string>
#include <vector>

#include "platform/math/color.h"
#include "platform/math/vector2.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/text.h"

namespace vel {

// What text layout needs of a font: glyph advances at a size and whether a glyph exists.
class FontMetrics {
public:
  virtual ~FontMetrics() = default;
  virtual float Advance(char32_t c, float size, bool bold, bool italic) const = 0;
  virtual bool HasGlyph(char32_t c) const = 0;
  // Distance between baselines of single-spaced lines.
  virtual float LineHeight(float size) const { return size * TextMetrics::kLineHeight; }
};

// Drawn in place of characters the font lacks (emoji and the like): an empty square.
inline constexpr char32_t kPlaceholderGlyph = 0x25A1;

// Characters the font lacks become the placeholder ('?' when it lacks that too).
std::string SubstituteMissingGlyphs(std::string_view utf8, const FontMetrics& font);

struct TextLayoutInput {
  std::vector<TextRun> runs;
  float fontSize = 14;
  Color color = Color::white;  // for runs without their own colour (alpha multiplies every run)
  bool bold = false;           // the label's own style, added to each run's
  bool italic = false;
  Vector2 box;  // width and height of the area
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = true;      // words wrap at the box width
  bool truncate = true;  // lines below the box bottom are dropped (the first always shows)
  float lineSpacing = 1;
  bool bestFit = false;  // largest size in minSize..maxSize that fits the box
  int minSize = 10;
  int maxSize = 40;
};

// One stretch of one style on one line, placed from the box's top-left corner (y down).
struct PlacedText {
  Vector2 position;  // top-left of the run
  float width = 0;
  float size = 14;
  std::string text;  // missing glyphs already replaced
  Color color;
  bool bold = false;
  bool italic = false;
};

struct TextLayout {
  std::vector<PlacedText> pieces;
  float fontSize = 14;  // after best fit
  int lineCount = 0;
  Vector2 size;  // of the laid-out block
  Vector2 end;   // where the next character would go (a caret)
};

TextLayout LayoutText(const TextLayoutInput& input, const FontMetrics& font);

}  // namespace vel
