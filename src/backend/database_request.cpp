/*
 * Builds the requests for the hosted database's REST interface and reads its answers. Query pieces
 * are joined, put behind the table's URL, and given headers, body and time-out by
 * MakeDatabaseRequest; JSON bodies come from small records whose Visit lists the members. Answers
 * go through the JSON reader where their structure matters, while the balances and the unlocked
 * list can also be read by searching the raw text. No state is kept between calls.
 */
#include "backend/database_request.h"

#include <charconv>

#include "backend/text_list.h"
#include "platform/http/url_escape.h"
#include "platform/json/json.h"

namespace vel {

namespace {

// A fixed set of characters, independent of the locale; std::isspace would also be undefined for
// negative char values.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The result is a view into the caller's text and is valid only as long as that text.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

// The whole text has to be one 32-bit integer: " +42 " gives 42, while "", "12.5", "null" and
// 3000000000 give nullopt.
std::optional<int> ParseInt32(std::string_view s) {
  s = Trim(s);
  // std::from_chars accepts a minus sign but not a plus sign, so the plus is taken off first.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  int value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // The comparison with the end rejects trailing text: for "12.5" parsing stops at the dot with 12
  // already read.
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// The strings in Visit become the JSON member names and its order their order, so changing either
// changes the body sent on registration.
struct RegistrationRecord {
  std::string nickname;
  int oro = 0;
  int silver = 0;
  std::string email;
  std::string password_hash;
  std::string purchased_players;
  template <class V>
  void Visit(V& v) {
    v("nickname", nickname);
    v("oro", oro);
    v("silver", silver);
    v("email", email);
    v("password_hash", password_hash);
    v("purchased_players", purchased_players);
  }
};

struct BalanceRecord {
  int oro = 0;
  int silver = 0;
  std::string purchased_players;
  template <class V>
  void Visit(V& v) {
    v("oro", oro);
    v("silver", silver);
    v("purchased_players", purchased_players);
  }
};

// Separate from BalanceRecord so that purchased_players can be absent from the body. An empty
// string in BalanceRecord would still be sent as a value.
struct BalanceOnlyRecord {
  int oro = 0;
  int silver = 0;
  template <class V>
  void Visit(V& v) {
    v("oro", oro);
    v("silver", silver);
  }
};

struct PurchasedPlayersRow {
  // Optional, so that a row without a text value is told apart from one whose text is empty.
  std::optional<std::string> purchased_players;
  template <class V>
  void Visit(V& v) {
    v("purchased_players", purchased_players);
  }
};

// The bare text null counts as a list that was read and holds no names, not as a name. The outcome
// is Read even when nothing is in it.
PurchasedPlayersReading FromListText(std::string_view value) {
  PurchasedPlayersReading r;
  r.outcome = PurchasedPlayersReading::Outcome::Read;
  if (value != "null") r.names = SplitTextList(value);
  return r;
}

}  // namespace

// Only the value is escaped; the column goes in as given and has to be a plain column name. For
// email and a&b the result is email=eq.a%26b.
std::string EqFilter(std::string_view column, std::string_view value) {
  std::string out(column);
  out += "=eq.";
  out += EscapeURL(value);
  return out;
}

std::string EqFilter(std::string_view column, long long value) {
  std::string out(column);
  out += "=eq.";
  out += std::to_string(value);
  return out;
}

std::string SelectColumns(std::string_view columns) { return "select=" + std::string(columns); }

std::string LimitRows(int count) { return "limit=" + std::to_string(count); }

std::string JoinQuery(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view p : parts) {
    // Optional pieces may be passed empty without leaving a stray separator: "id=eq.7", "" and
    // "limit=1" give id=eq.7&limit=1.
    if (p.empty()) continue;
    if (!out.empty()) out += '&';
    out += p;
  }
  return out;
}

std::string RestRootUrl(const DatabaseConnection& connection) { return connection.url + "/rest/v1/"; }

// Table and query are appended as they stand, so filter values must already have been escaped by
// EqFilter.
std::string RestTableUrl(const DatabaseConnection& connection, std::string_view table, std::string_view query) {
  std::string url = RestRootUrl(connection);
  url += table;
  if (!query.empty()) {
    url += '?';
    url += query;
  }
  return url;
}

WebRequest MakeDatabaseRequest(const DatabaseConnection& connection, const DatabaseRequest& r) {
  WebRequest request(r.method, RestTableUrl(connection, r.table, r.query));
  request.SetRequestHeader("apikey", connection.key);
  request.SetRequestHeader("Authorization", "Bearer " + connection.key);
  // Presence decides, not content: a body that is set but empty still gets the content type.
  if (r.body) {
    request.SetBody(*r.body, "application/json");
    request.SetRequestHeader("Content-Type", "application/json");
  }
  if (r.returnRepresentation) request.SetRequestHeader("Prefer", "return=representation");
  // A request without a time-out of its own still ends.
  request.SetTimeout(r.timeoutSeconds > 0 ? r.timeoutSeconds : WebRequest::kDefaultTimeoutSeconds);
  return request;
}

WebRequest MakeNetworkCheck(const DatabaseConnection& connection, int timeoutSeconds) {
  // HEAD asks for the status and headers only, which is enough to learn whether the server
  // answers.
  WebRequest request = WebRequest::Head(RestRootUrl(connection));
  request.SetRequestHeader("apikey", connection.key);
  request.SetTimeout(timeoutSeconds);
  return request;
}

std::string RegistrationBody(const std::string& nickname, int oro, int silver, const std::string& email,
                             const std::string& passwordHash, const std::string& purchasedPlayers) {
  return ToJson(RegistrationRecord{nickname, oro, silver, email, passwordHash, purchasedPlayers});
}

std::string BalanceBody(int oro, int silver, const std::optional<std::string>& purchasedPlayers) {
  // No list and an empty list differ: nullopt leaves the member out, while "" sends it with an
  // empty value.
  if (purchasedPlayers) return ToJson(BalanceRecord{oro, silver, *purchasedPlayers});
  return ToJson(BalanceOnlyRecord{oro, silver});
}

// Compares the exact text, so "[ ]" or a trailing newline is not empty here; IsEmptyRowArray
// parses and accepts both.
bool IsEmptyAnswer(std::string_view answer) { return answer.empty() || answer == "[]"; }

bool ReadUserRows(std::string_view answer, std::vector<UserData>& rows, std::string* error) {
  // Cleared before parsing, so a failed read never leaves rows of an earlier answer behind.
  rows.clear();
  if (answer.empty()) return true;
  // The answer is a bare array, while UserResponse is read from an object with a data member; the
  // wrapper supplies that object.
  std::string wrapped = "{\"data\":";
  wrapped.append(answer);
  wrapped += '}';
  UserResponse response;
  if (!FromJson(wrapped, response, error)) return false;
  rows = std::move(response.data);
  return true;
}

// Keeps three cases apart: [] gives true, an array with a row gives false, and an object such as
// an error answer, or text that is not JSON, gives nullopt.
std::optional<bool> IsEmptyRowArray(std::string_view answer) {
  json_detail::Document document;
  std::string ignored;
  if (!document.Parse(answer, &ignored)) return std::nullopt;
  json_detail::Node root = document.root();
  if (root.kind() != json_detail::Kind::Array) return std::nullopt;
  return root.size() == 0;
}

// For [{"oro":120,"silver":7}] the first value is cut at the comma, giving 120. No comma follows
// the second, so it is cut at the brace, giving 7.
bool ReadBalancesFromText(std::string_view answer, int& oro, int& silver, std::string* error) {
  struct Found {
    bool present = false;
    std::optional<int> value;
  };
  auto scan = [&](std::string_view member, Found& out) -> bool {
    const size_t at = answer.find(member);
    // A missing member is not an error: the scan succeeds and the caller's balance stays as it
    // was.
    if (at == std::string_view::npos) return true;
    out.present = true;
    const size_t from = at + member.size();
    size_t end = answer.find(',', from);
    if (end == std::string_view::npos) end = answer.find('}', from);
    if (end == std::string_view::npos) {
      if (error) *error = "no \",\" or \"}\" after " + std::string(member);
      return false;
    }
    out.value = ParseInt32(answer.substr(from, end - from));
    return true;
  };
  Found o, s;
  // Both scans finish before either balance is assigned, so a failure on the second cannot leave
  // only the first updated.
  if (!scan("\"oro\":", o) || !scan("\"silver\":", s)) return false;
  if (o.value) oro = *o.value;
  if (s.value) silver = *s.value;
  return true;
}

PurchasedPlayersReading ScanPurchasedPlayers(std::string_view answer) {
  constexpr std::string_view kWithQuote = "\"purchased_players\":\"";
  constexpr std::string_view kMember = "\"purchased_players\":";
  PurchasedPlayersReading r;
  if (size_t at = answer.find(kWithQuote); at != std::string_view::npos) {
    const size_t from = at + kWithQuote.size();
    const size_t close = answer.find('"', from);
    // An empty value puts the closing quote right at the start, and that is reported in the same
    // way as a quote that is missing.
    if (close == std::string_view::npos || close == from) {
      r.outcome = PurchasedPlayersReading::Outcome::NoClosingQuote;
      return r;
    }
    return FromListText(answer.substr(from, close - from));
  }
  // Reached when no quote directly follows the colon, as in "purchased_players":null}, where the
  // walk stops at the brace and null gives an empty list with outcome Read.
  const size_t at = answer.find(kMember);
  if (at == std::string_view::npos) return r;
  size_t i = at + kMember.size();
  while (i < answer.size() && (answer[i] == ' ' || answer[i] == '"')) ++i;
  const size_t from = i;
  bool inQuotes = false;
  for (; i < answer.size(); ++i) {
    const char c = answer[i];
    if (c == '"')
      inQuotes = !inQuotes;
    else if (!inQuotes && (c == ',' || c == '}'))
      break;
  }
  std::string_view value = answer.substr(from, i - from);
  while (!value.empty() && value.front() == '"') value.remove_prefix(1);
  while (!value.empty() && value.back() == '"') value.remove_suffix(1);
  if (value.empty() || value == "null") {
    r.outcome = PurchasedPlayersReading::Outcome::Read;
    return r;
  }
  return FromListText(value);
}

PurchasedPlayersReading ReadPurchasedPlayers(std::string_view answer) {
  std::vector<PurchasedPlayersRow> rows;
  std::string error;
  // Text the JSON reader rejects still gets a chance through the scan, which needs no well-formed
  // document around the member.
  if (!FromJsonArray(answer, rows, &error)) return ScanPurchasedPlayers(answer);
  PurchasedPlayersReading r;
  // Only the first row counts. With no row, or no text in it, the outcome stays Missing unless the
  // check below changes it.
  if (!rows.empty() && rows.front().purchased_players) r = FromListText(*rows.front().purchased_players);
  // The names come from the JSON reader; what an empty list reports follows the text scan's
  // cases, so an empty value still tells of its missing closing quote.
  if (r.names.empty() && ScanPurchasedPlayers(answer).outcome == PurchasedPlayersReading::Outcome::NoClosingQuote)
    r.outcome = PurchasedPlayersReading::Outcome::NoClosingQuote;
  return r;
}

// An object with code "23505" and message "duplicate key" gives "23505 duplicate key". Empty text,
// invalid JSON or anything but an object gives an empty string.
std::string ErrorAnswerSummary(std::string_view answer) {
  json_detail::Document document;
  std::string ignored;
  if (answer.empty() || !document.Parse(answer, &ignored)) return {};
  json_detail::Node root = document.root();
  if (root.kind() != json_detail::Kind::Object) return {};
  std::string out;
  for (const char* name : {"code", "message"}) {
    json_detail::Node n = root.Member(name);
    // Members that are absent or not strings are skipped, so either part can stand alone.
    if (!n.exists() || n.kind() != json_detail::Kind::String) continue;
    if (!out.empty()) out += ' ';
    out += n.AsString();
  }
  return out;
}

}  // namespace vel
