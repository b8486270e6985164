/*
 * Wraps compiled PCRE2 patterns for matching, counting and replacing over UTF-8 bytes. Compile
 * yields either an object that holds compiled code or nullopt, so the matching methods use the
 * code without a null check. Count and Replace run the same loop over the matches, while IsMatch
 * stops at the first one. Each call makes its own match data, so const calls share no scratch
 * state.
 */
#include "platform/device/regex.h"

// Has to stand before pcre2.h: it picks the 8-bit functions and types that the plain pcre2_ names
// stand for.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>

#include "platform/log/log.h"

namespace vel {

// Sole owner of one compiled pattern. Copying is deleted because two owners would free the same
// code twice; Regex copies go through pcre2_code_copy instead.
struct Regex::Code {
  pcre2_code* code = nullptr;
  explicit Code(pcre2_code* c) : code(c) {}
  ~Code() { pcre2_code_free(code); }
  Code(const Code&) = delete;
  Code& operator=(const Code&) = delete;
};

namespace {

// Sized from the pattern, so there is an offset pair for the whole match and one for each group.
// data is null when the allocation fails, which callers test before matching.
struct MatchData {
  pcre2_match_data* data;
  explicit MatchData(const pcre2_code* code) : data(pcre2_match_data_create_from_pattern(code, nullptr)) {}
  ~MatchData() { pcre2_match_data_free(data); }
  MatchData(const MatchData&) = delete;
  MatchData& operator=(const MatchData&) = delete;
};

std::string ErrorText(int code) {
  PCRE2_UCHAR buffer[256];
  int n = pcre2_get_error_message(code, buffer, sizeof buffer);
  return n < 0 ? "error " + std::to_string(code) : std::string(reinterpret_cast<const char*>(buffer), std::size_t(n));
}

std::size_t NextCharacter(std::string_view s, std::size_t at) {
  // At the last position this gives s.size() + 1, which is what ends the loop in ForEachMatch
  // after an empty match at the end.
  ++at;
  while (at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80) ++at;
  return at;
}

// Calls `onMatch(ovector, groupCount)` for each non-overlapping match; an empty match moves the
// search one character on. Returns false when matching failed with an error.
template <class F>
bool ForEachMatch(const pcre2_code* code, std::string_view input, F&& onMatch) {
  MatchData md(code);
  if (md.data == nullptr) return false;
  auto subject = reinterpret_cast<PCRE2_SPTR>(input.data());
  std::size_t offset = 0;
  // The end of the input is a valid place for an empty match, hence <=. With a* on "baa" the
  // matches are empty at 0, "aa" at 1 to 3 and empty at 3, so Count gives 3.
  while (offset <= input.size()) {
    int rc = pcre2_match(code, subject, input.size(), offset, 0, md.data, nullptr);
    if (rc == PCRE2_ERROR_NOMATCH) return true;
    if (rc < 0) {
      Debug::LogError("[Regex] Matching failed: " + ErrorText(rc));
      return false;
    }
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md.data);
    std::size_t start = ov[0], end = std::max(ov[0], ov[1]);
    onMatch(ov, pcre2_get_ovector_count(md.data));
    offset = end > start ? end : NextCharacter(input, end);
  }
  return true;
}

}  // namespace

Regex::Regex(std::unique_ptr<Code> code, std::string pattern, RegexOptions options)
    : code_(std::move(code)), pattern_(std::move(pattern)), options_(options) {}

Regex::Regex(const Regex& other)
    : code_(std::make_unique<Code>(pcre2_code_copy(other.code_->code))),
      pattern_(other.pattern_),
      options_(other.options_) {}

Regex& Regex::operator=(const Regex& other) {
  if (this != &other) {
    // The copy is made before the old code is freed by the assignment.
    code_ = std::make_unique<Code>(pcre2_code_copy(other.code_->code));
    pattern_ = other.pattern_;
    options_ = other.options_;
  }
  return *this;
}

// The source is left without code, so matching with it or copying it would dereference null; it
// can still be assigned to or destroyed.
Regex::Regex(Regex&& other) noexcept = default;
Regex& Regex::operator=(Regex&& other) noexcept = default;
Regex::~Regex() = default;

std::optional<Regex> Regex::Compile(std::string_view pattern, RegexOptions options) {
  // MATCH_INVALID_UTF lets malformed input be searched: bad bytes match nothing, where plain UTF
  // mode would fail the whole call with an error.
  uint32_t flags = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
  if (HasOption(options, RegexOptions::IgnoreCase)) flags |= PCRE2_CASELESS;
  if (HasOption(options, RegexOptions::Multiline)) flags |= PCRE2_MULTILINE;
  if (HasOption(options, RegexOptions::Singleline)) flags |= PCRE2_DOTALL;
  int error = 0;
  PCRE2_SIZE errorOffset = 0;
  pcre2_code* code =
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), flags, &error, &errorOffset, nullptr);
  if (code == nullptr) {
    Debug::LogError("[Regex] Invalid pattern \"" + std::string(pattern) + "\" at offset " +
                    std::to_string(errorOffset) + ": " + ErrorText(error));
    return std::nullopt;
  }
  return Regex(std::make_unique<Code>(code), std::string(pattern), options);
}

bool Regex::IsMatch(std::string_view input) const {
  MatchData md(code_->code);
  if (md.data == nullptr) return false;
  int rc = pcre2_match(code_->code, reinterpret_cast<PCRE2_SPTR>(input.data()), input.size(), 0, 0, md.data, nullptr);
  if (rc < 0 && rc != PCRE2_ERROR_NOMATCH) Debug::LogError("[Regex] Matching failed: " + ErrorText(rc));
  return rc >= 0;
}

std::size_t Regex::Count(std::string_view input) const {
  std::size_t count = 0;
  ForEachMatch(code_->code, input, [&](const PCRE2_SIZE*, uint32_t) { ++count; });
  return count;
}

std::string Regex::Replace(std::string_view input, std::string_view replacement) const {
  uint32_t groups = 0;
  pcre2_pattern_info(code_->code, PCRE2_INFO_CAPTURECOUNT, &groups);

  std::string out;
  // End of the input already written or replaced; each match first appends the text between here
  // and its start.
  std::size_t copied = 0;
  bool ok = ForEachMatch(code_->code, input, [&](const PCRE2_SIZE* ov, uint32_t pairs) {
    std::size_t start = ov[0], end = std::max(ov[0], ov[1]);
    // Empty for a group that took no part in this match, whose offsets are PCRE2_UNSET.
    auto group = [&](uint32_t n) -> std::string_view {
      if (n >= pairs || ov[2 * n] == PCRE2_UNSET) return {};
      return input.substr(ov[2 * n], ov[2 * n + 1] - ov[2 * n]);
    };
    start = std::max(start, copied);  // a \K can report a start before the last match's end
    end = std::max(end, start);
    out.append(input.substr(copied, start - copied));
    for (std::size_t i = 0; i < replacement.size(); ++i) {
      char c = replacement[i];
      if (c != '$' || i + 1 == replacement.size()) {
        out.push_back(c);
        continue;
      }
      char next = replacement[i + 1];
      if (next == '$') {
        out.push_back('$');
        ++i;
      } else if (next == '&') {
        out.append(input.substr(start, end - start));
        ++i;
      } else if (next == '`') {
        out.append(input.substr(0, start));
        ++i;
      } else if (next == '\'') {
        out.append(input.substr(end));
        ++i;
      } else if (next == '_') {
        out.append(input);
        ++i;
      } else if (next == '+') {
        out.append(group(groups));
        ++i;
      } else if (next >= '0' && next <= '9') {
        std::size_t j = i + 1;
        unsigned long n = 0;
        // Stops once n exceeds the group count, which also keeps n from overflowing. With one
        // group, "$12" reads 1, then 12, finds no such group and stays "$12"; it is not taken as
        // $1 followed by a 2.
        while (j < replacement.size() && replacement[j] >= '0' && replacement[j] <= '9' && n <= groups)
          n = n * 10 + unsigned(replacement[j++] - '0');
        if (n <= groups) {
          out.append(group(uint32_t(n)));
          i = j - 1;
        } else {
          out.push_back('$');
        }
      } else if (next == '{') {
        std::size_t close = replacement.find('}', i + 2);
        std::string name(replacement.substr(i + 2, close == std::string_view::npos ? 0 : close - i - 2));
        int number = -1;
        if (close != std::string_view::npos && !name.empty()) {
          if (name.find_first_not_of("0123456789") == std::string::npos) {
            // Nine digits at most, so that std::stoul cannot throw and the value fits an int.
            if (name.size() <= 9 && std::stoul(name) <= groups) number = int(std::stoul(name));
          } else {
            // Negative when the name is unknown or not unique; the '$' is then written and the
            // rest is copied as ordinary text.
            number = pcre2_substring_number_from_name(code_->code, reinterpret_cast<PCRE2_SPTR>(name.c_str()));
          }
        }
        if (number >= 0) {
          out.append(group(uint32_t(number)));
          i = close;
        } else {
          out.push_back('$');
        }
      } else {
        out.push_back('$');
      }
    }
    copied = end;
  });
  // Drops what was built before the error, so a caller never gets a half-replaced text.
  if (!ok) return std::string(input);
  out.append(input.substr(std::min(copied, input.size())));
  return out;
}

std::string Regex::Escape(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    switch (c) {
      case '\\':
      case '*':
      case '+':
      case '?':
      case '|':
      case '{':
      case '}':
      case '[':
      case ']':
      case '(':
      case ')':
      case '^':
      case '$':
      case '.':
      case '#':
      case '-':
      case ' ':
        out.push_back('\\');
        out.push_back(c);
        break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\f': out += "\\f"; break;
      default: out.push_back(c); break;
    }
  }
  return out;
}

}  // namespace vel
