/*
 * Replaces banned words in chat text and lets callers edit the four word lists at run time. The
 * constructor loads the built-in lists; Filter then passes the message through every entry in
 * turn, each working on the text the previous one left. Patterns are built anew on each call, so
 * an edit to a list takes effect with the next message.
 */
#include "rooms/chat_filter.h"

#include <algorithm>
#include <optional>

#include "platform/device/regex.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rich_text.h"

namespace vel {
namespace {

// NextCodepoint advances `i` itself, so the loop has no increment; a multi-byte letter such as "É"
// is lowered as one character.
std::string LowerCase(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) AppendUtf8(out, ToLower(NextCodepoint(text, i)));
  return out;
}

std::optional<ChatFilter::Language> LanguageNamed(std::string_view name) {
  const std::string lower = LowerCase(name);
  if (lower == "spanish" || lower == "español") return ChatFilter::Spanish;
  if (lower == "english" || lower == "inglés") return ChatFilter::English;
  if (lower == "russian" || lower == "ruso") return ChatFilter::Russian;
  if (lower == "portuguese" || lower == "portugués") return ChatFilter::Portuguese;
  return std::nullopt;
}

// A '$' in the replacement is literal text, not a group reference.
std::string LiteralReplacement(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '$') out += '$';
    out += c;
  }
  return out;
}

}  // namespace

// The enum value is the index into lists_, so a new language needs an enumerator, a larger array,
// a place here and a name in LanguageNamed.
ChatFilter::ChatFilter() {
  for (Language l : {Spanish, English, Russian, Portuguese}) lists_[l] = DefaultBannedWords(l);
}

ChatFilter::Result ChatFilter::Filter(std::string_view message) const {
  Result result{std::string(message), false};
  if (!enableProfanityFilter || message.empty()) return result;
  const std::string replacement = LiteralReplacement(filterReplacement);
  for (const auto& list : lists_) {
    for (const std::string& entry : list) {
      // Look-arounds rather than \b: entries may begin or end with a symbol ("@ss"), where \b
      // would never match.
      const std::optional<Regex> word =
          Regex::Compile("(?<!\\w)" + Regex::Escape(entry) + "(?!\\w)", RegexOptions::IgnoreCase);
      // An entry whose pattern does not compile is skipped and the rest still run.
      if (!word || !word->IsMatch(result.text)) continue;
      // "Idiot!" becomes "****!", while "idiots" stays because a word character follows the entry.
      result.text = word->Replace(result.text, replacement);
      result.replaced = true;
    }
  }
  return result;
}

std::size_t ChatFilter::TotalEntries() const {
  std::size_t n = 0;
  for (const auto& list : lists_) n += list.size();
  return n;
}

void ChatFilter::AddBannedWord(std::string_view word, std::string_view language) {
  if (word.empty()) return;
  auto& list = lists_[LanguageNamed(language).value_or(Spanish)];
  const std::string lower = LowerCase(word);
  // Both sides are lowered, so "IDIOTA" is not added beside "idiota". Only the chosen list is
  // searched for duplicates.
  if (std::none_of(list.begin(), list.end(), [&](const std::string& e) { return LowerCase(e) == lower; }))
    list.push_back(lower);
}

void ChatFilter::RemoveBannedWord(std::string_view word, std::string_view language) {
  const std::optional<Language> l = LanguageNamed(language);
  if (word.empty() || !l) return;
  const std::string lower = LowerCase(word);
  std::erase_if(lists_[*l], [&](const std::string& e) { return LowerCase(e) == lower; });
}

}  // namespace vel
