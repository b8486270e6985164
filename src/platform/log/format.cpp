/*
 * Turns numbers and other values into text under a specifier, and expands format strings with
 * numbered items. A number becomes a string of decimal digits with a scale, is rounded on those
 * digits, and is then laid out by a standard letter or a custom pattern. Rounding must come first,
 * since the layouts just copy digits and pad with zeros. The Append functions that take a
 * specifier return false for an unusable one; their callers then warn and write the plain value
 * or, inside a format string, leave the item as written.
 */
#include "platform/log/format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "platform/log/log.h"

namespace vel {
namespace {

// Largest precision a standard specifier may ask for ("F999").
constexpr int kMaxPrecision = 999;
// Largest alignment of a format item ("{0,-10000}").
constexpr int kMaxAlignment = 10000;
// Significant digits the fixed, percent, scientific and custom layouts start from.
constexpr int kDoubleDigits = 15;
constexpr int kFloatDigits = 7;
// Shortest texts switch to scientific form past this many integer digits (at least).
constexpr int kDoubleRoundTripDigits = 17;
constexpr int kFloatRoundTripDigits = 9;

// The owner under which bad format strings are reported once each.
constexpr char kFormatWarnings = 0;

// A decimal number: value = 0.d1 d2 d3 ... x 10^scale. `digits` has no leading or trailing
// zeros and is empty for zero.
struct Number {
  // 123.45 is "12345" with scale 3, 1200 is "12" with scale 4, and 0.00123 is "123" with scale -2.
  std::string digits;
  int scale = 0;
  bool negative = false;
  bool floating = false;  // floats keep the sign of a negative value that rounds to zero
};

// The scale counts from the front, so dropping zeros at the back leaves it alone; zero gets scale
// 0.
void TrimTrailingZeros(Number& n) {
  while (!n.digits.empty() && n.digits.back() == '0') n.digits.pop_back();
  if (n.digits.empty()) n.scale = 0;
}

Number FromInteger(std::uint64_t magnitude, bool negative) {
  Number n;
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, magnitude);
  n.digits.assign(buf, r.ptr);
  n.scale = int(n.digits.size());
  if (magnitude == 0) n.digits.clear();
  n.negative = negative && magnitude != 0;
  TrimTrailingZeros(n);
  return n;
}

// Reads the text of std::to_chars (fixed "123.45" or scientific "1.2345e+02") of a
// non-negative finite value.
Number FromChars(const char* first, const char* last) {
  Number n;
  int intDigits = 0;
  bool afterPoint = false;
  const char* p = first;
  for (; p != last && *p != 'e'; ++p) {
    if (*p == '.') {
      afterPoint = true;
      continue;
    }
    n.digits.push_back(*p);
    if (!afterPoint) ++intDigits;
  }
  int exponent = 0;
  if (p != last) {  // 'e'
    ++p;
    if (p != last && *p == '+') ++p;
    std::from_chars(p, last, exponent);
  }
  n.scale = intDigits + exponent;
  std::size_t lead = 0;
  while (lead < n.digits.size() && n.digits[lead] == '0') ++lead;
  n.digits.erase(0, lead);
  // Each leading zero dropped moves the first digit one place to the right: fixed "0.05" starts
  // with one integer digit and two leading zeros, which gives "5" with scale -1.
  n.scale -= int(lead);
  TrimTrailingZeros(n);
  return n;
}

Number Shortest(double v, bool isFloat) {
  char buf[64];
  double a = std::fabs(v);
  // A float must be converted as a float: 0.1f widened to double would need the digits
  // 0.10000000149011612 to read back, not 0.1.
  auto r = isFloat ? std::to_chars(buf, buf + sizeof buf, float(a), std::chars_format::scientific)
                   : std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific);
  Number n = FromChars(buf, r.ptr);
  n.negative = std::signbit(v);
  n.floating = true;
  return n;
}

// The exact binary value rounded to `count` significant digits, ties to even.
Number ExactSignificant(double v, int count) {
  // The longest text is 999 digits, a point and five characters of exponent such as e+308, 1005 in
  // all, so the buffer holds any precision ParseStandard accepts.
  std::string buf(kMaxPrecision + 16, '\0');
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(v), std::chars_format::scientific,
                         std::max(count, 1) - 1);
  Number n = FromChars(buf.data(), r.ptr);
  n.negative = std::signbit(v);
  n.floating = true;
  return n;
}

// The digits a fixed, percent, scientific or custom layout starts from: 15 significant digits of a
// double, 7 of a float; the layout then rounds them half away from zero.
Number FormattingDigits(double v, bool isFloat) {
  if (v == 0) return Number{{}, 0, std::signbit(v), true};
  // The cut to 15 digits hides binary error before the layout rounds: 2.675 is stored slightly
  // below that value, becomes 2.67500000000000 here, and so F2 gives 2.68.
  return ExactSignificant(v, isFloat ? kFloatDigits : kDoubleDigits);
}

// Keeps `pos` digits, rounding half away from zero on the digits themselves.
void RoundHalfUp(Number& n, int pos) {
  // Below position 0 the value is under a tenth of the last kept place and rounds to zero, as 0.06
  // does without decimals. Position 0 still looks at the first digit, so 0.6 becomes 1.
  if (pos < 0) {
    n.digits.clear();
  } else if (std::size_t(pos) < n.digits.size()) {
    bool up = n.digits[std::size_t(pos)] >= '5';
    n.digits.resize(std::size_t(pos));
    if (up) {
      // Carries by dropping nines: 1.996 to two places is cut to "199", shortened to "1" and
      // raised to "2", which the layouts pad to 2.00.
      std::size_t i = n.digits.size();
      while (i > 0 && n.digits[i - 1] == '9') --i;
      n.digits.resize(i);
      if (i > 0) {
        ++n.digits[i - 1];
      } else {
        // No digit is left to raise, so the value gains a place: 9.99 to one decimal becomes "1"
        // with scale 2, shown as 10.0.
        n.digits = "1";
        ++n.scale;
      }
    }
  }
  TrimTrailingZeros(n);
  // An integer has no negative zero, so its sign goes with its last digit. A float keeps it:
  // -0.001 as F2 gives -0.00.
  if (n.digits.empty() && !n.floating) n.negative = false;
}

// Positions outside the stored digits read as '0', so the layouts need no bounds checks: 0.05 has
// scale -1 and its first decimal is index -1.
char DigitAt(const Number& n, int index) {
  return index >= 0 && std::size_t(index) < n.digits.size() ? n.digits[std::size_t(index)] : '0';
}

void AppendGrouped(std::string& out, const std::string& integerPart) {
  std::size_t size = integerPart.size();
  for (std::size_t i = 0; i < size; ++i) {
    out.push_back(integerPart[i]);
    std::size_t left = size - i - 1;
    if (left > 0 && left % 3 == 0) out.push_back(',');
  }
}

// "ddd.ddd" with `decimals` places, optionally grouped.
void AppendFixed(std::string& out, const Number& n, int decimals, bool group) {
  std::string integerPart;
  if (n.scale > 0) {
    for (int i = 0; i < n.scale; ++i) integerPart.push_back(DigitAt(n, i));
  } else {
    integerPart = "0";
  }
  if (group)
    AppendGrouped(out, integerPart);
  else
    out += integerPart;
  if (decimals > 0) {
    out.push_back('.');
    for (int k = 0; k < decimals; ++k) out.push_back(DigitAt(n, n.scale + k));
  }
}

void AppendExponent(std::string& out, int exponent, char expChar, int minDigits, bool plusSign) {
  out.push_back(expChar);
  if (exponent < 0) {
    out.push_back('-');
    exponent = -exponent;
  } else if (plusSign) {
    out.push_back('+');
  }
  std::string d = std::to_string(exponent);
  if (int(d.size()) < minDigits) out.append(std::size_t(minDigits) - d.size(), '0');
  out += d;
}

// "d.ddddE+ddd": `digitsShown` significant digits.
void AppendScientific(std::string& out, const Number& n, int digitsShown, char expChar) {
  out.push_back(DigitAt(n, 0));
  if (digitsShown > 1) {
    out.push_back('.');
    for (int i = 1; i < digitsShown; ++i) out.push_back(DigitAt(n, i));
  }
  // The scale puts the point before the first digit, the text after it, hence the minus 1. Zero
  // would show E-001 without the test.
  AppendExponent(out, n.digits.empty() ? 0 : n.scale - 1, expChar, 3, true);
}

// General form: plain unless the exponent is past `maxDigits` or below -4.
void AppendGeneral(std::string& out, const Number& n, int maxDigits, char expChar) {
  int digPos = n.scale;
  bool scientific = false;
  // The exponent is the scale minus 1, so -3 is the last plain scale: 0.0001 stays plain and
  // 0.00001 becomes 1E-05. With 17 digits allowed, 1E+16 is written out and 1E+17 is not.
  if (digPos > maxDigits || digPos < -3) {
    digPos = 1;
    scientific = true;
  }
  std::size_t cur = 0;
  if (digPos > 0) {
    do {
      out.push_back(cur < n.digits.size() ? n.digits[cur++] : '0');
    } while (--digPos > 0);
  } else {
    out.push_back('0');
  }
  if (cur < n.digits.size() || digPos < 0) {
    out.push_back('.');
    for (; digPos < 0; ++digPos) out.push_back('0');
    out.append(n.digits, cur, std::string::npos);
  }
  if (scientific) AppendExponent(out, n.scale - 1, expChar, 2, true);
}

// A specifier of one ASCII letter followed only by digits is a standard specifier.
struct StandardSpec {
  char letter = 0;     // 0: a custom pattern
  int precision = -1;  // -1: not given
  bool valid = true;   // false: a letter with too large a precision
};

StandardSpec ParseStandard(std::string_view specifier) {
  StandardSpec s;
  if (specifier.empty()) {
    s.letter = 'G';
    return s;
  }
  char c = specifier[0];
  bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  if (!letter) return s;
  std::size_t i = 1;
  long precision = 0;
  for (; i < specifier.size() && specifier[i] >= '0' && specifier[i] <= '9'; ++i) {
    precision = precision * 10 + (specifier[i] - '0');
    if (precision > kMaxPrecision) s.valid = false;
  }
  // A fresh spec also drops valid = false, so "F1000x" is a custom pattern rather than a bad
  // precision.
  if (i != specifier.size()) return StandardSpec{};  // letters mixed with other text: custom
  s.letter = c;
  s.precision = specifier.size() > 1 ? int(std::min<long>(precision, kMaxPrecision)) : -1;
  return s;
}

// --- custom patterns ---------------------------------------------------------------------

bool IsPerMille(std::string_view f, std::size_t i) {
  return i + 2 < f.size() && (unsigned char)f[i] == 0xE2 && (unsigned char)f[i + 1] == 0x80 &&
         (unsigned char)f[i + 2] == 0xB0;
}

// After a quote or a backslash `ch` read from f[src - 1]: moves src past the quoted text and its
// closing quote, or past the one escaped character.
void SkipLiteral(std::string_view f, char ch, std::size_t& src) {
  if (ch == '\\') {
    if (src < f.size()) ++src;
    return;
  }
  // Ends past the closing quote, or at the end of the pattern when the quote is never closed.
  while (src < f.size() && f[src++] != ch) {}
}

// Start of section `section` (0 positive, 1 negative, 2 zero); 0 when it is absent or empty.
std::size_t FindSection(std::string_view f, int section) {
  if (section == 0) return 0;
  std::size_t src = 0;
  while (src < f.size()) {
    char ch = f[src++];
    switch (ch) {
      case '\'':
      case '"':
      case '\\': SkipLiteral(f, ch, src); break;
      case ';':
        if (--section != 0) break;
        // In "0.0;;none" the negative section is empty, so a negative value falls back to the
        // first section, where FormatCustom adds the minus itself.
        if (src < f.size() && f[src] != ';') return src;
        return 0;
      default: break;
    }
  }
  return 0;
}

// Reads the section twice: the first pass counts placeholders and collects the point, commas,
// scaling and exponent, which decide the rounding; the second copies the pattern and feeds in the
// digits. Both must skip literals and exponent zeros alike, or digits land on wrong placeholders.
std::string FormatCustom(Number number, std::string_view f) {
  std::size_t section = FindSection(f, number.digits.empty() ? 2 : number.negative ? 1 : 0);
  int digitCount, decimalPos, firstDigit, lastDigit, thousandPos, thousandCount, scaleAdjust;
  bool scientific, thousandSeps;
  std::size_t src;
  // Runs a second time when rounding leaves nothing and another section applies; the number is
  // empty by then, so there is no third.
  for (;;) {
    digitCount = 0;
    decimalPos = -1;
    // Stands for "no '0' placeholder yet". Being larger than decimalPos, it turns into zero places
    // to fill after the scan.
    firstDigit = 0x7FFFFFFF;
    lastDigit = 0;
    scientific = false;
    thousandPos = -1;
    thousandCount = 0;
    thousandSeps = false;
    scaleAdjust = 0;
    src = section;
    while (src < f.size() && f[src] != ';') {
      if (IsPerMille(f, src)) {
        scaleAdjust += 3;
        src += 3;
        continue;
      }
      char ch = f[src++];
      switch (ch) {
        case '#': ++digitCount; break;
        case '0':
          if (firstDigit == 0x7FFFFFFF) firstDigit = digitCount;
          ++digitCount;
          lastDigit = digitCount;
          break;
        case '.':
          if (decimalPos < 0) decimalPos = digitCount;
          break;
        case ',':
          if (digitCount > 0 && decimalPos < 0) {
            if (thousandPos >= 0) {
              // Commas in a row add up. An earlier comma at another place must stand between
              // digits, so it switches grouping on.
              if (thousandPos == digitCount) {
                ++thousandCount;
                break;
              }
              thousandSeps = true;
            }
            thousandPos = digitCount;
            thousandCount = 1;
          }
          break;
        case '%': scaleAdjust += 2; break;
        case '\'':
        case '"':
        case '\\': SkipLiteral(f, ch, src); break;
        case 'E':
        case 'e':
          if ((src < f.size() && f[src] == '0') ||
              (src + 1 < f.size() && (f[src] == '+' || f[src] == '-') && f[src + 1] == '0')) {
            // The first step passes the sign or the first zero. The zeros set the width of the
            // exponent and must not count as digit placeholders.
            while (++src < f.size() && f[src] == '0') {}
            scientific = true;
          }
          break;
        default: break;
      }
    }
    if (decimalPos < 0) decimalPos = digitCount;
    if (thousandPos >= 0) {
      // "#,##0," groups by its first comma and divides by 1000 by its last: 1234567 gives 1,235.
      if (thousandPos == decimalPos)
        scaleAdjust -= thousandCount * 3;  // trailing commas divide by 1000 each
      else
        thousandSeps = true;
    }
    if (!number.digits.empty()) {
      number.scale += scaleAdjust;
      // Number of digits to keep: 12.345 on "0.00" has scale 2, three placeholders and one before
      // the point, so 4 digits stay and 12.35 results. In scientific form each placeholder takes
      // one significant digit whatever the scale.
      int pos = scientific ? digitCount : number.scale + digitCount - decimalPos;
      RoundHalfUp(number, pos);
      if (number.digits.empty()) {
        // A value that rounds to zero is laid out as zero: 0.001 on "0.0;-0.0;none" gives none.
        // Without a zero section, -0.001 on "0.0;(0.0)" returns to the first section and gives 0.0
        // unsigned.
        std::size_t zeroSection = FindSection(f, 2);
        if (zeroSection != section) {
          section = zeroSection;
          continue;
        }
      }
    } else {
      number.scale = 0;
    }
    break;
  }

  // From here both limits count from the point: firstDigit is how many integer places are filled
  // with zeros, lastDigit is minus the number of decimals that must show. "#00.0#" gives 2 and -1.
  firstDigit = firstDigit < decimalPos ? decimalPos - firstDigit : 0;
  lastDigit = lastDigit > decimalPos ? decimalPos - lastDigit : 0;
  int digPos, adjust;
  if (scientific) {
    digPos = decimalPos;
    adjust = 0;
  } else {
    // digPos is the place of the next digit: 1 for units, 0 for the first decimal. adjust is how
    // many integer digits exceed the placeholders; when negative, that many placeholders precede
    // the first stored digit. 1234 on "0.0" starts with 4 and 3.
    digPos = std::max(number.scale, decimalPos);
    adjust = number.scale - decimalPos;
  }

  // Digit positions (counted from the decimal point leftwards) after which a ',' goes.
  std::vector<int> separators;
  if (thousandSeps) {
    // Without an exponent this sum is the number's scale. Seven digits give separators at 3 and 6,
    // six digits just 3.
    int totalDigits = digPos + (adjust < 0 ? adjust : 0);
    int numDigits = std::max(firstDigit, totalDigits);
    for (int g = 3; numDigits > g; g += 3) separators.push_back(g);
  }
  int sepIndex = int(separators.size()) - 1;

  std::string out;
  // A negative section brings its own sign, so -5 on "0;(0)" gives (5) with no minus.
  if (number.negative && section == 0 && !number.digits.empty()) out.push_back('-');

  const std::string& dig = number.digits;
  std::size_t cur = 0;
  auto more = [&] { return cur < dig.size(); };
  auto emitDigit = [&](char c) {
    out.push_back(c);
    // Callers lower digPos after this runs, so it is still the place of the digit just written: in
    // 1234 the '1' is at place 4, one past separator 3.
    if (sepIndex >= 0 && digPos > 1 && digPos == separators[std::size_t(sepIndex)] + 1) {
      out.push_back(',');
      --sepIndex;
    }
  };
  bool decimalWritten = false;
  src = section;
  while (src < f.size() && f[src] != ';') {
    if (IsPerMille(f, src)) {
      out += "\xE2\x80\xB0";
      src += 3;
      continue;
    }
    char ch = f[src++];
    if (adjust > 0 && (ch == '#' || ch == '0' || ch == '.')) {
      // More integer digits than placeholders: they all go before the first placeholder.
      while (adjust > 0) {
        emitDigit(more() ? dig[cur++] : '0');
        --digPos;
        --adjust;
      }
    }
    switch (ch) {
      case '#':
      case '0': {
        char c = 0;
        // The placeholder lies left of the first stored digit: 7 on "000" writes two zeros here,
        // on "##0" nothing.
        if (adjust < 0) {
          ++adjust;
          // Past the point digPos is 0 or less while firstDigit is at least 0, so the zeros that
          // follow the point are written even for '#': 0.05 on "#.##" gives .05.
          c = digPos <= firstDigit ? '0' : 0;
        } else {
          // When digits run out, integer places are above lastDigit and still get '0', so 1200 on
          // "####" stays whole; optional decimals get nothing.
          c = more() ? dig[cur++] : digPos > lastDigit ? '0' : 0;
        }
        if (c != 0) emitDigit(c);
        --digPos;
        break;
      }
      case '.':
        if (digPos != 0 || decimalWritten) break;
        // The point needs a decimal to follow it, required or still stored: 5 on "0.##" gives 5
        // with no point.
        if (lastDigit < 0 || (decimalPos < digitCount && more())) {
          out.push_back('.');
          decimalWritten = true;
        }
        break;
      case '%': out.push_back('%'); break;
      case ',': break;
      case '\'':
      case '"':
        while (src < f.size() && f[src] != ch) out.push_back(f[src++]);
        if (src < f.size()) ++src;
        break;
      case '\\':
        if (src < f.size()) out.push_back(f[src++]);
        break;
      case 'E':
      case 'e': {
        bool plusSign = false;
        int zeros = 0;
        if (scientific) {
          if (src < f.size() && f[src] == '0') {
            ++zeros;
          } else if (src + 1 < f.size() && f[src] == '+' && f[src + 1] == '0') {
            plusSign = true;
          } else if (src + 1 < f.size() && f[src] == '-' && f[src + 1] == '0') {
          } else {
            out.push_back(ch);
            break;
          }
          while (++src < f.size() && f[src] == '0') ++zeros;
          zeros = std::min(zeros, 10);
          // The placeholders before the point all take digits, so they come off the exponent: 1234
          // on "0.0E+0" has scale 4 and one such place, giving 1.2E+3.
          int exponent = dig.empty() ? 0 : number.scale - decimalPos;
          AppendExponent(out, exponent, ch, zeros, plusSign);
          scientific = false;
        } else {
          out.push_back(ch);
          if (src < f.size()) {
            if (f[src] == '+' || f[src] == '-') out.push_back(f[src++]);
            while (src < f.size() && f[src] == '0') out.push_back(f[src++]);
          }
        }
        break;
      }
      default: out.push_back(ch); break;
    }
  }
  return out;
}

// --- numbers with a specifier -----------------------------------------------------------------

// Lays out `n` (already rounded for `s` when it came from a float) for a float-style specifier.
// Returns false for a letter that has no meaning here.
bool AppendStandard(std::string& out, Number n, const StandardSpec& s, int shortestDigits) {
  char upper = char(s.letter & ~0x20);
  switch (upper) {
    case 'F':
    case 'N': {
      int decimals = s.precision < 0 ? 2 : s.precision;
      RoundHalfUp(n, n.scale + decimals);
      if (n.negative) out.push_back('-');
      AppendFixed(out, n, decimals, upper == 'N');
      return true;
    }
    case 'P': {
      int decimals = s.precision < 0 ? 2 : s.precision;
      // Multiplies by 100 before the rounding, so that the decimals are those of the percentage:
      // 0.12345 as P1 gives 12.3%.
      if (!n.digits.empty()) n.scale += 2;
      RoundHalfUp(n, n.scale + decimals);
      if (n.negative) out.push_back('-');
      AppendFixed(out, n, decimals, true);
      out.push_back('%');
      return true;
    }
    case 'E': {
      int decimals = s.precision < 0 ? 6 : s.precision;
      RoundHalfUp(n, decimals + 1);
      if (n.negative) out.push_back('-');
      AppendScientific(out, n, decimals + 1, s.letter == 'e' ? 'e' : 'E');
      return true;
    }
    case 'G':
    case 'R': {
      int maxDigits = s.precision;
      if (upper == 'R' || maxDigits <= 0) {
        // At least as many as the stored digits, so the rounding below removes nothing; a given
        // precision limits the digits instead.
        maxDigits = std::max(int(n.digits.size()), shortestDigits);
      }
      RoundHalfUp(n, maxDigits);
      if (n.negative) out.push_back('-');
      AppendGeneral(out, n, maxDigits, s.letter == 'g' || s.letter == 'r' ? 'e' : 'E');
      return true;
    }
    default: return false;
  }
}

bool AppendFloating(std::string& out, double v, bool isFloat, std::string_view specifier) {
  StandardSpec s = ParseStandard(specifier);
  if (!s.valid) return false;
  char upper = char(s.letter & ~0x20);
  if (s.letter != 0 && upper != 'F' && upper != 'N' && upper != 'P' && upper != 'E' && upper != 'G' && upper != 'R')
    return false;
  if (std::isnan(v)) {
    out += "NaN";
    return true;
  }
  if (std::isinf(v)) {
    out += v < 0 ? "-Infinity" : "Infinity";
    return true;
  }
  if (s.letter == 0) {
    out += FormatCustom(FormattingDigits(v, isFloat), specifier);
    return true;
  }
  int shortestDigits = isFloat ? kFloatRoundTripDigits : kDoubleRoundTripDigits;
  Number n;
  // G with a precision rounds the exact binary value once, ties to even, while the fixed layouts
  // round halves away from zero: 2.5 gives 2 as G1 and 3 as F0.
  if (upper == 'G' || upper == 'R')
    n = (upper == 'R' || s.precision <= 0) ? Shortest(v, isFloat) : ExactSignificant(v, s.precision);
  else  // F, N, P, E lay out the same digits a custom pattern gets and round them half away from zero
    n = FormattingDigits(v, isFloat);
  return AppendStandard(out, std::move(n), s, shortestDigits);
}

bool AppendInteger(std::string& out, std::uint64_t magnitude, bool negative, int bits, std::string_view specifier) {
  StandardSpec s = ParseStandard(specifier);
  if (!s.valid) return false;
  Number n = FromInteger(magnitude, negative);
  if (s.letter == 0) {
    out += FormatCustom(std::move(n), specifier);
    return true;
  }
  char upper = char(s.letter & ~0x20);
  if (upper == 'D') {
    std::string d = std::to_string(magnitude);
    if (negative) out.push_back('-');
    // The precision is a least digit count and leaves the sign out: -5 as D3 gives -005.
    if (s.precision > int(d.size())) out.append(std::size_t(s.precision) - d.size(), '0');
    out += d;
    return true;
  }
  if (upper == 'X') {
    std::uint64_t bitsValue = negative ? (~magnitude + 1) : magnitude;  // two's complement
    // Keeps the width of the argument's type: -1 of 8 bits gives FF. A shift by 64 is undefined,
    // so full-width values skip the mask.
    if (bits < 64) bitsValue &= (std::uint64_t(1) << bits) - 1;
    char buf[20];
    auto r = std::to_chars(buf, buf + sizeof buf, bitsValue, 16);
    std::string d(buf, r.ptr);
    if (s.letter == 'X')
      std::transform(d.begin(), d.end(), d.begin(), [](char c) { return c >= 'a' && c <= 'f' ? char(c - 32) : c; });
    if (s.precision > int(d.size())) out.append(std::size_t(s.precision) - d.size(), '0');
    out += d;
    return true;
  }
  if (upper == 'R') return false;
  if (upper == 'G' && s.precision <= 0) {  // every digit, never scientific
    if (negative) out.push_back('-');
    out += std::to_string(magnitude);
    return true;
  }
  // 12345 as G2 gives 1.2E+04. The 0 is not read, because R and G without a precision have
  // returned above.
  return AppendStandard(out, std::move(n), s, 0);
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(char(c));
  } else if (c < 0x800) {
    out.push_back(char(0xC0 | (c >> 6)));
    out.push_back(char(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(char(0xE0 | (c >> 12)));
    out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(char(0x80 | (c & 0x3F)));
  } else if (c < 0x110000) {
    out.push_back(char(0xF0 | (c >> 18)));
    out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(char(0x80 | (c & 0x3F)));
  } else {
    out += "\xEF\xBF\xBD";  // replacement character
  }
}

std::size_t CodePoints(std::string_view s) {
  // Continuation bytes have the form 10xxxxxx and are left out, so alignment counts code points
  // rather than bytes.
  return std::size_t(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

void WarnSpec(std::string_view kind, std::string_view specifier) {
  std::string key = std::string(kind) + ":" + std::string(specifier);
  Debug::LogWarningOnce(
      &kFormatWarnings, key,
      "[Format] Unusable " + std::string(kind) + " format \"" + std::string(specifier) + "\"; writing the plain value");
}

// A float or double by its specifier; an unusable specifier is warned about and the plain value written.
std::string FloatingText(double value, bool isFloat, std::string_view specifier) {
  std::string out;
  if (!AppendFloating(out, value, isFloat, specifier)) {
    WarnSpec(isFloat ? "float" : "double", specifier);
    out.clear();
    AppendFloating(out, value, isFloat, {});
  }
  return out;
}

}  // namespace

// --- public --------------------------------------------------------------------------------

std::string ToString(float value) {
  std::string out;
  AppendFloating(out, value, true, {});
  return out;
}

std::string ToString(double value) {
  std::string out;
  AppendFloating(out, value, false, {});
  return out;
}

std::string ToString(float value, std::string_view specifier) { return FloatingText(value, true, specifier); }

std::string ToString(double value, std::string_view specifier) { return FloatingText(value, false, specifier); }

std::string ToString(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "Info";
    case LogLevel::Warning: return "Warning";
    case LogLevel::Error: return "Error";
  }
  return std::to_string(int(level));
}

namespace format_detail {

std::string FormatSigned(std::int64_t value, int bits, std::string_view specifier) {
  // Negated as unsigned, because the lowest 64-bit value has no positive counterpart in
  // std::int64_t.
  std::uint64_t magnitude = value < 0 ? ~std::uint64_t(value) + 1 : std::uint64_t(value);
  std::string out;
  if (!AppendInteger(out, magnitude, value < 0, bits, specifier)) {
    WarnSpec("integer", specifier);
    out = std::to_string(value);
  }
  return out;
}

std::string FormatUnsigned(std::uint64_t value, int bits, std::string_view specifier) {
  std::string out;
  if (!AppendInteger(out, value, false, bits, specifier)) {
    WarnSpec("integer", specifier);
    out = std::to_string(value);
  }
  return out;
}

}  // namespace format_detail

// Returns false when a number cannot use the specifier, which Format reports. Bool, Char and Text
// ignore it, so {0:X} on a string is no fault.
bool FormatArg::AppendTo(std::string& out, std::string_view specifier) const {
  switch (kind_) {
    case Kind::Bool: out += v_.b ? "True" : "False"; return true;
    case Kind::Char: AppendUtf8(out, v_.c); return true;
    case Kind::Text: out.append(v_.s.data, v_.s.size); return true;
    case Kind::Custom: out += v_.custom.fn(v_.custom.object, specifier); return true;
    case Kind::Signed: {
      std::int64_t value = v_.i;
      std::uint64_t magnitude = value < 0 ? ~std::uint64_t(value) + 1 : std::uint64_t(value);
      return AppendInteger(out, magnitude, value < 0, bits_, specifier);
    }
    case Kind::Unsigned: return AppendInteger(out, v_.u, false, bits_, specifier);
    case Kind::Float: return AppendFloating(out, v_.f, true, specifier);
    case Kind::Double: return AppendFloating(out, v_.d, false, specifier);
  }
  return false;
}

std::string Format(std::string_view format, std::span<const FormatArg> args) {
  std::string out;
  out.reserve(format.size() + 16 * args.size());
  std::string problem;  // the first fault found, reported once per format string
  auto fault = [&](std::string text) {
    if (problem.empty()) problem = std::move(text);
  };

  std::size_t i = 0;
  const std::size_t n = format.size();
  while (i < n) {
    char c = format[i];
    if (c == '}') {
      if (i + 1 < n && format[i + 1] == '}') {
        out.push_back('}');
        i += 2;
      } else {
        fault("unmatched '}' at " + std::to_string(i));
        out.push_back('}');
        ++i;
      }
      continue;
    }
    if (c != '{') {
      out.push_back(c);
      ++i;
      continue;
    }
    if (i + 1 < n && format[i + 1] == '{') {
      out.push_back('{');
      i += 2;
      continue;
    }

    // A format item: {index[,alignment][:specifier]}
    const std::size_t start = i;
    std::size_t close = format.find('}', start + 1);
    if (close == std::string_view::npos) {
      fault("unclosed '{' at " + std::to_string(start));
      out.append(format.substr(start));
      break;
    }
    std::string_view item = format.substr(start + 1, close - start - 1);
    // Copies the whole item with its braces and moves i past it, so the caller has to continue the
    // loop at once.
    auto leaveAsWritten = [&](std::string why) {
      fault(std::move(why));
      out.append(format.substr(start, close - start + 1));
      i = close + 1;
    };

    std::size_t p = 0;
    auto skipBlanks = [&] {
      while (p < item.size() && item[p] == ' ') ++p;
    };
    long index = 0;
    std::size_t digitsStart = p;
    // The limit stops overflow; digits left over then fail the check for unread text below.
    while (p < item.size() && item[p] >= '0' && item[p] <= '9' && index < 1000000)
      index = index * 10 + (item[p++] - '0');
    // A '{' inside means an earlier item was not closed: "{0 {1}" is kept whole.
    if (p == digitsStart || item.find('{') != std::string_view::npos) {
      leaveAsWritten("malformed item at " + std::to_string(start));
      continue;
    }
    skipBlanks();
    long alignment = 0;
    bool leftAlign = false;
    if (p < item.size() && item[p] == ',') {
      ++p;
      skipBlanks();
      if (p < item.size() && item[p] == '-') {
        leftAlign = true;
        ++p;
      }
      std::size_t alignStart = p;
      while (p < item.size() && item[p] >= '0' && item[p] <= '9' && alignment <= kMaxAlignment)
        alignment = alignment * 10 + (item[p++] - '0');
      if (p == alignStart || alignment > kMaxAlignment) {
        leaveAsWritten("bad alignment at " + std::to_string(start));
        continue;
      }
      skipBlanks();
    }
    std::string_view specifier;
    if (p < item.size() && item[p] == ':') {
      // Everything after the colon belongs to the specifier, blanks and commas too, so {0:#,##0}
      // has no alignment.
      specifier = item.substr(p + 1);
      p = item.size();
    }
    if (p != item.size()) {
      leaveAsWritten("malformed item at " + std::to_string(start));
      continue;
    }
    if (std::size_t(index) >= args.size()) {
      leaveAsWritten("index " + std::to_string(index) + " out of range (" + std::to_string(args.size()) +
                     " arguments)");
      continue;
    }
    std::string text;
    if (!args[std::size_t(index)].AppendTo(text, specifier)) {
      leaveAsWritten("specifier \"" + std::string(specifier) + "\" does not apply to argument " +
                     std::to_string(index));
      continue;
    }
    std::size_t width = CodePoints(text);
    // The comparison guards the unsigned subtraction. Text wider than the alignment is written
    // whole; "42" at alignment 5 gets 3 blanks.
    std::size_t pad = std::size_t(alignment) > width ? std::size_t(alignment) - width : 0;
    if (!leftAlign) out.append(pad, ' ');
    out += text;
    if (leftAlign) out.append(pad, ' ');
    i = close + 1;
  }

  if (!problem.empty()) {
    Debug::LogWarningOnce(&kFormatWarnings, format,
                          "[Format] Bad format string (" + problem + "): \"" + std::string(format) + "\"");
  }
  return out;
}

}  // namespace vel
