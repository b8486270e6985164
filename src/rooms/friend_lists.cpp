/*
 * Turns the three sets of names into comma-separated texts for saving, and reads them back from a
 * load answer. `FriendsSaveBody` wraps the texts in one JSON object, while `ParseFriendsAnswer`
 * looks up each column by name in the raw answer, decodes its string and splits it. The format has
 * no escape for a comma, so names have to pass `IsStorableNickname` before they enter a set.
 */
#include "rooms/friend_lists.h"

#include <vector>

#include "backend/text_list.h"
#include "platform/json/json.h"

namespace vel {

namespace {
// These keys are also the names `ParseFriendsAnswer` looks for, so the two must change together.
struct ListsRecord {
  std::string friends;
  std::string friend_requests_sent;
  std::string friend_requests_received;
  template <class V>
  void Visit(V& v) {
    v("friends", friends);
    v("friend_requests_sent", friend_requests_sent);
    v("friend_requests_received", friend_requests_received);
  }
};

struct QuotedValue {
  std::string value;
  template <class V>
  void Visit(V& v) {
    v("value", value);
  }
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
}  // namespace

// The set gives sorted names without duplicates: adding "b", then "a", gives "a,b".
std::string FormatNameList(const NameSet& names) { return JoinTextList({names.begin(), names.end()}); }

NameSet ParseNameList(std::string_view text) {
  const std::vector<std::string> items = SplitTextList(text);
  return {items.begin(), items.end()};
}

bool IsStorableNickname(std::string_view nickname) {
  if (nickname.empty() || IsBlank(nickname.front()) || IsBlank(nickname.back())) return false;
  // The cast matters where `char` is signed: bytes of accented letters in UTF-8 would be negative
  // there and be refused as control characters.
  for (const char c : nickname)
    if (c == ',' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  return true;
}

std::string FriendsSaveBody(const StoredFriendLists& lists) {
  return ToJson(ListsRecord{FormatNameList(lists.friends), FormatNameList(lists.sent), FormatNameList(lists.received)});
}

std::string ExtractColumnValue(std::string_view answer, std::string_view name, std::string* warning) {
  auto fail = [&](std::string why) {
    if (warning) *warning = std::move(why);
    return std::string();
  };
  if (warning) warning->clear();
  // Inside a stored value quotes are escaped, so a name quoted there does not match this pattern.
  const std::string member = "\"" + std::string(name) + "\":";
  size_t at = answer.find(member);
  if (at == std::string_view::npos) return fail("no member " + std::string(name));
  at += member.size();
  while (at < answer.size() && IsBlank(answer[at])) ++at;
  if (at >= answer.size()) return fail("the answer ends after " + std::string(name));
  // Null is a normal empty column, so no warning is set.
  if (answer.substr(at, 4) == "null") return {};
  if (answer[at] != '"') return fail(std::string(name) + " is not a text");
  size_t end = at + 1;
  while (end < answer.size() && answer[end] != '"') end += answer[end] == '\\' ? 2 : 1;
  // A backslash as the last character moves `end` one past the size, hence `>=`.
  if (end >= answer.size()) return fail(std::string(name) + " has no closing quote");
  // The JSON reader decodes the escapes of the quoted value.
  QuotedValue decoded;
  std::string error;
  if (!FromJson("{\"value\":" + std::string(answer.substr(at, end - at + 1)) + "}", decoded, &error))
    return fail(std::string(name) + ": " + error);
  return decoded.value;
}

StoredFriendLists ParseFriendsAnswer(std::string_view answer, std::vector<std::string>* warnings) {
  if (answer.size() >= 2 && answer.front() == '[' && answer.back() == ']') answer = answer.substr(1, answer.size() - 2);
  auto column = [&](std::string_view name) {
    std::string warning;
    NameSet names = ParseNameList(ExtractColumnValue(answer, name, &warning));
    // A column that fails gives an empty set and a warning; the others are still read.
    if (!warning.empty() && warnings) warnings->push_back(std::move(warning));
    return names;
  };
  StoredFriendLists lists;
  lists.friends = column("friends");
  lists.sent = column("friend_requests_sent");
  lists.received = column("friend_requests_received");
  return lists;
}

}  // namespace vel
