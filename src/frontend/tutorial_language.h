#pragma once
// The practice tutorial and its gate use a language set in the scene, not the device's: a text
// is the English, Russian or Portuguese one for those languages, and the Spanish one for Spanish
// and for any other value.

#include "common/supported_language.h"

namespace vel {

template <class T>
const T& TutorialText(SupportedLanguage language, const T& en, const T& es, const T& ru, const T& pt) {
  switch (language) {
    case SupportedLanguage::English: return en;
    case SupportedLanguage::Russian: return ru;
    case SupportedLanguage::Portuguese: return pt;
    default: return es;
  }
}

}  // namespace vel
