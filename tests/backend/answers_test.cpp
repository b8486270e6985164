// Reading the database's answers and writing its bodies and queries.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "backend/database_request.h"
#include "backend/json_helper.h"
#include "backend/text_list.h"

namespace vel {
namespace {

TEST(TextList, SplitsTrimsAndDropsEmptyPieces) {
  struct Case {
    const char* text;
    std::vector<std::string> items;
  };
  // In " a , ,b,, " the pieces are " a ", " ", "b", "" and " ", and after trimming only a and b
  // are left. Tabs and line breaks are trimmed like blanks.
  const Case cases[] = {
      {"", {}},    {"RexLP", {"RexLP"}},     {"RexLP,QuetLP", {"RexLP", "QuetLP"}}, {" a , ,b,, ", {"a", "b"}},
      {",,,", {}}, {"\ta\n,b ", {"a", "b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitTextList(c.text), c.items) << c.text;
  // The separator is a bare comma, and an empty list gives an empty text, which SplitTextList
  // reads back as an empty list.
  EXPECT_EQ(JoinTextList({"a", "b", "c"}), "a,b,c");
  EXPECT_EQ(JoinTextList({}), "");
}

TEST(Query, FilterValuesCannotChangeTheQuery) {
  // Left raw, "&" would start another parameter and "#" would end the query. Only the value is
  // encoded; the "eq." operator in front of it stays as it is.
  EXPECT_EQ(EqFilter("nickname", "a&b=c,d#e"), "nickname=eq.a%26b%3Dc%2Cd%23e");
  // A raw plus sign in a query can be read as a space, which would look up a different address.
  EXPECT_EQ(EqFilter("email", "ana+tag@mail.com"), "email=eq.ana%2Btag%40mail.com");
  EXPECT_EQ(EqFilter("nickname", "ñu dino"), "nickname=eq.%C3%B1u%20dino");
  EXPECT_EQ(EqFilter("id", 42LL), "id=eq.42");
  // Commas between selected columns stay raw because they separate names, unlike a comma inside a
  // filter value.
  EXPECT_EQ(JoinQuery({EqFilter("id", 7LL), SelectColumns("oro,silver")}), "id=eq.7&select=oro,silver");
  const DatabaseConnection c{"http://127.0.0.1:9", "k"};
  EXPECT_EQ(RestTableUrl(c, "users", "select=*"), "http://127.0.0.1:9/rest/v1/users?select=*");
  // Without a query the question mark is left out as well.
  EXPECT_EQ(RestTableUrl(c, "users"), "http://127.0.0.1:9/rest/v1/users");
  EXPECT_EQ(RestRootUrl(c), "http://127.0.0.1:9/rest/v1/");
}

TEST(Bodies, MembersInOrderAndTextEscaped) {
  // The hash looks like a number but is written as a quoted string. Comparing the whole text also
  // fixes the order of the members.
  EXPECT_EQ(
      RegistrationBody("Rex", 120, 40, "a@b.co", "-12", "A,B"),
      R"({"nickname":"Rex","oro":120,"silver":40,"email":"a@b.co","password_hash":"-12","purchased_players":"A,B"})");
  EXPECT_EQ(BalanceBody(5, 6, std::string("A")), R"({"oro":5,"silver":6,"purchased_players":"A"})");
  // Without a list the member is dropped altogether, which differs from writing null or an empty
  // string.
  EXPECT_EQ(BalanceBody(5, 6, std::nullopt), R"({"oro":5,"silver":6})");
  const std::string body = RegistrationBody("q\"b\\s\x01", 0, 0, "e", "h", "");
  EXPECT_NE(body.find(R"("nickname":"q\"b\\s\u0001")"), std::string::npos) << body;
}

TEST(RowAnswers, ReadByMemberName) {
  std::vector<UserData> rows;
  // An empty answer counts as success with no rows, just like an empty array.
  EXPECT_TRUE(ReadUserRows("", rows));
  EXPECT_TRUE(rows.empty());
  EXPECT_TRUE(ReadUserRows("[]", rows));
  EXPECT_TRUE(rows.empty());
  ASSERT_TRUE(ReadUserRows(R"([{"id":3,"nickname":"Ana","oro":7,"silver":9,"email":"a@b.co",)"
                           R"("password_hash":"1","purchased_players":"X","created_at":"2026-01-01T00:00:00+00:00",)"
                           R"("friends":""},{"id":4,"nickname":"Bo"}])",
                           rows));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].id, 3);
  EXPECT_EQ(rows[0].nickname, "Ana");
  EXPECT_EQ(rows[0].oro, 7);
  EXPECT_EQ(rows[0].silver, 9);
  EXPECT_EQ(rows[0].email, "a@b.co");
  EXPECT_EQ(rows[0].created_at, "2026-01-01T00:00:00+00:00");
  EXPECT_EQ(rows[1].oro, 0);  // absent: the field's default
  std::string error;
  // Text that is not JSON returns false and fills the error, so a caller can tell it from an
  // answer without rows.
  EXPECT_FALSE(ReadUserRows("<html>", rows, &error));
  EXPECT_FALSE(error.empty());

  // There are three results: empty array, array with rows, and no array at all. An optional
  // holding false still tests as true in a condition, so the expected values are spelled out in
  // full.
  EXPECT_EQ(IsEmptyRowArray("[]"), std::optional<bool>(true));
  EXPECT_EQ(IsEmptyRowArray("[]\n"), std::optional<bool>(true));
  EXPECT_EQ(IsEmptyRowArray(R"([{"id":1}])"), std::optional<bool>(false));
  EXPECT_EQ(IsEmptyRowArray(""), std::nullopt);
  EXPECT_EQ(IsEmptyRowArray("{}"), std::nullopt);
}

TEST(JsonHelperTest, ReadsArraysThroughTheItemsWrapper) {
  EXPECT_EQ(JsonHelper::CreateWrapperJson("[1]"), R"({"Items":[1]})");
  // Starts with one row already in the vector, to show that reading "[]" clears old contents
  // instead of adding to them.
  std::vector<UserData> rows{UserData{}};
  EXPECT_TRUE(JsonHelper::FromJson("[]", rows));
  EXPECT_TRUE(rows.empty());
  EXPECT_TRUE(JsonHelper::FromJson(R"([{"id":1,"oro":2},{"id":5}])", rows));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].id, 5);
  EXPECT_FALSE(JsonHelper::FromJson("nope", rows));
}

TEST(ManualBalanceReading, TakesTheTextUpToTheNextCommaOrBrace) {
  struct Case {
    const char* answer;
    int oro, silver;
    bool ok;
  };
  // Each value is parsed on its own, so one that fails leaves its balance alone while the other is
  // still read: with null gold and silver 8 the result is -1 and 8.
  const Case cases[] = {
      {R"([{"oro":12,"silver":30}])", 12, 30, true},
      {R"([{"silver":30,"oro":5}])", 5, 30, true},    // last member: up to the brace
      {R"([{"oro":null,"silver":8}])", -1, 8, true},  // null does not parse: unchanged
      {R"([{"oro": -7 ,"silver":1}])", -7, 1, true},
      {R"([{"oro":2147483648,"silver":1}])", -1, 1, true},  // beyond 32 bits: unchanged
      {R"([{"nickname":"x"}])", -1, -1, true},              // absent: unchanged
      {R"("oro":5)", -1, -1, false},                        // no "," or "}": nothing changes
  };
  for (const Case& c : cases) {
    // Both start at -1, a value that no case sets, so an unchanged balance can be told from one
    // read as 0.
    int oro = -1, silver = -1;
    std::string error;
    EXPECT_EQ(ReadBalancesFromText(c.answer, oro, silver, &error), c.ok) << c.answer;
    EXPECT_EQ(oro, c.oro) << c.answer;
    EXPECT_EQ(silver, c.silver) << c.answer;
    // The error is set exactly when the function returns false. A missing or unparsable number is
    // therefore no error; only a value without an end is.
    EXPECT_EQ(error.empty(), c.ok) << c.answer;
  }
}

TEST(PurchasedPlayersReading, JsonStringFirstTextScanAsFallback) {
  using O = PurchasedPlayersReading::Outcome;
  struct Case {
    const char* answer;
    O outcome;
    std::vector<std::string> names;
  };
  // Null and a missing member both give Missing when the answer is JSON, but the text scan reads
  // null as an empty list. With several rows only the first row's names are returned.
  const Case cases[] = {
      {R"([{"id":1,"purchased_players":"RexLP, QuetLP"}])", O::Read, {"RexLP", "QuetLP"}},
      {R"([{"id":1,"purchased_players":""}])", O::NoClosingQuote, {}},  // the text scan's case for an empty value
      {R"([{"id":1, "purchased_players": ""}])", O::Read, {}},          // spaced: the scan walks an empty value
      {R"([{"id":1,"purchased_players":null}])", O::Missing, {}},
      {R"([{"id":1}])", O::Missing, {}},
      {R"([{"id":1, "purchased_players": "A,B"}])", O::Read, {"A", "B"}},  // spaced JSON: the whole list
      {R"([{"id":1,"purchased_players":"A"},{"purchased_players":"B"}])", O::Read, {"A"}},
      // Not JSON: the text scan.
      {R"(xx "purchased_players":"A,B" yy)", O::Read, {"A", "B"}},
      {R"(xx "purchased_players":"A,B)", O::NoClosingQuote, {}},
      {R"(xx "purchased_players":null, zz)", O::Read, {}},
      {R"(xx "purchased_players": C }zz)", O::Read, {"C"}},
      {"", O::Missing, {}},
  };
  for (const Case& c : cases) {
    const PurchasedPlayersReading r = ReadPurchasedPlayers(c.answer);
    EXPECT_EQ(r.outcome, c.outcome) << c.answer;
    // Names are compared for failed outcomes too, where the list has to be empty.
    EXPECT_EQ(r.names, c.names) << c.answer;
  }
}

TEST(ErrorAnswers, SummaryKeepsCodeAndMessageButNeverDetails) {
  // The details member carries the whole rejected row, e-mail and password hash included, so it
  // must not reach the summary.
  const std::string answer =
      R"({"code":"23514","details":"Failing row contains (7, x, -1, 0, a@b.co, -123456, ...).","hint":null,)"
      R"("message":"new row for relation \"users\" violates check constraint \"users_oro_check\""})";
  const std::string summary = ErrorAnswerSummary(answer);
  // The summary is the code, one space and the message with its JSON escapes undone; the null hint
  // adds nothing.
  EXPECT_EQ(summary, "23514 new row for relation \"users\" violates check constraint \"users_oro_check\"");
  EXPECT_EQ(summary.find("-123456"), std::string::npos);
  // An answer that cannot be read gives an empty summary, so its raw text is not passed on.
  EXPECT_EQ(ErrorAnswerSummary("not json"), "");
  EXPECT_EQ(ErrorAnswerSummary(""), "");
}

}  // namespace
}  // namespace vel
