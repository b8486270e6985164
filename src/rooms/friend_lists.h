#pragma once
// The stored form of the friends lists: the three text columns of the account row and the
// three preference keys hold the same "a,b,c" lists.

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

using NameSet = std::set<std::string>;

// The three lists as they are kept.
struct StoredFriendLists {
  NameSet friends;
  NameSet sent;
  NameSet received;
};

// "a,b,c" without blanks; an empty set is the empty text.
std::string FormatNameList(const NameSet& names);
// Splits at ",", trims each piece and keeps the non-empty ones.
NameSet ParseNameList(std::string_view text);

// Whether a nickname can be kept in a list and read back as itself: not empty, no "," and no
// control character (either would split it or hide it), no blanks at its ends (trimmed away).
bool IsStorableNickname(std::string_view nickname);

// The save body: the string members "friends", "friend_requests_sent" and
// "friend_requests_received" in this order, each a stored list, JSON-escaped.
std::string FriendsSaveBody(const StoredFriendLists& lists);

// The value of the string member `"name":` of the first row of a load answer, its escapes
// decoded; empty for a missing member, null, a value of another kind or an unclosed string.
// `warning` (when given) receives why nothing was read, empty when a value or null was read.
std::string ExtractColumnValue(std::string_view answer, std::string_view name, std::string* warning = nullptr);

// The three lists of a load answer: the outer brackets dropped, then each column read. Why a
// column gave nothing goes to `warnings` (when given).
StoredFriendLists ParseFriendsAnswer(std::string_view answer, std::vector<std::string>* warnings = nullptr);

}  // namespace vel
