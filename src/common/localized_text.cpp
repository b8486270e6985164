/*
 * Picks the member that holds a language's text, either for reading, with English as the fallback,
 * or for writing, without one.
 */
#include "common/localized_text.h"

namespace vel {

const std::string& LocalizedText::GetText(SupportedLanguage language) const {
  const std::string* text = &english;
  switch (language) {
    case SupportedLanguage::Spanish: text = &spanish; break;
    case SupportedLanguage::Russian: text = &russian; break;
    case SupportedLanguage::Portuguese: text = &portuguese; break;
    case SupportedLanguage::English: break;
  }
  // The reference points into this object and lasts no longer than it. If both texts are empty,
  // the result is empty.
  return text->empty() ? english : *text;
}

std::string* LocalizedText::TextFor(SupportedLanguage language) {
  switch (language) {
    case SupportedLanguage::English: return &english;
    case SupportedLanguage::Spanish: return &spanish;
    case SupportedLanguage::Russian: return &russian;
    case SupportedLanguage::Portuguese: return &portuguese;
  }
  return nullptr;
}

}  // namespace vel
