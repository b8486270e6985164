/*
 * Converts between comma-separated text and a list of strings. Splitting undoes joining as long as
 * the items are non-empty, contain no comma and have no white space at their ends.
 */
#include "backend/text_list.h"

namespace vel {

namespace {
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}
}  // namespace

std::vector<std::string> SplitTextList(std::string_view text) {
  std::vector<std::string> items;
  size_t start = 0;
  // The last piece moves start past the end, which stops the loop. " a, ,b," gives "a" and "b".
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) comma = text.size();
    std::string_view piece = Trim(text.substr(start, comma - start));
    if (!piece.empty()) items.emplace_back(piece);
    start = comma + 1;
  }
  return items;
}

std::string JoinTextList(const std::vector<std::string>& items) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += ',';
    // Items are written unescaped, so "a,b" would be read back as two.
    out += items[i];
  }
  return out;
}

}  // namespace vel
