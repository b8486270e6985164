/*
 * Checks Format and ToString by exact text: a row holds the string the real code produced, the
 * string expected and a label. The Format calls run while a table is being built, so the comparing
 * loop sees only finished strings and one wrong row does not hide the others. The fixture records
 * log lines for the length of a test, which lets some tests also check when a faulty item is
 * reported. The types in demo live outside vel and show how Format picks text for a foreign type:
 * through a ToString next to the type, with or without a specifier, or through an enum's number.
 */
#include "platform/log/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/log/log.h"

namespace demo {
// With a ToString beside it, "{0}" prints the name, but an integer specifier goes to the number
// instead: Adult with D gives 2 and with X2 gives 02.
enum class Stage { Baby, Juvenile, Adult };
std::string ToString(Stage s) {
  switch (s) {
    case Stage::Baby: return "Baby";
    case Stage::Juvenile: return "Juvenile";
    case Stage::Adult: return "Adult";
  }
  // Reached only by a value outside the three enumerators, such as one made with a cast.
  return "?";
}
// Has no ToString, so Format falls back to the numeric value: Two prints as 2, or as 002 with D3.
enum class Plain { Zero, One, Two };
// The underlying type is one byte wide, which C++ streams would treat as a character. kFrozen must
// still print as the number 16.
enum Flags : std::uint8_t { kNone = 0, kFrozen = 16 };

// A value type that takes the format specifier.
struct Meters {
  double value;
};
// Passing the specifier on gives the value the rounding of a double: 2.25 with F1 becomes "2.3 m".
// The vel:: qualifier is needed, because a plain call from here would find the demo overloads, and
// none of them takes a double.
std::string ToString(const Meters& m, std::string_view specifier) { return vel::ToString(m.value, specifier) + " m"; }

// A value type that ignores any specifier.
struct Tag {
  std::string name;
};
// There is no overload with a specifier, so an item such as {0:F1} still compiles and prints
// "[rex]".
std::string ToString(const Tag& t) { return "[" + t.name + "]"; }
}  // namespace demo

namespace vel {
namespace {

// got is filled when the row is built, so a table keeps results and not pending calls. what goes
// into the failure message to tell rows apart.
struct Case {
  std::string got;
  std::string expected;
  const char* what;
};

// Uses EXPECT_EQ and not ASSERT_EQ, so one run reports every row that differs.
void ExpectAll(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
}

// GoogleTest builds a new fixture object for each test, so each one starts with an empty capture
// and counts only its own warnings.
class FormatTest : public ::testing::Test {
protected:
  // false keeps recorded lines from being echoed to the sink as well. The capture is a member, so
  // it is already listening when the tables call Format.
  LogCapture log{false};
};

// Without a specifier the text has the fewest digits that read back as the same value in the
// argument's own type. That is why 0.1f gives 0.1, while the same value widened to double needs
// 0.10000000149011612. Plain notation runs from 1e-4 up to 17 integer digits for a double or 9 for
// a float; beyond that the scientific form takes over.
TEST_F(FormatTest, ShortestRoundTripForFloatsAndDoubles) {
  // 123456789.0f is stored as 123456792. Its shortest digits are 12345679, and a zero fills the
  // last place, giving 123456790, which is neither the number written nor the number stored.
  ExpectAll({
      {Format("{0}", 1.5f), "1.5", "float 1.5"},
      {Format("{0}", 0.1f), "0.1", "float 0.1 prints at float precision"},
      {Format("{0}", double(0.1f)), "0.10000000149011612", "the same value as a double"},
      {Format("{0}", 120.0f), "120", "whole float"},
      {Format("{0}", 100.0), "100", "whole double"},
      {Format("{0}", 0.1 + 0.2), "0.30000000000000004", "double needing 17 digits"},
      {Format("{0}", 1.0f / 3.0f), "0.33333334", "float third"},
      {Format("{0}", 1.0 / 3.0), "0.3333333333333333", "double third"},
      {Format("{0}", 0.0001), "0.0001", "smallest plain exponent"},
      {Format("{0}", 1e-05), "1E-05", "scientific below 1e-4"},
      {Format("{0}", 1.5e-07f), "1.5E-07", "float scientific"},
      {Format("{0}", 1e16), "10000000000000000", "17 integer digits stay plain"},
      {Format("{0}", 1e17), "1E+17", "18 integer digits go scientific"},
      {Format("{0}", 123456789.0f), "123456790", "float with 9 integer digits stays plain"},
      {Format("{0}", 1e9f), "1E+09", "float with 10 integer digits goes scientific"},
      {Format("{0}", std::numeric_limits<float>::max()), "3.4028235E+38", "float max"},
      {Format("{0}", std::numeric_limits<double>::max()), "1.7976931348623157E+308", "double max"},
      {Format("{0}", 5e-324), "5E-324", "smallest subnormal"},
      {Format("{0}", -2.5f), "-2.5", "negative"},
      {Format("{0}", -0.0), "-0", "negative zero keeps its sign"},
      {Format("{0}", 0.0f), "0", "zero"},
      {Format("{0}", std::nan("")), "NaN", "NaN"},
      {Format("{0}", std::numeric_limits<double>::infinity()), "Infinity", "infinity"},
      {Format("{0}", -std::numeric_limits<float>::infinity()), "-Infinity", "negative infinity"},
      {ToString(0.1f), "0.1", "ToString(float)"},
      {ToString(0.1), "0.1", "ToString(double)"},
  });
}

// F, N, P and E start from 15 significant digits of a double (7 of a float) and round those
// half away from zero, so a value whose binary form lies just below a tie still rounds up.
TEST_F(FormatTest, StandardSpecifiersRoundFifteenOrSevenDigitsHalfAwayFromZero) {
  // Two roundings follow each other: 2.675f first becomes 2.675000 in 7 digits, and that tie then
  // becomes 2.68. Places past the kept digits are filled with zeros, so 1234567.875f is already
  // 1234568 when F1 adds ".0". P shifts by two places before it rounds: 0.0015f is 0.15 percent,
  // and P1 turns this tie into 0.2%.
  ExpectAll({
      {Format("{0:F1}", 12.25), "12.3", "exact tie goes away from zero"},
      {Format("{0:F1}", 12.25f), "12.3", "exact float tie goes away from zero"},
      {Format("{0:F2}", 0.125), "0.13", "exact tie in the second decimal"},
      {Format("{0:P1}", 0.0625), "6.3%", "percent of an exact tie"},
      {Format("{0:F2}", 2.675f), "2.68", "2.675f is 2.6749999523 but 2.675000 in 7 digits"},
      {Format("{0:F2}", 2.675), "2.68", "2.675 is 2.67499999999999982 but 2.675 in 15 digits"},
      {Format("{0:F2}", 1.005), "1.01", "1.005 is 1.00499999999999989 but 1.005 in 15 digits"},
      {Format("{0:F1}", 0.15), "0.2", "0.15 is slightly below the tie in binary"},
      {Format("{0:F1}", 0.05), "0.1", "0.05 is slightly above the tie in binary"},
      {Format("{0:F0}", 2.5), "3", "F0 tie"},
      {Format("{0:F0}", 3.5), "4", "F0 tie (odd digit)"},
      {Format("{0:F1}", -1.25), "-1.3", "negative tie goes away from zero"},
      {Format("{0:F1}", 2.55f), "2.6", "2.55f is 2.5499999523 but 2.550000 in 7 digits"},
      {Format("{0:F1}", 1234567.875f), "1234568.0", "a float has only 7 digits to lay out"},
      {Format("{0:F2}", 0.1 + 0.2), "0.30", "0.30000000000000004 in 15 digits"},
      {Format("{0:F20}", 0.1), "0.10000000000000000000", "no digits past the fifteenth"},
      {Format("{0:f1}", 1.25f), "1.3", "lower-case letter"},
      {ToString(0.25f, "F1"), "0.3", "ToString(float, specifier)"},
      {Format("{0:N0}", 1234.5), "1,235", "N0 tie"},
      {Format("{0:N2}", 1.005), "1.01", "N on 15 digits"},
      {Format("{0:N1}", 1234567.25f), "1,234,567.0", "N on 7 digits of a float"},
      {Format("{0:P0}", 0.625), "63%", "P0 tie"},
      {Format("{0:P1}", 0.0015f), "0.2%", "P on 7 digits of a float"},
      {Format("{0:P2}", 0.12345), "12.35%", "P2 tie"},
      {Format("{0:E0}", 25.0), "3E+001", "E0 tie"},
      {Format("{0:E2}", 1.125), "1.13E+000", "E2 tie"},
      {Format("{0:E1}", 2.25f), "2.3E+000", "E on a float tie"},
      {Format("{0:E3}", 1.0005), "1.001E+000", "1.0005 is 1.00049999999999994 but 1.0005 in 15 digits"},
      {Format("{0:E20}", 1.0 / 3.0), "3.33333333333333000000E-001", "no digits past the fifteenth"},
  });
}

// F does not switch to scientific form, even for 1e21, and it keeps the minus sign of a negative
// value whose digits all round away, so -0.4 with F0 is "-0". Custom patterns drop that sign, so
// the two paths can't share the sign rule. Integers are accepted too and gain decimals: 7 with F2
// is 7.00.
TEST_F(FormatTest, FixedPointLayout) {
  ExpectAll({
      {Format("{0:F0}", 0.7f), "1", "F0 rounds"},
      {Format("{0:F0}", 1234567.0), "1234567", "F never groups"},
      {Format("{0:F0}", -0.4), "-0", "negative value rounding to zero keeps the sign"},
      {Format("{0:F1}", 12.35f), "12.4", "12.35f"},
      {Format("{0:F1}", 3.0f), "3.0", "pads decimals"},
      {Format("{0:F1}", 100.0f / 3.0f), "33.3", "float division"},
      {Format("{0:F2}", 0.375), "0.38", "0.375"},
      {Format("{0:F2}", -0.001), "-0.00", "tiny negative"},
      {Format("{0:F2}", 1e21), "1000000000000000000000.00", "large value stays fixed"},
      {Format("{0:F3}", 1.0f / 3.0f), "0.333", "F3"},
      {Format("{0:F4}", 2.0 / 3.0), "0.6667", "F4"},
      {Format("{0:F}", 1.0), "1.00", "F defaults to two decimals"},
      {Format("{0:F2}", 7), "7.00", "integer with F"},
      {Format("{0:F1}", -12), "-12.0", "negative integer with F"},
      {ToString(2.0 / 3.0, "F2"), "0.67", "ToString(double, specifier)"},
  });
}

// Grouping has to come after rounding: 999.999 with N2 first carries to 1000.00 and only then gets
// its comma. P groups as well, so 12.3456 becomes 1234.56 and prints as 1,234.6% with P1.
TEST_F(FormatTest, PercentGroupedAndNumberFormats) {
  // The smallest int64 has no positive counterpart in 64 bits, so plain negation can't supply its
  // digits. All 19 must appear, which also shows that integers are not cut to the 15 digits used
  // for doubles.
  ExpectAll({
      {Format("{0:P1}", 0.625), "62.5%", "P1, no blank before %"},
      {Format("{0:P0}", 0.635), "64%", "0.635 is slightly above the tie"},
      {Format("{0:P1}", 1.0f), "100.0%", "one"},
      {Format("{0:P1}", 0.0f), "0.0%", "zero"},
      {Format("{0:P1}", 0.15f), "15.0%", "float fraction"},
      {Format("{0:P1}", 0.333f), "33.3%", "float third"},
      {Format("{0:P1}", 12.3456), "1,234.6%", "P groups thousands"},
      {Format("{0:P0}", -0.5), "-50%", "negative"},
      {Format("{0:P}", 0.5), "50.00%", "P defaults to two decimals"},
      {Format("{0:P0}", 3), "300%", "integer"},
      {Format("{0:N0}", 1234567), "1,234,567", "N0 integer"},
      {Format("{0:N0}", -999), "-999", "no separator under 1000"},
      {Format("{0:N0}", -1000), "-1,000", "negative with separator"},
      {Format("{0:N0}", 1235.5), "1,236", "N0 rounds"},
      {Format("{0:N2}", 1234567.891), "1,234,567.89", "N2"},
      {Format("{0:N2}", 999.999), "1,000.00", "carry into a new group"},
      {Format("{0:N}", 0.5), "0.50", "N defaults to two decimals"},
      {Format("{0:N0}", std::numeric_limits<std::int64_t>::min()), "-9,223,372,036,854,775,808", "int64 min"},
  });
}

// D sets a minimum number of digits and does not count the sign, so -42 with D5 is -00042. X
// prints the bit pattern at the width of the argument's own type: -1 is FFFFFFFF as an int but FF
// as an int8. Widening the argument before the type's size is known would change that result.
TEST_F(FormatTest, IntegerDecimalAndHex) {
  // G with a precision goes scientific when the exponent is not below the precision. 12345 has
  // exponent 4, so G2 gives 1.2E+04; 25 has exponent 1, so G2 leaves it plain and G1 gives 3E+01.
  ExpectAll({
      {Format("{0}", 42), "42", "int"},
      {Format("{0}", std::int8_t(-128)), "-128", "int8 prints as a number"},
      {Format("{0}", std::uint8_t(200)), "200", "uint8 prints as a number"},
      {Format("{0}", std::numeric_limits<std::uint64_t>::max()), "18446744073709551615", "uint64 max"},
      {Format("{0}", std::numeric_limits<std::int64_t>::min()), "-9223372036854775808", "int64 min"},
      {Format("{0:D2}", 7), "07", "D2 pads"},
      {Format("{0:D2}", 123), "123", "D2 never cuts"},
      {Format("{0:D5}", -42), "-00042", "sign before the padding"},
      {Format("{0:D}", 0), "0", "D without precision"},
      {Format("{0:X}", 255), "FF", "upper hex"},
      {Format("{0:x4}", 255), "00ff", "lower hex padded"},
      {Format("{0:X2}", std::uint8_t(204)), "CC", "colour channel"},
      {Format("{0:X2}", 51), "33", "colour channel"},
      {Format("{0:X}", -1), "FFFFFFFF", "negative int is its 32-bit pattern"},
      {Format("{0:X}", std::int8_t(-1)), "FF", "negative int8 is its 8-bit pattern"},
      {Format("{0:X}", std::int64_t(-2)), "FFFFFFFFFFFFFFFE", "negative int64"},
      {Format("{0:G}", 12345), "12345", "G integer"},
      {Format("{0:G2}", 12345), "1.2E+04", "G2 integer goes scientific"},
      {Format("{0:G2}", 25), "25", "G2 fits"},
      {Format("{0:G1}", 25), "3E+01", "integers round half away from zero"},
      {ToString(1234567, "N0"), "1,234,567", "ToString(int, specifier)"},
      {ToString(std::uint16_t(65535), "X"), "FFFF", "ToString(uint16, X)"},
      {ToString(7), "7", "ToString(int)"},
      {ToString(true), "True", "ToString(bool)"},
  });
}

// E writes three exponent digits where G writes two here: 1.234568E+003 against 1.23E+03. The case
// of the letter carries over to the exponent mark. G counts significant digits and not decimals,
// so 0.0001234 with G3 is 0.000123, and G0 means no precision at all, not zero digits.
TEST_F(FormatTest, ScientificAndGeneralSpecs) {
  ExpectAll({
      {Format("{0:E}", 1234.5678), "1.234568E+003", "E default six decimals, three exponent digits"},
      {Format("{0:e2}", 0.000123), "1.23e-004", "lower-case e"},
      {Format("{0:E1}", 0.0), "0.0E+000", "zero"},
      {Format("{0:E2}", -1e300), "-1.00E+300", "negative"},
      {Format("{0:G3}", 1234.5678), "1.23E+03", "G3 scientific"},
      {Format("{0:G3}", 0.0001234), "0.000123", "G3 plain"},
      {Format("{0:G5}", 1.5f), "1.5", "G drops trailing zeros"},
      {Format("{0:g2}", 1e-10), "1e-10", "lower-case g"},
      {Format("{0:R}", 0.1), "0.1", "R is shortest"},
      {Format("{0:G0}", 0.1f), "0.1", "G0 is shortest"},
  });
}

// In a pattern, 0 prints a digit even if it is a padding zero, while # prints only a digit that is
// needed. With sections the value is rounded before the section is chosen: -0.4 rounds to zero, so
// it takes the third section and not the second. The negative section gets no automatic sign, so
// its pattern must write its own minus or brackets.
TEST_F(FormatTest, CustomPatterns) {
  // A comma between placeholders groups digits, but one after the last placeholder divides: "0,,"
  // turns 123456789 into 123.456789 and prints 123. The C++ literal \\# reaches Format as one
  // backslash and a #, which makes the # plain text.
  ExpectAll({
      {Format("{0:0.0}", 12.25f), "12.3", "custom rounds half away from zero"},
      {Format("{0:0}", 2.5), "3", "custom tie away from zero"},
      {Format("{0:0.00}", 0.125), "0.13", "custom tie away from zero"},
      {Format("{0:0.00}", 1.005), "1.01", "custom works on 15 significant digits"},
      {Format("{0:0.0}", 1234567.875f), "1234568.0", "custom works on 7 digits of a float"},
      {Format("{0:0.0}", -0.04), "0.0", "a result of zero has no sign"},
      {Format("{0:00}", 5), "05", "pad to two digits"},
      {Format("{0:00}", 12345), "12345", "more digits than placeholders"},
      {Format("{0:0000}", 123), "0123", "leading zeros"},
      {Format("{0:00.00}", 1.5), "01.50", "both sides padded"},
      {Format("{0:0.##}", 1.5), "1.5", "optional decimals"},
      {Format("{0:0.##}", 2.0), "2", "no decimal point when nothing follows"},
      {Format("{0:#.#}", 0.0), "", "all optional: zero prints nothing"},
      {Format("{0:#}", 0.5), "1", "optional digit rounds up"},
      {Format("{0:#,##0.00}", 1234567.891), "1,234,567.89", "grouping"},
      {Format("{0:#,##0}", -1234), "-1,234", "negative grouping"},
      {Format("{0:#,#}", 1234567), "1,234,567", "grouping with only optional digits"},
      {Format("{0:0,,}", 123456789), "123", "trailing commas divide by 1000 each"},
      {Format("{0:0.0%}", 0.25), "25.0%", "percent sign multiplies"},
      {Format("{0:0.00E+00}", 12345.0), "1.23E+04", "exponent with sign"},
      {Format("{0:0.0e0}", 0.000123), "1.2e-4", "exponent without plus"},
      {Format("{0:'#'0}", 3), "#3", "quoted literal"},
      {Format("{0:\\#0}", 5), "#5", "escaped literal"},
      {Format("{0:0 km}", 12), "12 km", "plain literal text"},
      {Format("{0:+0;-0;0}", 5), "+5", "section: positive"},
      {Format("{0:+0;-0;0}", -3), "-3", "section: negative (no extra sign)"},
      {Format("{0:+0;-0;0}", 0), "0", "section: zero"},
      {Format("{0:+0;-0;0}", 0.4f), "0", "rounds to zero: zero section"},
      {Format("{0:+0;-0;0}", -0.4), "0", "negative rounding to zero: zero section"},
      {Format("{0:+0;-0;0}", std::int64_t(-1234567890123)), "-1234567890123", "long"},
      {Format("{0:#,##0;(#,##0);zero}", -1234), "(1,234)", "negative section"},
      {Format("{0:#,##0;(#,##0);zero}", 0), "zero", "zero section"},
      {Format("{0:0.0;(0.0)}", -2.5), "(2.5)", "two sections: negative"},
      {Format("{0:0.0;(0.0)}", 0), "0.0", "two sections: zero uses the first"},
  });
}

// The width is applied after the value has been formatted, and it is a minimum: a positive one
// pads on the left, a negative one on the right, and longer text is left whole. It counts
// characters, so "ñú", four bytes in UTF-8, still gets two blanks at width 4.
TEST_F(FormatTest, AlignmentEscapesAndArgumentKinds) {
  // A null text pointer prints as nothing and must not be read; in the "text kinds" row it leaves
  // the gap between two bars.
  const char* nullText = nullptr;
  // The array is longer than its text, so output has to end at the terminator and not at the
  // array's size.
  char buffer[8] = "abc";
  // Doubled braces shrink to one even when no argument is passed, so Format parses the text in
  // that case too. "{{{0}}}" is read from the left: a literal brace, the item, then a literal
  // closing brace, giving {1}.
  ExpectAll({
      {Format("{0,5}|", 42), "   42|", "right aligned"},
      {Format("{0,-5}|", "ab"), "ab   |", "left aligned"},
      {Format("{0, -4}|{1 ,3}", 7, 8), "7   |  8", "blanks around the alignment"},
      {Format("{0,3}", "abcdef"), "abcdef", "alignment never cuts"},
      {Format("{0,6:F1}", 3.14159), "   3.1", "alignment with specifier"},
      {Format("{0,4}", "ñú"), "  ñú", "alignment counts characters, not bytes"},
      {Format("{{0}}"), "{0}", "escaped braces"},
      {Format("{{{0}}}", 1), "{1}", "escaped braces around an item"},
      {Format("a}}b{{c"), "a}b{c", "escapes with no items"},
      {Format("{1} {0} {1}", "a", "b"), "b a b", "order and repetition"},
      {Format("{0} {1}", true, false), "True False", "booleans"},
      {Format("{0:F2}", true), "True", "booleans ignore the format specifier"},
      {Format("{0}{1}", 'x', U'ж'), "xж", "characters"},
      {Format("{0}|{1}|{2}|{3}", std::string("s"), std::string_view("v"), nullText, buffer), "s|v||abc", "text kinds"},
      {Format("{0:F1}", "text"), "text", "text ignores the format specifier"},
      {Format("{0}", demo::Stage::Juvenile), "Juvenile", "enum through its ToString"},
      {Format("{0:D} {0:X2}", demo::Stage::Adult), "2 02", "named enum with an integer specifier"},
      {Format("{0}", demo::Plain::Two), "2", "enum without ToString prints its value"},
      {Format("{0:D3}", demo::Plain::Two), "002", "enum without ToString with a specifier"},
      {Format("{0}", demo::kFrozen), "16", "unscoped enum without ToString"},
      {Format("{0:F1}", demo::Meters{2.25}), "2.3 m", "user type receives the format specifier"},
      {Format("{0:F1}", demo::Tag{"rex"}), "[rex]", "user type without specifier"},
      {Format("{0}", LogLevel::Warning), "Warning", "platform enum"},
  });
}

// Whole messages mix several rules in one string: 1.96f with F1 becomes 2.0, 0.15f with P1 becomes
// 15.0%, and -0.04f with F1 keeps its sign as -0.0. Accented text outside the items must come
// through unchanged.
TEST_F(FormatTest, TextsOfTheGame) {
  // The empty string passed for {5} is a valid argument, so that item vanishes from the result and
  // is not reported as missing.
  ExpectAll({
      {Format("DASH\n{0:F1}s", 1.96f), "DASH\n2.0s", "dash button"},
      {Format("Batch Update: Oro({0:+0;-0;0}) Silver({1:+0;-0;0}) | Total: {2} ops", 5, -3, 2),
       "Batch Update: Oro(+5) Silver(-3) | Total: 2 ops", "batch update"},
      {Format("Batch Update: Oro({0:+0;-0;0}) Silver({1:+0;-0;0}) | Total: {2} ops", 0, 0, 1),
       "Batch Update: Oro(0) Silver(0) | Total: 1 ops", "batch update with no change"},
      {Format("ID: {0} | Etapa: {1} | Tiempo: {2:F1}/{3:F0}s | Progreso: {4:P1}{5} | Guardado: cada {6}min", "rex_01",
              demo::Stage::Juvenile, 90.0f, 600.0f, 0.15f, "", 5),
       "ID: rex_01 | Etapa: Juvenile | Tiempo: 90.0/600s | Progreso: 15.0% | Guardado: cada 5min", "growth info"},
      {Format("COLISIÓN ATAQUE: {0} (onAttack={1}) colisiona con {2}", "Rex", true, "Tric"),
       "COLISIÓN ATAQUE: Rex (onAttack=True) colisiona con Tric", "contact line"},
      {Format("[Growth] Daño recibido: {0}, Vida restante: {1:F1}/{2:F0} ({3:P1})", 12.5f, 87.5f, 100.0f, 0.875f),
       "[Growth] Daño recibido: 12.5, Vida restante: 87.5/100 (87.5%)", "growth damage"},
      {Format("Espera {0:F0}s antes de enviar otro mensaje", 0.7f), "Espera 1s antes de enviar otro mensaje",
       "chat pause"},
      {Format("Velocity XYZ: ({0:F1}, {1:F1}, {2:F1})\n", 1.0f, -0.04f, 2.55f), "Velocity XYZ: (1.0, -0.0, 2.6)\n",
       "velocity"},
  });
  // No item above may be taken as faulty. The check has to follow the table, since the warnings
  // would be raised while the table is built.
  EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

// format does two jobs: it labels a failure, and it is the text searched for in the log, so it
// must repeat the string passed to Format exactly.
struct BadCase {
  std::string got;
  std::string expected;
  const char* format;
};

// An item that can't be used is copied to the output as written, and the good ones around it are
// still filled in: "{0} {5} {1} keep" gives "a {5} b keep". Each row needs a format text of its
// own, because a repeated one would raise no second warning and the totals would no longer match.
TEST_F(FormatTest, BadItemsAreLeftAsWrittenAndReportedOncePerFormat) {
  // The rows cover a missing argument, unmatched braces, an index that is no number, a bad or too
  // large alignment, and specifiers the type does not take: D and X need an integer, R a
  // floating-point value. All the warnings are in the log before the loop below starts.
  const std::vector<BadCase> cases = {
      {Format("bad {0} {3} end", 1), "bad 1 {3} end", "bad {0} {3} end"},
      {Format("open {0 end", 1), "open {0 end", "open {0 end"},
      {Format("stray } here"), "stray } here", "stray } here"},
      {Format("{x} name"), "{x} name", "{x} name"},
      {Format("{} empty"), "{} empty", "{} empty"},
      {Format("{-1} negative", 1), "{-1} negative", "{-1} negative"},
      {Format("{0,abc} align", 1), "{0,abc} align", "{0,abc} align"},
      {Format("{0,100000} wide", 1), "{0,100000} wide", "{0,100000} wide"},
      {Format("{0:D2} float", 1.5), "{0:D2} float", "{0:D2} float"},
      {Format("{0:X} double", 1.5), "{0:X} double", "{0:X} double"},
      {Format("{0:R} int", 5), "{0:R} int", "{0:R} int"},
      {Format("{0:Q} letter", 5), "{0:Q} letter", "{0:Q} letter"},
      {Format("{0:F1000} precision", 1.0), "{0:F1000} precision", "{0:F1000} precision"},
      {Format("{0} {5} {1} keep", "a", "b"), "a {5} b keep", "{0} {5} {1} keep"},
  };
  for (const BadCase& c : cases) {
    EXPECT_EQ(c.got, c.expected) << c.format;
    std::size_t reports = 0;
    // Searching the whole log for each format keeps the test free of any order between warnings.
    // It works because no format in the table is part of another, which would count one line
    // twice.
    for (const LogLine& line : log.lines())
      if (line.level == LogLevel::Warning && line.text.find(c.format) != std::string::npos) ++reports;
    EXPECT_EQ(reports, 1u) << c.format;
  }
  // With one report per format already checked, an equal total rules out extra warnings that match
  // no row.
  EXPECT_EQ(log.Count(LogLevel::Warning), cases.size());

  // The same faulty format again: same text, no second report.
  log.Clear();
  // The argument changes from 1 to 2 but the format text does not, so the memory of reported
  // formats is keyed by the format and not by the result. Clearing the capture does not reset that
  // memory.
  EXPECT_EQ(Format("bad {0} {3} end", 2), "bad 2 {3} end");
  EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

// ToString has no surrounding format to leave as written, so a specifier the type can't take gives
// the shortest plain text instead. The second call returns the same text without a new warning,
// hence a count of one.
TEST_F(FormatTest, UnusableSpecInToStringFallsBackToPlainText) {
  EXPECT_EQ(ToString(1.5f, "D2"), "1.5");
  EXPECT_EQ(ToString(1.5f, "D2"), "1.5");
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
  // The warning must quote the refused specifier, double quotes included.
  EXPECT_TRUE(log.ContainsSubstring(LogLevel::Warning, "\"D2\""));
}

}  // namespace
}  // namespace vel
