/*
 * Turns markup into styled text runs and back into plain text, on top of a small UTF-8 decoder and
 * encoder. ParseRichText works in two passes: MatchedTags first marks the byte offsets of tags
 * that have a partner, then a second walk changes the style at marked offsets and copies
 * everything else as text. Both passes read tags with ReadTag, so they agree on where a tag begins
 * and ends. StripRichText joins the runs, and EscapeRichText produces text that the parser decodes
 * to its input.
 */
#include "platform/ui/rich_text.h"

#include <cstdlib>

namespace vel {

// ---------------------------------------------------------------- UTF-8

char32_t NextCodepoint(std::string_view s, size_t& i) {
  // The caller must keep i below s.size(); there is no check here. Example: E2 82 AC starts with
  // cp 2, becomes 0x82 and then 0x20AC, and i moves by 3.
  const unsigned char c = static_cast<unsigned char>(s[i]);
  auto cont = [&](size_t k) { return k < s.size() && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80; };
  if (c < 0x80) {
    ++i;
    return c;
  }
  int n = 0;
  char32_t cp = 0;
  if ((c & 0xE0) == 0xC0) {
    n = 1;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    n = 2;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    n = 3;
    cp = c & 0x07;
  } else {
    ++i;
    return 0xFFFD;
  }
  // All continuation bytes are tested before i moves past them. A broken sequence therefore uses
  // up just its lead byte, and the byte after it is decoded afresh.
  for (int k = 1; k <= n; ++k)
    if (!cont(i + k)) {
      ++i;
      return 0xFFFD;
    }
  for (int k = 1; k <= n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  i += n + 1;
  return cp;
}

// Example: 0xE9 takes the two-byte form, 0xC0 | 3 and 0x80 | 0x29, which is C3 A9.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

size_t CodepointCount(std::string_view s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size();) {
    NextCodepoint(s, i);
    ++n;
  }
  return n;
}

size_t Utf16Length(std::string_view s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size();) n += NextCodepoint(s, i) >= 0x10000 ? 2 : 1;
  return n;
}

// ---------------------------------------------------------------- markup

namespace {

struct NamedColor {
  std::string_view name;
  const char* hex;
};
constexpr NamedColor kNamedColors[] = {
    {"aqua", "#00ffff"},   {"black", "#000000"},     {"blue", "#0000ff"},    {"brown", "#a52a2a"},
    {"cyan", "#00ffff"},   {"darkblue", "#0000a0"},  {"fuchsia", "#ff00ff"}, {"green", "#008000"},
    {"grey", "#808080"},   {"lightblue", "#add8e6"}, {"lime", "#00ff00"},    {"magenta", "#ff00ff"},
    {"maroon", "#800000"}, {"navy", "#000080"},      {"olive", "#808000"},   {"orange", "#ffa500"},
    {"purple", "#800080"}, {"red", "#ff0000"},       {"silver", "#c0c0c0"},  {"teal", "#008080"},
    {"white", "#ffffff"},  {"yellow", "#ffff00"},
};

enum class TagKind { Bold, Italic, Color, Size };

// The color and size fields carry a value only for an opening tag of that kind.
struct Tag {
  TagKind kind;
  bool closing;
  size_t length;  // bytes of the tag text
  Color color;
  float size = 0;
};

// Accepts a value with or without a pair of double quotes. Names are compared exactly, so "Red" is
// not found and its tag stays text.
std::optional<Color> ParseColorValue(std::string_view v) {
  if (!v.empty() && v.front() == '"' && v.size() >= 2 && v.back() == '"') v = v.substr(1, v.size() - 2);
  if (!v.empty() && v.front() == '#') return HexToColor(v);
  for (const NamedColor& c : kNamedColors)
    if (c.name == v) return HexToColor(c.hex);
  return std::nullopt;
}

// A tag starting at `i` (s[i] == '<'), or nothing.
std::optional<Tag> ReadTag(std::string_view s, size_t i) {
  // Takes the nearest '>', even if another '<' comes before it. In "a < b <b>" the first body is "
  // b <b", which fails, and the caller then tries again from the next byte and finds the real tag.
  const size_t end = s.find('>', i);
  if (end == std::string_view::npos) return std::nullopt;
  std::string_view body = s.substr(i + 1, end - i - 1);
  Tag t{};
  t.length = end - i + 1;
  t.closing = !body.empty() && body.front() == '/';
  if (t.closing) body.remove_prefix(1);
  if (body == "b") {
    t.kind = TagKind::Bold;
    return t;
  }
  if (body == "i") {
    t.kind = TagKind::Italic;
    return t;
  }
  if (t.closing) {
    if (body == "color") {
      t.kind = TagKind::Color;
      return t;
    }
    if (body == "size") {
      t.kind = TagKind::Size;
      return t;
    }
    return std::nullopt;
  }
  if (body.starts_with("color=")) {
    std::optional<Color> c = ParseColorValue(body.substr(6));
    if (!c) return std::nullopt;
    t.kind = TagKind::Color;
    t.color = *c;
    return t;
  }
  if (body.starts_with("size=")) {
    const std::string value(body.substr(5));
    if (value.empty()) return std::nullopt;
    char* stop = nullptr;
    const float size = std::strtof(value.c_str(), &stop);
    // The number must fill the whole value, so "12px" is refused. Writing the test as !(size > 0)
    // also refuses NaN.
    if (stop != value.c_str() + value.size() || !(size > 0)) return std::nullopt;
    t.kind = TagKind::Size;
    t.size = size;
    return t;
  }
  return std::nullopt;
}

// Decides which tags count: an opening tag whose matching close follows in nesting order.
// Returns, for each byte offset of a tag that counts, true.
std::vector<bool> MatchedTags(std::string_view s) {
  std::vector<bool> counts(s.size(), false);
  struct Open {
    size_t at;
    TagKind kind;
  };
  std::vector<Open> stack;
  for (size_t i = 0; i < s.size();) {
    if (s[i] != '<') {
      ++i;
      continue;
    }
    std::optional<Tag> t = ReadTag(s, i);
    if (!t) {
      ++i;
      continue;
    }
    if (!t->closing) {
      stack.push_back({i, t->kind});
    } else {
      // Closes the nearest open tag of its kind; tags opened inside it stay unmatched.
      for (size_t k = stack.size(); k-- > 0;) {
        // Example: in "<b><i>x</b></i>" the </b> skips the open italic and pairs with <b>. The
        // resize drops both entries, so the later </i> finds no partner and both italic tags stay
        // visible.
        if (stack[k].kind != t->kind) continue;
        counts[stack[k].at] = true;
        counts[i] = true;
        stack.resize(k);
        break;
      }
    }
    i += t->length;
  }
  return counts;
}

// Decodes &lt; &gt; &amp; at `i`; returns the bytes used, 0 when none.
size_t Entity(std::string_view s, size_t i, char* out) {
  // compare clips its range at the end of the view, so an entity cut short simply does not match.
  if (s.compare(i, 4, "&lt;") == 0) {
    *out = '<';
    return 4;
  }
  if (s.compare(i, 4, "&gt;") == 0) {
    *out = '>';
    return 4;
  }
  if (s.compare(i, 5, "&amp;") == 0) {
    *out = '&';
    return 5;
  }
  return 0;
}

}  // namespace

std::vector<TextRun> ParseRichText(std::string_view s) {
  const std::vector<bool> counts = MatchedTags(s);
  std::vector<TextRun> runs;
  struct Style {
    int bold = 0, italic = 0;
    std::vector<Color> colors;
    std::vector<float> sizes;
  } style;
  TextRun current;
  // Stores the pending text under the style it was written in, then loads the present style for
  // what follows. Empty text is not stored, so adjacent tags leave no empty runs.
  auto flush = [&] {
    if (!current.text.empty()) runs.push_back(current);
    current.text.clear();
    current.bold = style.bold > 0;
    current.italic = style.italic > 0;
    current.color = style.colors.empty() ? std::nullopt : std::optional<Color>(style.colors.back());
    current.size = style.sizes.empty() ? std::nullopt : std::optional<float>(style.sizes.back());
  };
  flush();
  for (size_t i = 0; i < s.size();) {
    if (s[i] == '<' && counts[i]) {
      // The dereference holds because an offset is marked only after ReadTag succeeded there on
      // the same string.
      const Tag t = *ReadTag(s, i);
      flush();
      const int step = t.closing ? -1 : 1;
      switch (t.kind) {
        // A count rather than a flag keeps y bold in "<b><b>x</b>y</b>".
        case TagKind::Bold: style.bold += step; break;
        case TagKind::Italic: style.italic += step; break;
        // The pop cannot meet an empty stack: a marked closing tag has its own marked opening tag
        // earlier in the text.
        case TagKind::Color:
          if (t.closing)
            style.colors.pop_back();
          else
            style.colors.push_back(t.color);
          break;
        case TagKind::Size:
          if (t.closing)
            style.sizes.pop_back();
          else
            style.sizes.push_back(t.size);
          break;
      }
      flush();
      i += t.length;
      continue;
    }
    char decoded = 0;
    // Entities are decoded after the tag test and straight into the run, so "&lt;b&gt;" shows as
    // <b> and does not start bold text.
    if (s[i] == '&') {
      if (size_t n = Entity(s, i, &decoded)) {
        current.text.push_back(decoded);
        i += n;
        continue;
      }
    }
    // Copying byte by byte keeps UTF-8 intact, since '<' and '&' do not occur inside a multi-byte
    // character.
    current.text.push_back(s[i]);
    ++i;
  }
  if (!current.text.empty()) runs.push_back(current);
  return runs;
}

std::string StripRichText(std::string_view s) {
  std::string out;
  for (const TextRun& r : ParseRichText(s)) out += r.text;
  return out;
}

std::string EscapeRichText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      // Without this, a typed "&lt;" would show as "<". It becomes "&amp;lt;", which decodes once,
      // back to "&lt;".
      case '&': out += "&amp;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

}  // namespace vel
