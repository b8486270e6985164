/*
 * Maps between languages, their English names and locale values through one table. A locale is cut
 * to its language part, lowercased and looked up among the table's codes. LanguageFromLocale and
 * ParseLanguage both use FromCode and differ on a miss: the first turns it into Unknown, the
 * second keeps nullopt.
 */
#include "platform/device/system_language.h"

#include <array>
#include <cctype>

namespace vel {
namespace {

struct LanguageEntry {
  SystemLanguage language;
  const char* name;
  const char* codes;  // ISO 639 codes, separated by blanks
};

// One row for each enumerator; a language without a row would print as "Unknown" and never be
// found. The empty code list of Unknown matches nothing.
constexpr std::array kLanguages{
    LanguageEntry{SystemLanguage::Unknown, "Unknown", ""},
    LanguageEntry{SystemLanguage::Arabic, "Arabic", "ar ara"},
    LanguageEntry{SystemLanguage::Bulgarian, "Bulgarian", "bg bul"},
    LanguageEntry{SystemLanguage::Catalan, "Catalan", "ca cat"},
    LanguageEntry{SystemLanguage::Chinese, "Chinese", "zh zho chi"},
    LanguageEntry{SystemLanguage::Czech, "Czech", "cs ces cze"},
    LanguageEntry{SystemLanguage::Danish, "Danish", "da dan"},
    LanguageEntry{SystemLanguage::Dutch, "Dutch", "nl nld dut"},
    LanguageEntry{SystemLanguage::English, "English", "en eng"},
    LanguageEntry{SystemLanguage::Finnish, "Finnish", "fi fin"},
    LanguageEntry{SystemLanguage::French, "French", "fr fra fre"},
    LanguageEntry{SystemLanguage::German, "German", "de deu ger"},
    LanguageEntry{SystemLanguage::Greek, "Greek", "el ell gre"},
    LanguageEntry{SystemLanguage::Hebrew, "Hebrew", "he iw heb"},
    LanguageEntry{SystemLanguage::Hindi, "Hindi", "hi hin"},
    LanguageEntry{SystemLanguage::Hungarian, "Hungarian", "hu hun"},
    LanguageEntry{SystemLanguage::Indonesian, "Indonesian", "id in ind"},
    LanguageEntry{SystemLanguage::Italian, "Italian", "it ita"},
    LanguageEntry{SystemLanguage::Japanese, "Japanese", "ja jpn"},
    LanguageEntry{SystemLanguage::Korean, "Korean", "ko kor"},
    LanguageEntry{SystemLanguage::Norwegian, "Norwegian", "no nb nn nor nob nno"},
    LanguageEntry{SystemLanguage::Polish, "Polish", "pl pol"},
    LanguageEntry{SystemLanguage::Portuguese, "Portuguese", "pt por"},
    LanguageEntry{SystemLanguage::Romanian, "Romanian", "ro ron rum"},
    LanguageEntry{SystemLanguage::Russian, "Russian", "ru rus"},
    LanguageEntry{SystemLanguage::Slovak, "Slovak", "sk slk slo"},
    LanguageEntry{SystemLanguage::Spanish, "Spanish", "es spa"},
    LanguageEntry{SystemLanguage::Swedish, "Swedish", "sv swe"},
    LanguageEntry{SystemLanguage::Thai, "Thai", "th tha"},
    LanguageEntry{SystemLanguage::Turkish, "Turkish", "tr tur"},
    LanguageEntry{SystemLanguage::Ukrainian, "Ukrainian", "uk ukr"},
    LanguageEntry{SystemLanguage::Vietnamese, "Vietnamese", "vi vie"},
};

std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast matters: std::tolower is undefined for negative values, which bytes above 127 can be
  // in a plain char.
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Compares whole codes, not prefixes: in "pt por", "por" matches the second code and "po" matches
// none.
bool HasCode(const char* codes, std::string_view code) {
  std::string_view list(codes);
  while (!list.empty()) {
    std::size_t end = list.find(' ');
    if (list.substr(0, end) == code) return true;
    if (end == std::string_view::npos) break;
    list.remove_prefix(end + 1);
  }
  return false;
}

std::optional<SystemLanguage> FromCode(std::string_view locale) {
  // language[_territory][.codeset][@modifier], or language-REGION
  std::size_t end = locale.find_first_of("_.@-");
  // "pt_BR.UTF-8" gives code "pt" and whole "pt_br"; "C.UTF-8" gives "c" for both.
  std::string code = Lower(locale.substr(0, end));
  std::string whole = Lower(locale.substr(0, locale.find_first_of(".@")));
  // Has to come before the length test, which would turn away both "c" and "posix".
  if (whole == "c" || whole == "posix") return SystemLanguage::English;
  // The table's codes have two or three letters, so an empty locale or a longer word ends here.
  if (code.size() < 2 || code.size() > 3) return std::nullopt;
  for (const LanguageEntry& e : kLanguages)
    if (HasCode(e.codes, code)) return e.language;
  return std::nullopt;
}

}  // namespace

std::string ToString(SystemLanguage language) {
  for (const LanguageEntry& e : kLanguages)
    if (e.language == language) return e.name;
  return "Unknown";
}

SystemLanguage LanguageFromLocale(std::string_view locale) {
  return FromCode(locale).value_or(SystemLanguage::Unknown);
}

// Names are tried before codes. Unknown is left out, so the text "Unknown" falls through to
// FromCode, fails its length test and gives nullopt.
std::optional<SystemLanguage> ParseLanguage(std::string_view text) {
  std::string lower = Lower(text);
  for (const LanguageEntry& e : kLanguages)
    if (e.language != SystemLanguage::Unknown && lower == Lower(e.name)) return e.language;
  return FromCode(text);
}

}  // namespace vel
