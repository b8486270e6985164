/*
 * Splits a UTC moment and an offset into calendar fields, writes them as text, and converts
 * moments to and from 100-nanosecond ticks and a 64-bit binary form. Text goes through
 * FormatPattern, after a one-letter standard form has been exchanged for its full pattern. The
 * binary functions build on the tick functions and share the constants below. Fractions of a
 * second are read from the utc member, since the calendar fields stop at milliseconds.
 */
#include "platform/device/date_time.h"

#include <algorithm>
#include <array>

namespace vel {
namespace {

using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>;

// 24 * 60 * 60 seconds of 10,000,000 ticks each.
constexpr std::int64_t kTicksPerDay = 864000000000;
constexpr std::int64_t kEpochTicks = 719162 * kTicksPerDay;  // 0001-01-01 to 1970-01-01
constexpr std::int64_t kMaxTicks = 3155378975999999999;      // 9999-12-31 23:59:59.9999999
constexpr std::uint64_t kLocalBit = 0x8000000000000000ull;
constexpr std::uint64_t kUtcBit = 0x4000000000000000ull;
// This is 2^62, one above the largest value the tick bits hold; negative tick counts are wrapped
// by adding it.
constexpr std::int64_t kTicksCeiling = 0x4000000000000000ll;
constexpr std::uint64_t kTicksMask = 0x3FFFFFFFFFFFFFFFull;

// Indexed by DayOfWeek, so the order must match that enum, Sunday first.
constexpr std::array<const char*, 7> kDayNames{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                               "Thursday", "Friday", "Saturday"};
constexpr std::array<const char*, 12> kMonthNames{"January",   "February", "March",    "April",
                                                  "May",       "June",     "July",     "August",
                                                  "September", "October",  "November", "December"};

// The width is a minimum and does not count the sign: 7 at width 2 gives "07", -5 gives "-05", and
// 2024 stays "2024".
void AppendPadded(std::string& out, long value, int width) {
  std::string d = std::to_string(value < 0 ? -value : value);
  if (value < 0) out.push_back('-');
  if (int(d.size()) < width) out.append(std::size_t(width) - d.size(), '0');
  out += d;
}

// Sub-second part of the moment in 100-ns units (0..9999999).
long FractionTicks(const LocalDateTime& t) {
  auto since = std::chrono::duration_cast<Ticks>(t.utc.time_since_epoch());
  long fraction = long(since.count() % 10000000);
  // Before 1970 the remainder is negative; -1 tick becomes 9999999, the last tick of the second
  // before.
  if (fraction < 0) fraction += 10000000;
  if (fraction == 0 && t.millisecond != 0) fraction = long(t.millisecond) * 10000;  // built by hand
  return fraction;
}

// An offset of -90 minutes gives "-1" for z, "-01" for zz and "-01:30" for zzz. The sign is
// written first and removed, so that hours and minutes both come out positive.
void AppendOffset(std::string& out, std::chrono::minutes offset, int tokenLength) {
  long total = long(offset.count());
  out.push_back(total < 0 ? '-' : '+');
  if (total < 0) total = -total;
  long hours = total / 60, minutes = total % 60;
  if (tokenLength == 1) {
    AppendPadded(out, hours, 1);
  } else {
    AppendPadded(out, hours, 2);
    if (tokenLength >= 3) {
      out.push_back(':');
      AppendPadded(out, minutes, 2);
    }
  }
}

// Reads the pattern as runs of one repeated character, the run's length choosing the form. Quotes,
// backslash and '%' are not runs: they move i themselves and skip the step at the end of the loop.
void FormatPattern(std::string& out, const LocalDateTime& t, std::string_view f) {
  std::size_t i = 0;
  while (i < f.size()) {
    char ch = f[i];
    std::size_t run = 1;
    while (i + run < f.size() && f[i + run] == ch) ++run;
    int n = int(run);
    switch (ch) {
      case 'd':
        if (n <= 2)
          AppendPadded(out, t.day, n);
        else
          out += std::string(kDayNames[std::size_t(t.dayOfWeek)]).substr(0, n == 3 ? 3 : std::string::npos);
        break;
      case 'M':
        // The remainder in the name lookup keeps the index inside the table even for a month set
        // by hand outside 1-12.
        if (n <= 2)
          AppendPadded(out, t.month, n);
        else
          out += std::string(kMonthNames[std::size_t(t.month - 1) % 12]).substr(0, n == 3 ? 3 : std::string::npos);
        break;
      case 'y':
        // The year 2005 gives "5" for y, "05" for yy and "2005" for yyy or longer.
        if (n <= 2)
          AppendPadded(out, t.year % 100, n);
        else
          AppendPadded(out, t.year, n);
        break;
      case 'H': AppendPadded(out, t.hour, std::min(n, 2)); break;
      // Hours 0 and 12 both show as 12, and 13 shows as 1.
      case 'h': AppendPadded(out, t.hour % 12 == 0 ? 12 : t.hour % 12, std::min(n, 2)); break;
      case 'm': AppendPadded(out, t.minute, std::min(n, 2)); break;
      case 's': AppendPadded(out, t.second, std::min(n, 2)); break;
      case 'f':
      case 'F': {
        int digits = std::min(n, 7);
        long fraction = FractionTicks(t);
        // Digits are cut, not rounded: 1234567 ticks under fff give "123".
        for (int k = digits; k < 7; ++k) fraction /= 10;
        std::string text;
        AppendPadded(text, fraction, digits);
        if (ch == 'F') {
          while (!text.empty() && text.back() == '0') text.pop_back();
          // F drops trailing zeros, and when no digit is left also the dot before them: "ss.FFF"
          // at exactly 7 seconds gives "07".
          if (text.empty() && !out.empty() && out.back() == '.') out.pop_back();
        }
        out += text;
        break;
      }
      case 't': out += t.hour < 12 ? (n == 1 ? "A" : "AM") : (n == 1 ? "P" : "PM"); break;
      case 'z': AppendOffset(out, t.utcOffset, n); break;
      case 'K':
        // Each K stands for a whole offset, the same text as zzz.
        for (int k = 0; k < n; ++k) AppendOffset(out, t.utcOffset, 3);
        break;
      case 'g': out += "A.D."; break;
      case '\'':
      case '"': {
        std::size_t j = i + 1;
        while (j < f.size() && f[j] != ch) {
          // Inside quotes a backslash takes the next character as it is, so a quote can be written
          // there. Without a closing quote the text runs to the end of the pattern.
          if (f[j] == '\\' && j + 1 < f.size()) ++j;
          out.push_back(f[j++]);
        }
        i = j < f.size() ? j + 1 : j;
        continue;
      }
      case '\\':
        if (i + 1 < f.size()) out.push_back(f[i + 1]);
        i += 2;
        continue;
      case '%':
        i += 1;  // "%d": the next letter on its own
        continue;
      default: out.append(run, ch); break;
    }
    i += run;
  }
}

// An empty result means the letter has no standard form; ToString then reads it as a pattern, so
// "H" gives the bare hour.
std::string_view StandardPattern(char c) {
  switch (c) {
    case 'd': return "MM/dd/yyyy";
    case 'D': return "dddd, dd MMMM yyyy";
    case 'f': return "dddd, dd MMMM yyyy HH:mm";
    case 'F': return "dddd, dd MMMM yyyy HH:mm:ss";
    case 'g': return "MM/dd/yyyy HH:mm";
    case 'G': return "MM/dd/yyyy HH:mm:ss";
    case 'm':
    case 'M': return "MMMM dd";
    case 'o':
    case 'O': return "yyyy'-'MM'-'dd'T'HH':'mm':'ss'.'fffffffK";
    case 's': return "yyyy'-'MM'-'dd'T'HH':'mm':'ss";
    case 't': return "HH:mm";
    case 'T': return "HH:mm:ss";
    case 'y':
    case 'Y': return "yyyy MMMM";
    default: return {};
  }
}

}  // namespace

std::string ToString(DayOfWeek day) { return kDayNames[std::size_t(day) % 7]; }

LocalDateTime LocalDateTime::FromUtc(std::chrono::system_clock::time_point utc, std::chrono::minutes offset) {
  using namespace std::chrono;
  LocalDateTime t;
  t.utc = utc;
  t.utcOffset = offset;
  auto local = time_point_cast<milliseconds>(utc) + offset;
  // Rounds down rather than towards zero, so that times before 1970 fall on their own day: one
  // hour before the epoch is 23:00 on 1969-12-31, not a negative time on 1970-01-01.
  auto day = floor<days>(local);
  year_month_day ymd{day};
  auto timeOfDay = local - day;
  t.year = int(ymd.year());
  t.month = int(unsigned(ymd.month()));
  t.day = int(unsigned(ymd.day()));
  t.hour = int(duration_cast<hours>(timeOfDay).count());
  t.minute = int(duration_cast<minutes>(timeOfDay).count() % 60);
  t.second = int(duration_cast<seconds>(timeOfDay).count() % 60);
  t.millisecond = int(timeOfDay.count() % 1000);
  t.dayOfWeek = DayOfWeek(weekday{day}.c_encoding());
  return t;
}

std::string ToString(const LocalDateTime& time, std::string_view specifier) {
  std::string out;
  if (specifier.empty()) specifier = "G";
  if (specifier.size() == 1) {
    // These forms end in a literal Z or GMT, so the fields are rebuilt from the UTC moment and the
    // local offset plays no part.
    if (specifier[0] == 'u' || specifier[0] == 'r' || specifier[0] == 'R') {
      LocalDateTime inUtc = LocalDateTime::FromUtc(time.utc, std::chrono::minutes(0));
      if (inUtc.millisecond == 0) inUtc.millisecond = time.millisecond;
      FormatPattern(out, inUtc,
                    specifier[0] == 'u' ? "yyyy'-'MM'-'dd HH':'mm':'ss'Z'" : "ddd, dd MMM yyyy HH':'mm':'ss 'GMT'");
      return out;
    }
    std::string_view standard = StandardPattern(specifier[0]);
    if (!standard.empty()) {
      FormatPattern(out, time, standard);
      return out;
    }
  }
  FormatPattern(out, time, specifier);
  return out;
}

std::string ToString(const LocalDateTime& time) { return ToString(time, "G"); }

std::int64_t TicksFromTimePoint(std::chrono::system_clock::time_point utc) {
  // The epoch itself gives 621355968000000000. Rounding down keeps a moment just before a tick
  // boundary in the earlier tick, before 1970 too.
  return kEpochTicks + std::chrono::floor<Ticks>(utc.time_since_epoch()).count();
}

std::optional<std::chrono::system_clock::time_point> TimePointFromTicks(std::int64_t ticks) {
  using namespace std::chrono;
  using Clock = system_clock;
  std::int64_t sinceEpoch = ticks - kEpochTicks;
  // What the clock's duration can hold, in ticks.
  auto limit = duration_cast<Ticks>(Clock::duration::max()).count();
  // Checked before the conversion, which would overflow. A 64-bit clock counting nanoseconds
  // reaches only about 292 years to either side of 1970.
  if (sinceEpoch > limit || sinceEpoch < -limit) return std::nullopt;
  return Clock::time_point(duration_cast<Clock::duration>(Ticks(sinceEpoch)));
}

std::int64_t ToLocalDateBinary(std::chrono::system_clock::time_point utc) {
  std::int64_t stored = TicksFromTimePoint(utc);
  // A moment before year 1 has negative ticks, whose sign would spill into the kind bits; -1 is
  // stored as 2^62 - 1.
  if (stored < 0) stored += kTicksCeiling;
  return std::int64_t(std::uint64_t(stored) | kLocalBit);
}

std::optional<std::chrono::system_clock::time_point> FromDateBinary(std::int64_t binary) {
  std::uint64_t bits = std::uint64_t(binary);
  std::int64_t ticks = std::int64_t(bits & kTicksMask);
  if (bits & kLocalBit) {
    // In the local form, a value less than a day below 2^62 is a wrapped negative: 2^62 - 1 turns
    // back into -1, which the range check below refuses.
    if (ticks > kTicksCeiling - kTicksPerDay) ticks -= kTicksCeiling;
  } else {
    (void)kUtcBit;  // UTC and unspecified forms both carry plain ticks
  }
  if (ticks < 0 || ticks > kMaxTicks) return std::nullopt;
  return TimePointFromTicks(ticks);
}

}  // namespace vel
