#pragma once
// The language the device is set to, as the game sees it.
#include <optional>
#include <string>
#include <string_view>

namespace vel {

enum class SystemLanguage {
  Unknown,
  Arabic,
  Bulgarian,
  Catalan,
  Chinese,
  Czech,
  Danish,
  Dutch,
  English,
  Finnish,
  French,
  German,
  Greek,
  Hebrew,
  Hindi,
  Hungarian,
  Indonesian,
  Italian,
  Japanese,
  Korean,
  Norwegian,
  Polish,
  Portuguese,
  Romanian,
  Russian,
  Slovak,
  Spanish,
  Swedish,
  Thai,
  Turkish,
  Ukrainian,
  Vietnamese,
};

// The language's English name ("Spanish"), as written in log lines.
std::string ToString(SystemLanguage language);

// A locale value as found in LC_ALL / LC_MESSAGES / LANG ("es_ES.UTF-8", "pt_BR", "ru",
// "de-AT"): its language. "C" and "POSIX" (and their ".UTF-8" forms) are English; a value
// whose language part is not a known language code gives Unknown.
SystemLanguage LanguageFromLocale(std::string_view locale);

// A language named by its English name ("Spanish", any case) or as a locale value ("es_ES");
// nullopt when it names no known language.
std::optional<SystemLanguage> ParseLanguage(std::string_view text);

}  // namespace vel
