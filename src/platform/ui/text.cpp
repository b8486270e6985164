/*
 * Estimates text size without a font: widths are character counts times a fixed advance, heights
 * are line counts times a fixed line height. Wrap does the real work, Measure reduces its lines to
 * a size, and Text feeds both with its markup stripped, so tags take no room.
 */
#include "platform/ui/text.h"

#include <algorithm>

#include "platform/ui/rect_transform.h"

namespace vel {

// ---------------------------------------------------------------- metrics

std::vector<std::string> TextMetrics::Wrap(std::string_view text, float fontSize, float wrapWidth) {
  std::vector<std::string> lines;
  const float charWidth = fontSize * kCharWidth;
  // Zero stands for no wrapping. At size 14 a character is 7 wide, so a width of 70 allows 10; the
  // small addend keeps a quotient rounded to just under 10 from losing one. The minimum of 1 lets
  // the cutting loop below advance when the width is less than one character.
  const size_t maxChars =
      wrapWidth > 0 && charWidth > 0 ? std::max<size_t>(1, static_cast<size_t>(wrapWidth / charWidth + 1e-4f)) : 0;
  size_t start = 0;
  while (true) {
    const size_t nl = text.find('\n', start);
    std::string_view para = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    if (maxChars == 0 || CodepointCount(para) <= maxChars) {
      lines.emplace_back(para);
    } else {
      // Greedy word wrap; a word longer than a line is cut.
      std::string line;
      size_t lineChars = 0;
      size_t i = 0;
      while (i < para.size()) {
        size_t wordEnd = para.find(' ', i);
        if (wordEnd == std::string_view::npos) wordEnd = para.size();
        std::string_view word = para.substr(i, wordEnd - i);
        const size_t wordChars = CodepointCount(word);
        // The extra 1 is the space that joins the word to a line already begun.
        const size_t needed = lineChars == 0 ? wordChars : lineChars + 1 + wordChars;
        if (needed <= maxChars) {
          if (lineChars > 0) line += ' ';
          line += word;
          lineChars = needed;
        } else if (wordChars <= maxChars) {
          lines.push_back(line);
          line = std::string(word);
          lineChars = wordChars;
        } else {
          if (lineChars > 0) {
            lines.push_back(line);
            line.clear();
            lineChars = 0;
          }
          size_t k = 0;
          while (k < word.size()) {
            std::string piece;
            size_t n = 0;
            while (k < word.size() && n < maxChars) {
              const size_t from = k;
              NextCodepoint(word, k);
              piece.append(word.substr(from, k - from));
              ++n;
            }
            // Full pieces become lines, but the last stays open for the next word. With 4
            // characters per line, "abcdefghij k" gives "abcd", "efgh" and "ij k".
            if (k < word.size()) {
              lines.push_back(piece);
            } else {
              line = piece;
              lineChars = n;
            }
          }
        }
        // Steps over one space only, so a double space yields an empty word.
        i = wordEnd + 1;
      }
      lines.push_back(line);
    }
    if (nl == std::string_view::npos) break;
    // Text ending in '\n' runs the loop once more and adds an empty line; empty text likewise
    // gives one empty line, so it still measures one line high.
    start = nl + 1;
  }
  return lines;
}

Vector2 TextMetrics::Measure(std::string_view text, float fontSize, float wrapWidth, float lineSpacing) {
  const std::vector<std::string> lines = Wrap(text, fontSize, wrapWidth);
  size_t widest = 0;
  for (const std::string& l : lines) widest = std::max(widest, CodepointCount(l));
  // Two lines at size 20, the wider of 10 characters, measure 100 by 46 at spacing 1.
  return {widest * fontSize * kCharWidth, lines.size() * fontSize * kLineHeight * lineSpacing};
}

// ---------------------------------------------------------------- text

std::string Text::plainText() const { return supportRichText ? StripRichText(text) : text; }

std::vector<TextRun> Text::runs() const {
  if (supportRichText) return ParseRichText(text);
  if (text.empty()) return {};
  TextRun r;
  r.text = text;
  return {r};
}

// Measured without wrapping, so the result does not depend on the width the label has now.
float Text::preferredWidth() const { return TextMetrics::Measure(plainText(), static_cast<float>(fontSize)).x; }

float Text::preferredHeight() const {
  // Zero turns wrapping off. When wrapping, the height follows the current rect width, so the
  // width has to be settled before this is asked.
  float wrap = 0;
  if (horizontalOverflow == HorizontalWrapMode::Wrap) wrap = rectTransform().rect().width;
  return TextMetrics::Measure(plainText(), static_cast<float>(fontSize), wrap, lineSpacing).y;
}

void Text::Visit(FieldVisitor& v) {
  Graphic::Visit(v);
  v("text", text);
  v("font", font);
  v("fontSize", fontSize);
  v("fontStyle", fontStyle);
  v("alignment", alignment);
  v("supportRichText", supportRichText);
  v("lineSpacing", lineSpacing);
  v("horizontalOverflow", horizontalOverflow);
  v("verticalOverflow", verticalOverflow);
  v("resizeTextForBestFit", resizeTextForBestFit);
  v("resizeTextMinSize", resizeTextMinSize);
  v("resizeTextMaxSize", resizeTextMaxSize);
}

}  // namespace vel
