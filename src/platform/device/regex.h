#pragma once
// Regular expressions over UTF-8 text with Unicode semantics: \w, \b, \d and case folding
// cover every script ("ПРИВЕТ" matches "привет" ignoring case).
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vel {

enum class RegexOptions : unsigned {
  None = 0,
  IgnoreCase = 1 << 0,
  Multiline = 1 << 1,   // ^ and $ match at line breaks
  Singleline = 1 << 2,  // . matches a line break too
};

constexpr RegexOptions operator|(RegexOptions a, RegexOptions b) { return RegexOptions(unsigned(a) | unsigned(b)); }
constexpr bool HasOption(RegexOptions set, RegexOptions option) { return (unsigned(set) & unsigned(option)) != 0; }

class Regex {
public:
  // nullopt, with an error line naming the pattern and the fault, when `pattern` is invalid.
  static std::optional<Regex> Compile(std::string_view pattern, RegexOptions options = RegexOptions::None);

  Regex(const Regex& other);
  Regex& operator=(const Regex& other);
  Regex(Regex&& other) noexcept;
  Regex& operator=(Regex&& other) noexcept;
  ~Regex();

  bool IsMatch(std::string_view input) const;
  // Every match replaced. In `replacement`: $0 or $& the match, $1.. or ${n} a group, ${name}
  // a named group, $` the text before the match, $' the text after it, $+ the last group,
  // $_ the whole input, $$ a '$'. A '$' form naming no group stays as written.
  std::string Replace(std::string_view input, std::string_view replacement) const;
  // Number of non-overlapping matches.
  std::size_t Count(std::string_view input) const;

  // `text` with every character that has a meaning in a pattern escaped, so it matches itself.
  static std::string Escape(std::string_view text);

  const std::string& pattern() const { return pattern_; }
  RegexOptions options() const { return options_; }

private:
  struct Code;
  Regex(std::unique_ptr<Code> code, std::string pattern, RegexOptions options);

  std::unique_ptr<Code> code_;
  std::string pattern_;
  RegexOptions options_ = RegexOptions::None;
};

}  // namespace vel
