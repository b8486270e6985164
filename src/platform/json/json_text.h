#pragma once
// Parsing of JSON text from files and answers, with a bound on nesting: real data nests a few
// dozen levels, and a document nested far deeper (a modder's 100000 levels of children) would
// exhaust the stack in whatever walks it next (copies, the scene builder).

#include <string_view>

#include <nlohmann/json.hpp>

namespace vel {

inline constexpr int kMaxJsonDepth = 256;

// Parses `text`; throws nlohmann::json::exception on any fault: a syntax error (parse_error), a
// number no double holds such as 1e400 (out_of_range), nesting deeper than kMaxJsonDepth
// (out_of_range). Callers catch the base class and report the file.
nlohmann::json ParseJsonText(std::string_view text, bool ignoreComments);

}  // namespace vel
