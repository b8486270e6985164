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

  template <class V>
  void Visit(V& v) {
    v("english", english);
    v("spanish", spanish);
    v("russian", russian);
    v("portuguese", portuguese);
  }
};

}  // namespace vel
