/*
 * Converts language values to names for display or logging, and maps the device's language onto
 * the ones the screens offer.
 */
#include "common/supported_language.h"

namespace vel {

std::string ToString(SupportedLanguage language) {
  switch (language) {
    case SupportedLanguage::English: return "English";
    case SupportedLanguage::Spanish: return "Spanish";
    case SupportedLanguage::Russian: return "Russian";
    case SupportedLanguage::Portuguese: return "Portuguese";
  }
  // Reached only by a number outside the enumeration, such as one read from data: 7 gives "7".
  return std::to_string(static_cast<int>(language));
}

SupportedLanguage SupportedLanguageFor(SystemLanguage device) {
  switch (device) {
    case SystemLanguage::Portuguese: return SupportedLanguage::Portuguese;
    case SystemLanguage::Russian: return SupportedLanguage::Russian;
    case SystemLanguage::Spanish: return SupportedLanguage::Spanish;
    default: return SupportedLanguage::English;
  }
}

// Tells a device really set to English from one that SupportedLanguageFor merely falls back to
// English for.
bool IsSupportedDeviceLanguage(SystemLanguage device) {
  return device == SystemLanguage::English || device == SystemLanguage::Spanish || device == SystemLanguage::Russian ||
         device == SystemLanguage::Portuguese;
}

}  // namespace vel
