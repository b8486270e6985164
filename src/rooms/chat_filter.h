#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

// The banned-word filter of the chat: four lists (Spanish, English, Russian, Portuguese), each
// entry replaced where it stands as a whole word, ignoring case in every script.
class ChatFilter {
public:
  enum Language { Spanish, English, Russian, Portuguese };

  bool enableProfanityFilter = true;
  std::string filterReplacement = "****";

  ChatFilter();

  struct Result {
    std::string text;
    bool replaced = false;
  };
  // Lists in the order above, entries in their order; later entries see earlier replacements.
  Result Filter(std::string_view message) const;

  const std::vector<std::string>& List(Language language) const { return lists_[language]; }
  std::size_t TotalEntries() const;
  // The language selects the list ("spanish"/"español", "english"/"inglés", "russian"/"ruso",
  // "portuguese"/"portugués"); adding under any other name goes to the Spanish list, removing
  // under one removes nothing. Empty words do nothing.
  void AddBannedWord(std::string_view word, std::string_view language);
  void RemoveBannedWord(std::string_view word, std::string_view language);

private:
  std::array<std::vector<std::string>, 4> lists_;
};

// The built-in entries of one list.
std::vector<std::string> DefaultBannedWords(ChatFilter::Language language);

}  // namespace vel
