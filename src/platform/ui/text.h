#pragma once

#include <string>
#include <vector>

#include "platform/ui/graphic.h"
#include "platform/ui/rich_text.h"

namespace vel {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};
enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

// Headless text metrics, shared by the UI and the immediate-mode GUI: every character is half
// an em wide and a line is 1.15 em high (times the line spacing).
struct TextMetrics {
  static constexpr float kCharWidth = 0.5f;
  static constexpr float kLineHeight = 1.15f;
  // Size of UTF-8 text at a font size, wrapped at `wrapWidth` when it is positive.
  static Vector2 Measure(std::string_view text, float fontSize, float wrapWidth = 0, float lineSpacing = 1);
  // Lines after wrapping words at `wrapWidth` (and at '\n').
  static std::vector<std::string> Wrap(std::string_view text, float fontSize, float wrapWidth);
};

// A text label. `text` is UTF-8 and may hold rich-text markup (see rich_text.h) when
// `supportRichText` is on.
class Text : public Graphic {
public:
  std::string text;
  std::string font = "Arial";
  int fontSize = 14;
  FontStyle fontStyle = FontStyle::Normal;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool supportRichText = true;
  float lineSpacing = 1;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  bool resizeTextForBestFit = false;
  int resizeTextMinSize = 10;
  int resizeTextMaxSize = 40;

  // What is seen: markup removed (when rich text is on).
  std::string plainText() const;
  // Styled runs for drawing.
  std::vector<TextRun> runs() const;

  float preferredWidth() const override;
  float preferredHeight() const override;

  void Visit(FieldVisitor& v) override;
};

}  // namespace vel
