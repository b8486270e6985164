/*
 * Checks how records turn into JSON text and back. A record lists its members in a Visit template,
 * and that one list serves both ToJson, which writes them in call order, and FromJson, which looks
 * them up by name and stores through the references. The tests fix what happens to a field when
 * its member is absent, null or of the wrong kind, and what the bool result and error text then
 * say. ToJsonArray and FromJsonArray do the same for a top-level array, with different rules on
 * failure.
 */
#include "platform/json/json.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace vel {
namespace {

struct Inner {
  int n = 0;
  std::string label;
  // Passes the JSON name and a reference to the field. It is not const because reading assigns
  // through v, so const records cannot call it directly.
  template <class V>
  void Visit(V& v) {
    v("n", n);
    v("label", label);
  }
  bool operator==(const Inner&) const = default;
};

// Has a field for each kind of value these tests cover, alone, in vectors, in optionals and
// nested. A field added here must also be added to Visit, or it is neither written nor read, and
// the expected text in the first test changes with it.
struct AllKinds {
  int i = 0;
  std::int64_t big = 0;
  std::uint32_t count = 0;
  float f = 0;
  double d = 0;
  bool b = false;
  std::string s;
  std::vector<int> ints;
  std::vector<std::string> strings;
  // std::vector<bool> hands out proxy objects and not bool references, so it cannot be filled
  // through the same element reference as the other vectors.
  std::vector<bool> flags;
  std::optional<int> maybe;
  std::optional<std::string> maybeText;
  Inner inner;
  std::vector<Inner> inners;
  std::optional<Inner> maybeInner;
  template <class V>
  void Visit(V& v) {
    v("i", i);
    v("big", big);
    v("count", count);
    v("f", f);
    v("d", d);
    v("b", b);
    v("s", s);
    v("ints", ints);
    v("strings", strings);
    v("flags", flags);
    v("maybe", maybe);
    v("maybeText", maybeText);
    v("inner", inner);
    v("inners", inners);
    v("maybeInner", maybeInner);
  }
  bool operator==(const AllKinds&) const = default;
};

// The shape of an account row as the client reads it.
struct UserData {
  // Stays -1 when the text has no usable id, which tells such a row from one with id 0.
  int id = -1;
  std::string nickname;
  int oro = 0;
  int silver = 0;
  std::string email;
  std::string created_at;
  template <class V>
  void Visit(V& v) {
    v("id", id);
    v("nickname", nickname);
    v("oro", oro);
    v("silver", silver);
    v("email", email);
    v("created_at", created_at);
  }
};

struct UpdateOperation {
  std::string type;
  int amount = 0;
  float timestamp = 0;
  template <class V>
  void Visit(V& v) {
    v("type", type);
    v("amount", amount);
    v("timestamp", timestamp);
  }
};

TEST(Json, WritesMembersInVisitOrderCompactly) {
  UpdateOperation op{"oro_add", 25, 12.5f};
  EXPECT_EQ(ToJson(op), R"({"type":"oro_add","amount":25,"timestamp":12.5})");

  AllKinds empty;
  // Nothing is left out for being empty: vectors give [], strings "" and unset optionals null.
  EXPECT_EQ(ToJson(empty), R"({"i":0,"big":0,"count":0,"f":0,"d":0,"b":false,"s":"","ints":[],"strings":[],)"
                           R"("flags":[],"maybe":null,"maybeText":null,"inner":{"n":0,"label":""},"inners":[],)"
                           R"("maybeInner":null})");
}

TEST(Json, EscapesStringsPerTheStandard) {
  struct Case {
    std::string in;
    std::string json;
  };
  // Each byte that is not part of valid UTF-8 becomes its own U+FFFD: the encoded surrogate ED A0
  // 80 gives three, and the cut-off E2 82 gives two. Slash and DEL need no escape. The string
  // holding a NUL passes its length, 7, since it would otherwise end at the NUL.
  const Case cases[] = {
      {"plain", R"("plain")"},
      {"quote\" back\\slash", R"("quote\" back\\slash")"},
      {"tab\tnl\ncr\rbs\bff\f", R"("tab\tnl\ncr\rbs\bff\f")"},
      {std::string("nul\0x\x01\x1f", 7), R"("nul\u0000x\u0001\u001f")"},
      {"slash / and del \x7f", "\"slash / and del \x7f\""},
      {"a\xc3\xb1o \xf0\x9f\xa6\x96", "\"a\xc3\xb1o \xf0\x9f\xa6\x96\""},  // UTF-8 kept as is
      {"bad\xff byte", "\"bad\xef\xbf\xbd byte\""},                        // not UTF-8: U+FFFD
      {"half \xed\xa0\x80 surrogate", "\"half \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd surrogate\""},
      {"cut \xe2\x82", "\"cut \xef\xbf\xbd\xef\xbf\xbd\""},
  };
  for (const Case& c : cases) {
    Inner record{1, c.in};
    std::string text = ToJson(record);
    EXPECT_EQ(text, "{\"n\":1,\"label\":" + c.json + "}") << c.json;
    Inner back;
    std::string error;
    ASSERT_TRUE(FromJson(text, back, &error)) << error;
    // Replaced bytes are lost, so such a label cannot equal its input again; for those cases it is
    // enough that the text parses.
    if (c.json.find("\xef\xbf\xbd") == std::string::npos) {
      EXPECT_EQ(back.label, c.in);
    }
  }
}

TEST(Json, FloatsAreWrittenInShortestRoundTripForm) {
  struct Case {
    float value;
    const char* text;
  };
  // Digits are chosen for the float itself. Widened to double first, 0.1f would print as
  // 0.10000000149011612. The literal 16777217 is 2^24 + 1, which a float cannot hold, so it is
  // already 16777216 before writing.
  const Case cases[] = {
      {0.1f, "0.1"},
      {1.0f / 3.0f, "0.33333334"},
      {100.0f, "100"},
      {-2.5f, "-2.5"},
      {16777217.0f, "16777216"},
      {std::numeric_limits<float>::max(), "3.4028235e+38"},
      {std::numeric_limits<float>::denorm_min(), "1e-45"},
  };
  for (const Case& c : cases) {
    UpdateOperation op{"t", 0, c.value};
    std::string text = ToJson(op);
    EXPECT_EQ(text, std::string(R"({"type":"t","amount":0,"timestamp":)") + c.text + "}");
    UpdateOperation back;
    ASSERT_TRUE(FromJson(text, back));
    // Comparing bits demands the exact same float, including the smallest denormal, with no
    // tolerance.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(back.timestamp), std::bit_cast<std::uint32_t>(c.value)) << c.text;
  }

  AllKinds record;
  record.d = 0.1;
  // JSON has no NaN, so it is written as null.
  record.f = std::numeric_limits<float>::quiet_NaN();
  std::string text = ToJson(record);
  EXPECT_NE(text.find(R"("f":null,"d":0.1,)"), std::string::npos) << text;
}

TEST(Json, RoundTripsEveryFieldKind) {
  AllKinds record;
  record.i = std::numeric_limits<int>::min();
  // This is 2^53 + 1; passing through a double would turn it into 9007199254740992.
  record.big = 9007199254740993;  // not exact as a double
  // Above the int limit of 2147483647, so it must be handled as unsigned.
  record.count = 4000000000u;
  record.f = 0.3f;
  record.d = 1e-300;
  record.b = true;
  record.s = "r\xc3\xa9sum\xc3\xa9 \"q\"";
  record.ints = {3, -1, 0};
  record.strings = {"a", "", "c,d"};
  record.flags = {true, false, true};
  // A set optional holding 0 must come back as set, not as null.
  record.maybe = 0;
  record.maybeText = std::nullopt;
  record.inner = {7, "seven"};
  record.inners = {{1, "one"}, {2, "two"}};
  record.maybeInner = Inner{9, "nine"};

  std::string text = ToJson(record);
  AllKinds back;
  back.maybeText = "stale";  // null must clear it
  std::string error;
  ASSERT_TRUE(FromJson(text, back, &error)) << error;
  EXPECT_EQ(back, record) << text;
}

TEST(Json, AbsentMembersKeepDefaultsAndUnknownMembersAreIgnored) {
  UserData row;
  std::string error;
  // Unknown members are skipped whole, nested arrays and objects included, and do not make the
  // read fail.
  ASSERT_TRUE(FromJson(R"({"id":12,"password_hash":"-1234","purchased_players":"Rex,Trike",)"
                       R"("friends":null,"extra":{"deep":[1,{"x":2}]},"oro":50})",
                       row, &error))
      << error;
  EXPECT_EQ(row.id, 12);
  EXPECT_EQ(row.oro, 50);
  EXPECT_EQ(row.silver, 0);
  EXPECT_EQ(row.nickname, "");
  EXPECT_EQ(row.email, "");

  // Absent members leave what the caller had in the record, not the default values of the type.
  Inner inner{5, "kept"};
  ASSERT_TRUE(FromJson("{}", inner));
  EXPECT_EQ(inner, (Inner{5, "kept"}));
}

TEST(Json, MembersOfTheWrongKindKeepTheirFieldAndAreReported) {
  struct Case {
    const char* json;
    bool ok;
    const char* errorPath;  // must appear in the error text
  };
  // Numbers out of range are refused, not clamped or wrapped: 2147483648 is one above the int
  // limit, and 1e39 is above the float limit of about 3.4e38. One bad element refuses a whole
  // array of numbers, so ints stays {9} and does not become {1, 3}. In the last row, null on a
  // field that is not optional counts as absent and is no error.
  const Case cases[] = {
      {R"({"i":"7"})", false, "i:"},
      {R"({"i":3.5})", false, "i:"},
      {R"({"i":2147483648})", false, "i:"},
      {R"({"i":true})", false, "i:"},
      {R"({"count":-1})", false, "count:"},
      {R"({"big":18446744073709551615})", false, "big:"},
      {R"({"f":1e39})", false, "f:"},
      {R"({"f":"1"})", false, "f:"},
      {R"({"b":1})", false, "b:"},
      {R"({"s":5})", false, "s:"},
      {R"({"ints":{"0":1}})", false, "ints:"},
      {R"({"ints":[1,"x",3]})", false, "ints[1]:"},
      {R"({"inner":[1]})", false, "inner:"},
      {R"({"inner":{"n":"x"}})", false, "inner.n:"},
      {R"({"maybe":"x"})", false, "maybe:"},
      {R"({"maybeInner":{"label":false}})", false, "maybeInner.label:"},
      {R"({"i":null,"s":null,"ints":null,"inner":null})", true, ""},
  };
  for (const Case& c : cases) {
    AllKinds record;
    // The fields under test start away from their defaults, so one that was reset instead of kept
    // would show up in the comparison with before.
    record.i = 11;
    record.count = 3;
    record.big = 4;
    record.f = 1.5f;
    record.b = true;
    record.s = "keep";
    record.ints = {9};
    record.inner = {1, "in"};
    record.maybe = 2;
    record.maybeInner = Inner{8, "mi"};
    AllKinds before = record;
    std::string error;
    EXPECT_EQ(FromJson(c.json, record, &error), c.ok) << c.json;
    if (!c.ok) {
      EXPECT_NE(error.find(c.errorPath), std::string::npos) << c.json << " -> " << error;
    }
    EXPECT_EQ(record, before) << c.json;
  }
}

TEST(Json, WholeNumbersAndLimitsReadIntoIntegerFields) {
  AllKinds record;
  std::string error;
  ASSERT_TRUE(FromJson(R"({"i":-2147483648,"big":-9223372036854775808,"count":4294967295,)"
                       R"("f":3,"d":-0})",
                       record, &error))
      << error;
  EXPECT_EQ(record.i, std::numeric_limits<int>::min());
  EXPECT_EQ(record.big, std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(record.count, 4294967295u);
  EXPECT_EQ(record.f, 3.0f);

  // What counts is the value, not the spelling: 3.0 and 1e3 are whole and fit, whereas 3.5 is
  // refused in the test above.
  ASSERT_TRUE(FromJson(R"({"i":3.0,"big":1e3})", record, &error)) << error;
  EXPECT_EQ(record.i, 3);
  EXPECT_EQ(record.big, 1000);
}

TEST(Json, GoodMembersAreReadBesideBadOnes) {
  UserData row;
  std::string error;
  EXPECT_FALSE(FromJson(R"({"id":"7","nickname":"rex","oro":[],"silver":20})", row, &error));
  EXPECT_EQ(row.id, -1);
  EXPECT_EQ(row.nickname, "rex");
  EXPECT_EQ(row.oro, 0);
  EXPECT_EQ(row.silver, 20);
  // Reading goes on past a bad member, and the error text gathers the path of each failure, here
  // both id and oro.
  EXPECT_NE(error.find("id:"), std::string::npos) << error;
  EXPECT_NE(error.find("oro:"), std::string::npos) << error;

  // A bad member inside one element of a record array is reported; the array is still read.
  AllKinds record;
  EXPECT_FALSE(FromJson(R"({"inners":[{"n":1,"label":"a"},{"n":true,"label":"b"}]})", record, &error));
  ASSERT_EQ(record.inners.size(), 2u);
  EXPECT_EQ(record.inners[0], (Inner{1, "a"}));
  // The bad n keeps the 0 of a new Inner while its label is still read. This differs from an array
  // of numbers, which is refused whole.
  EXPECT_EQ(record.inners[1], (Inner{0, "b"}));
  EXPECT_NE(error.find("inners[1].n:"), std::string::npos) << error;
}

TEST(Json, OptionalsMapToNull) {
  AllKinds record;
  record.maybe = 5;
  record.maybeText = "x";
  ASSERT_TRUE(FromJson(R"({"maybe":null})", record));
  EXPECT_EQ(record.maybe, std::nullopt);
  EXPECT_EQ(record.maybeText, "x");  // absent: unchanged

  // An empty string sets the optional, so it is later written as "" and not null. maybeInner was
  // unset, so it is created from defaults, and its absent label is "".
  ASSERT_TRUE(FromJson(R"({"maybe":-4,"maybeText":"","maybeInner":{"n":2}})", record));
  EXPECT_EQ(record.maybe, -4);
  EXPECT_EQ(record.maybeText, "");
  EXPECT_EQ(record.maybeInner, (Inner{2, ""}));

  record.maybe.reset();
  std::string text = ToJson(record);
  EXPECT_NE(text.find(R"("maybe":null,"maybeText":"",)"), std::string::npos) << text;
}

TEST(Json, RejectsTextThatIsNotAnObject) {
  // A bare null is refused here, although FromJsonArray takes it as an empty array. The last text
  // holds a byte that is not UTF-8: reading refuses it, while writing replaces it.
  const char* cases[] = {"", "   ", "{", R"({"i":1} x)", "[1]", "\"text\"", "null", "{'i':1}", "{\"s\":\"\xff\"}"};
  for (const char* text : cases) {
    Inner record{4, "four"};
    std::string error;
    EXPECT_FALSE(FromJson(text, record, &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
    EXPECT_EQ(record, (Inner{4, "four"})) << text;
  }
}

TEST(Json, ErrorsNeverQuoteTheText) {
  // The value appears in texts that fail as syntax, one that is an array where an object is
  // needed, and one that parses but has the wrong kind for id. Messages may give member names and
  // what was expected, but no values, since rows can hold password hashes.
  const char* cases[] = {
      R"({"password_hash":"secret-hash", x})",
      R"({"email":"secret-hash)",
      R"([{"id":1,"nickname":"secret-hash"} trailing)",
      R"({"id":"secret-hash"})",
  };
  for (const char* text : cases) {
    UserData row;
    std::string error;
    EXPECT_FALSE(FromJson(text, row, &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
    EXPECT_EQ(error.find("secret"), std::string::npos) << error;

    // Without an error argument the message goes to stderr instead, and the same rule holds there.
    // Each capture must be ended by GetCapturedStderr before the next round starts one.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(FromJson(text, row));
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("JSON"), std::string::npos) << log;
    EXPECT_EQ(log.find("secret"), std::string::npos) << log;
  }
  std::string error;
  UserData row;
  EXPECT_FALSE(FromJson("[1,2", row, &error));
  EXPECT_NE(error.find("expected ']'"), std::string::npos) << error;
}

TEST(Json, ArraysAreReadThroughTheItemsWrapper) {
  EXPECT_EQ(WrapArrayJson("[1,2]"), R"({"Items":[1,2]})");

  // Starts with three rows to show that a successful read replaces the contents and does not
  // append.
  std::vector<UserData> rows(3);
  std::string error;
  ASSERT_TRUE(FromJsonArray("[]", rows, &error)) << error;
  EXPECT_TRUE(rows.empty());

  ASSERT_TRUE(FromJsonArray(R"([{"id":1,"nickname":"ana","oro":5,"silver":6,"email":"a@x",)"
                            R"("password_hash":"12","created_at":null},)"
                            R"({"id":2,"nickname":"bo","created_at":"2024-01-01T00:00:00"}])"
                            "\n",
                            rows, &error))
      << error;
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].id, 1);
  EXPECT_EQ(rows[0].nickname, "ana");
  EXPECT_EQ(rows[0].oro, 5);
  EXPECT_EQ(rows[0].silver, 6);
  EXPECT_EQ(rows[0].email, "a@x");
  EXPECT_EQ(rows[0].created_at, "");
  EXPECT_EQ(rows[1].id, 2);
  EXPECT_EQ(rows[1].created_at, "2024-01-01T00:00:00");

  // null is a success with no rows.
  ASSERT_TRUE(FromJsonArray("null", rows, &error)) << error;
  EXPECT_TRUE(rows.empty());

  const char* bad[] = {"", "[", "{}", "[1,2]", "[{\"id\":1}] junk"};
  for (const char* text : bad) {
    // Refilled each round so that the empty result proves the failed read cleared it. FromJson by
    // contrast leaves the record as it was, so callers cannot count on old rows after a failure.
    rows.assign(2, UserData{});
    EXPECT_FALSE(FromJsonArray(text, rows, &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
    EXPECT_TRUE(rows.empty()) << text;
  }
}

TEST(Json, ArraysOfPrimitivesAndRecordsRoundTrip) {
  std::vector<Inner> records = {{1, "a"}, {-2, "b\"c"}};
  std::string text = ToJsonArray(records);
  EXPECT_EQ(text, R"([{"n":1,"label":"a"},{"n":-2,"label":"b\"c"}])");
  std::vector<Inner> back;
  ASSERT_TRUE(FromJsonArray(text, back));
  EXPECT_EQ(back, records);

  std::vector<double> numbers = {0.5, -1e20, 3};
  // Whole doubles are written without a fraction, so 3 gives "3", which still reads back as a
  // double.
  EXPECT_EQ(ToJsonArray(numbers), "[0.5,-1e+20,3]");
  std::vector<double> numbersBack;
  ASSERT_TRUE(FromJsonArray(ToJsonArray(numbers), numbersBack));
  EXPECT_EQ(numbersBack, numbers);

  // An unset element is written as null and not skipped, so later elements keep their positions.
  EXPECT_EQ(ToJsonArray(std::vector<std::optional<int>>{1, std::nullopt}), "[1,null]");
}

}  // namespace
}  // namespace vel
