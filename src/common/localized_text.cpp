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
  return text->empty() ? english : *text;
}

}  // namespace vel
