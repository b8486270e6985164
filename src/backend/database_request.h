#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backend/user_data.h"
#include "platform/http/web_request.h"

namespace vel {

// Where the hosted database is and the public key every request carries.
struct DatabaseConnection {
  std::string url;  // base URL without a trailing "/"
  std::string key;
};

// --- Queries: pieces joined by "&". Filter values are percent-encoded so that no value can
// add, end or change a filter; row ids are plain decimal.
std::string EqFilter(std::string_view column, std::string_view value);  // column=eq.<value>
std::string EqFilter(std::string_view column, long long value);
std::string SelectColumns(std::string_view columns);  // select=<columns>
std::string LimitRows(int count);                     // limit=<count>
std::string JoinQuery(std::initializer_list<std::string_view> parts);

// base + "/rest/v1/" + table, then "?" + query when there is one.
std::string RestTableUrl(const DatabaseConnection& connection, std::string_view table, std::string_view query = {});
// base + "/rest/v1/": the network check's target.
std::string RestRootUrl(const DatabaseConnection& connection);

// One request on a table, in the form every sender uses.
struct DatabaseRequest {
  HttpMethod method = HttpMethod::Get;
  std::string table;
  std::string query;
  std::optional<std::string> body;    // one JSON object
  int timeoutSeconds = 0;             // 0: the HTTP client's finite default
  bool returnRepresentation = false;  // asks for the written rows back
};

// "apikey" and "Authorization: Bearer <key>" on every request; "Content-Type: application/json"
// with a body; "Prefer: return=representation" when asked.
WebRequest MakeDatabaseRequest(const DatabaseConnection& connection, const DatabaseRequest& request);
// HEAD on "/rest/v1/" with "apikey" alone.
WebRequest MakeNetworkCheck(const DatabaseConnection& connection, int timeoutSeconds = 5);

// --- Bodies, members in the order the table expects.
std::string RegistrationBody(const std::string& nickname, int oro, int silver, const std::string& email,
                             const std::string& passwordHash, const std::string& purchasedPlayers);
// The balance and unlock updates; without a list the stored one is left as it is.
std::string BalanceBody(int oro, int silver, const std::optional<std::string>& purchasedPlayers);

// --- Answers.
// "" or "[]": no row matched.
bool IsEmptyAnswer(std::string_view answer);
// Reads a `users` row answer as `{"data": <answer>}`; members without a field are ignored.
// An empty answer gives no rows. False, the reason in *error, when it is not JSON rows.
bool ReadUserRows(std::string_view answer, std::vector<UserData>& rows, std::string* error = nullptr);
// Whether a reading answer is a JSON array with no element; nullopt when it is not an array.
std::optional<bool> IsEmptyRowArray(std::string_view answer);

// The second reading of the balances: the text after `"oro":` up to the next "," (else the
// next "}"), trimmed, as a 32-bit integer; the same for `"silver":`. A value that does not parse
// leaves its balance. False, with the reason in *error and both balances untouched, when a
// member name is found with neither "," nor "}" after it.
bool ReadBalancesFromText(std::string_view answer, int& oro, int& silver, std::string* error);

// The unlocked list of the first row of a sign-in answer.
struct PurchasedPlayersReading {
  enum class Outcome { Read, Missing, NoClosingQuote };
  Outcome outcome = Outcome::Missing;
  std::vector<std::string> names;
};
// Read as a JSON string member; when the answer is not readable JSON, by scanning its text. An
// empty list read as JSON takes the text scan's outcome when that is NoClosingQuote.
PurchasedPlayersReading ReadPurchasedPlayers(std::string_view answer);
// The text scan alone: `"purchased_players":"` up to the next quotation mark; else the member
// name, then the value walked up to the first "," or "}" outside quotes.
PurchasedPlayersReading ScanPurchasedPlayers(std::string_view answer);

// An error answer's code and message (never its details, which may repeat the row's values).
std::string ErrorAnswerSummary(std::string_view answer);

}  // namespace vel
