/*
 * Lays out styled text in a box and returns positioned pieces, the block's size and a caret
 * position. LayoutText picks a scale, and Build then runs the pipeline at that scale: Tokenise
 * cuts the runs into words, spaces and breaks with resolved styles and widths, and Wrap gathers
 * them into lines. Best fit repeats this for each size it tries. Truncation and alignment work on
 * the finished lines, so they do not influence where lines break.
 */
#include "platform/window/text_layout.h"

#include <algorithm>

namespace vel {

std::string SubstituteMissingGlyphs(std::string_view utf8, const FontMetrics& font) {
  const char32_t placeholder = font.HasGlyph(kPlaceholderGlyph) ? kPlaceholderGlyph : U'?';
  std::string out;
  out.reserve(utf8.size());
  // NextCodepoint moves i past the character it reads, which is why the loop has no step of its
  // own.
  for (size_t i = 0; i < utf8.size();) {
    char32_t c = NextCodepoint(utf8, i);
    // Variation selectors and joiners only shape the emoji around them.
    if (c == 0xFE0F || c == 0xFE0E || c == 0x200D) continue;
    // Line breaks and tabs are kept even when the font has no glyph for them, because Tokenise
    // gives them a meaning.
    if (c != '\n' && c != '\t' && !font.HasGlyph(c)) c = placeholder;
    AppendUtf8(out, c);
  }
  return out;
}

namespace {

struct Style {
  float size;
  Color color;
  bool bold, italic;
};

// A word, a run of spaces or a line break, in one style.
struct Token {
  enum class Kind { Word, Space, Break } kind;
  std::string text;
  Style style;
  float width = 0;
};

float Measure(std::string_view text, const Style& s, const FontMetrics& font) {
  float w = 0;
  for (size_t i = 0; i < text.size();) w += font.Advance(NextCodepoint(text, i), s.size, s.bold, s.italic);
  return w;
}

// Neighbouring characters of one kind and style merge into one token, even across runs. A word
// whose style changes midway becomes two tokens, and Wrap may break the line between them.
std::vector<Token> Tokenise(const TextLayoutInput& in, float scale, const FontMetrics& font) {
  std::vector<Token> tokens;
  for (const TextRun& run : in.runs) {
    Style s;
    // A run's own size is scaled too, so best fit shrinks or grows mixed sizes in proportion.
    s.size = (run.size ? *run.size : in.fontSize) * scale;
    s.color = run.color ? *run.color : in.color;
    // A run's own alpha is multiplied by the label's: 0.5 in a label at 0.5 gives 0.25. Runs
    // without a colour already carry the label's alpha.
    if (run.color) s.color.a *= in.color.a;
    s.bold = run.bold || in.bold;
    s.italic = run.italic || in.italic;
    const std::string text = SubstituteMissingGlyphs(run.text, font);
    for (size_t i = 0; i < text.size();) {
      const size_t from = i;
      const char32_t c = NextCodepoint(text, i);
      const Token::Kind kind = c == '\n'                 ? Token::Kind::Break
                               : (c == ' ' || c == '\t') ? Token::Kind::Space
                                                         : Token::Kind::Word;
      const std::string piece = c == '\t' ? std::string("    ") : text.substr(from, i - from);
      if (kind != Token::Kind::Break && !tokens.empty() && tokens.back().kind == kind &&
          tokens.back().style.size == s.size && tokens.back().style.bold == s.bold &&
          tokens.back().style.italic == s.italic && tokens.back().style.color.r == s.color.r &&
          tokens.back().style.color.g == s.color.g && tokens.back().style.color.b == s.color.b &&
          tokens.back().style.color.a == s.color.a) {
        tokens.back().text += piece;
      } else {
        tokens.push_back({kind, piece, s, 0});
      }
    }
  }
  // Measured once the tokens are complete, since merging changes their text.
  for (Token& t : tokens)
    if (t.kind != Token::Kind::Break) t.width = Measure(t.text, t.style, font);
  return tokens;
}

struct Line {
  std::vector<Token> tokens;
  float width = 0;
  float height = 0;
};

// Greedy: a word goes to the next line when it does not fit; a word wider than the box is cut
// between characters.
std::vector<Line> Wrap(std::vector<Token> tokens, float width, bool wrap, float baseSize, float spacing,
                       const FontMetrics& font) {
  // Starting with one line keeps lines.back() valid and gives empty text one line with a height.
  std::vector<Line> lines(1);
  auto push = [&](Token t) {
    Line& l = lines.back();
    l.width += t.width;
    l.tokens.push_back(std::move(t));
  };
  auto newLine = [&] { lines.emplace_back(); };
  for (Token& t : tokens) {
    if (t.kind == Token::Kind::Break) {
      // Breaks in a row leave empty lines between them, and a break at the end leaves an empty
      // last line.
      newLine();
      continue;
    }
    if (!wrap || width <= 0) {
      push(std::move(t));
      continue;
    }
    if (t.kind == Token::Kind::Space) {
      if (!lines.back().tokens.empty()) push(std::move(t));  // spaces at a line start vanish
      continue;
    }
    // The small tolerance keeps a word that fits exactly from being pushed down by rounding.
    if (lines.back().width + t.width <= width + 0.01f) {
      push(std::move(t));
      continue;
    }
    if (!lines.back().tokens.empty()) {
      // Drop trailing spaces of the full line.
      Line& l = lines.back();
      // Left in, these spaces would count in the width and shift centred or right-aligned lines.
      // Spaces before an explicit break or at the end of the text stay.
      while (!l.tokens.empty() && l.tokens.back().kind == Token::Kind::Space) {
        l.width -= l.tokens.back().width;
        l.tokens.pop_back();
      }
      newLine();
    }
    if (t.width <= width + 0.01f) {
      push(std::move(t));
      continue;
    }
    // Cut the long word.
    Token piece{Token::Kind::Word, "", t.style, 0};
    // In a box 30 wide with characters 8 wide, a seven-letter word splits into 3, 3 and 1, because
    // a fourth letter would reach 32.
    for (size_t i = 0; i < t.text.size();) {
      const size_t from = i;
      const float w = font.Advance(NextCodepoint(t.text, i), t.style.size, t.style.bold, t.style.italic);
      // Requiring a non-empty piece puts at least one character on a line, even when that
      // character alone is wider than the box.
      if (!piece.text.empty() && piece.width + w > width + 0.01f) {
        push(piece);
        newLine();
        piece.text.clear();
        piece.width = 0;
      }
      piece.text.append(t.text, from, i - from);
      piece.width += w;
    }
    if (!piece.text.empty()) push(piece);
  }
  for (Line& l : lines) {
    // The largest style on a line sets its height; a line without tokens takes the base size.
    float size = 0;
    for (const Token& t : l.tokens) size = std::max(size, t.style.size);
    l.height = font.LineHeight(size > 0 ? size : baseSize) * spacing;
  }
  return lines;
}

struct Block {
  std::vector<Line> lines;
  float width = 0, height = 0;
};

Block Build(const TextLayoutInput& in, float scale, const FontMetrics& font) {
  Block b;
  b.lines = Wrap(Tokenise(in, scale, font), in.box.x, in.wrap, in.fontSize * scale, in.lineSpacing, font);
  for (const Line& l : b.lines) {
    b.width = std::max(b.width, l.width);
    b.height += l.height;
  }
  return b;
}

}  // namespace

TextLayout LayoutText(const TextLayoutInput& in, const FontMetrics& font) {
  float scale = 1;
  if (in.bestFit && in.fontSize > 0) {
    // Largest whole size that fits; the smallest when none does.
    const int hi = std::max(in.minSize, in.maxSize), lo = std::max(1, std::min(in.minSize, in.maxSize));
    scale = static_cast<float>(lo) / in.fontSize;
    // Goes from large to small, so the first fit is the largest. Width is checked as well because
    // unwrapped lines can exceed the box.
    for (int size = hi; size >= lo; --size) {
      const float s = static_cast<float>(size) / in.fontSize;
      const Block b = Build(in, s, font);
      if (b.height <= in.box.y + 0.01f && b.width <= in.box.x + 0.01f) {
        scale = s;
        break;
      }
    }
  }
  Block block = Build(in, scale, font);
  if (in.truncate && in.box.y > 0) {
    float h = 0;
    size_t keep = 0;
    for (const Line& l : block.lines) {
      if (keep > 0 && h + l.height > in.box.y + 0.01f) break;
      h += l.height;
      ++keep;
    }
    block.lines.resize(std::max<size_t>(1, keep));
    block.height = h;
    block.width = 0;
    for (const Line& l : block.lines) block.width = std::max(block.width, l.width);
  }

  TextLayout out;
  out.fontSize = in.fontSize * scale;
  out.lineCount = static_cast<int>(block.lines.size());
  out.size = {block.width, block.height};
  // The arithmetic relies on anchors being numbered row by row from the upper left: 5 gives column
  // 2 and row 1, the middle right.
  const int a = static_cast<int>(in.alignment);
  const int column = a % 3, row = a / 3;  // 0 left/upper, 1 centre/middle, 2 right/lower
  // For a block taller than the box y is negative when middle-aligned, so the text spills equally
  // above and below.
  float y = row == 0 ? 0 : row == 1 ? (in.box.y - block.height) * 0.5f : in.box.y - block.height;
  out.end = {column == 0 ? 0 : column == 1 ? in.box.x * 0.5f : in.box.x, y};
  for (const Line& l : block.lines) {
    float x = column == 0 ? 0 : column == 1 ? (in.box.x - l.width) * 0.5f : in.box.x - l.width;
    for (const Token& t : l.tokens) {
      // Smaller runs sit on the line's baseline.
      const float drop = l.height / in.lineSpacing - font.LineHeight(t.style.size);
      // Spaces produce no piece but still advance x below.
      if (t.kind == Token::Kind::Word)
        out.pieces.push_back(
            {{x, y + drop}, t.width, t.style.size, t.text, t.style.color, t.style.bold, t.style.italic});
      x += t.width;
    }
    // After the last line this holds the end of its text, trailing spaces included, at the top of
    // that line.
    out.end = {x, y};
    y += l.height;
  }
  return out;
}

}  // namespace vel
