#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vel {

// Lists kept in a text column or a preference: items joined by "," without spaces. Reading
// splits at ",", trims white space from each piece and drops empty pieces.
std::vector<std::string> SplitTextList(std::string_view text);
std::string JoinTextList(const std::vector<std::string>& items);

}  // namespace vel
