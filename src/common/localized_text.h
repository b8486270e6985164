#pragma once
// One text of a screen in the four supported languages.
#include <string>

#include "common/supported_language.h"

namespace vel {

struct LocalizedText {
  std::string english;
  std::string spanish;
  std::string russian;
  std::string portuguese;

  // The language's text; English when that one is empty or the value names no language.
  const std::string& GetText(SupportedLanguage language) const;
  // The language's own slot, for setting it; null for a value that names no language.
  std::string* TextFor(SupportedLanguage language);

  template <class V>
  void Visit(V& v) {
    v("english", english);
    v("spanish", spanish);
    v("russian", russian);
    v("portuguese", portuguese);
  }
};

}  // namespace vel
