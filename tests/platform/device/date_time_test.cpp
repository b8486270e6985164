/*
 * Checks how a UTC instant and an offset become local calendar fields and text, and how instants
 * turn into 100-nanosecond tick counts and a tagged 64-bit form and back. The text cases share
 * three fixed moments and run as a table of results against expected strings. The tick cases use
 * known constants and round trips, including values that have no matching time point and must come
 * back empty.
 */
#include "platform/device/date_time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/log/format.h"

namespace vel {
namespace {

using namespace std::chrono;

sys_seconds At(int y, unsigned mo, unsigned d, int h, int mi, int s) {
  return sys_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{s};
}

TEST(DateTimeTest, PatternsAndStandardForms) {
  // 2024-02-29 23:30:15.250 UTC seen one hour east: Friday 1 March, 00:30.
  const LocalDateTime t = LocalDateTime::FromUtc(At(2024, 2, 29, 23, 30, 15) + milliseconds(250), minutes(60));
  // 330 minutes behind UTC turns 13:05:09 into 07:35:09 on the same day.
  const LocalDateTime pm = LocalDateTime::FromUtc(At(2024, 7, 4, 13, 5, 9), minutes(-330));
  // Has no milliseconds, which the case of the empty optional fraction depends on.
  const LocalDateTime whole = LocalDateTime::FromUtc(At(2024, 7, 4, 13, 5, 9), minutes(0));
  struct Row {
    std::string got;
    const char* expected;
    const char* what;
  };
  // A pattern of one letter names a standard form, so "d" gives the full short date, while "%d"
  // gives just the day number. The "u" form goes back to UTC and so shows 29 February again, and
  // "o" writes seven fraction digits, one per tick: 250 ms is 2500000.
  const std::vector<Row> rows = {
      {Format("[{0:HH:mm}] ", t), "[00:30] ", "chat timestamp"},
      {Format("{0} ({1:dd/MM/yyyy})", "Misiones", t), "Misiones (01/03/2024)", "daily title"},
      {ToString(t, "yyyy-MM-dd"), "2024-03-01", "date key"},
      {ToString(t, "d/M/yy"), "1/3/24", "short numbers"},
      {ToString(t, "h:mm tt"), "12:30 AM", "12-hour clock after midnight"},
      {ToString(pm, "h:mm tt"), "7:35 AM", "offset behind UTC"},
      {ToString(whole, "hh:mm t"), "01:05 P", "12-hour clock in the afternoon"},
      {ToString(t, "dddd, MMMM d"), "Friday, March 1", "names"},
      {ToString(t, "ddd MMM"), "Fri Mar", "short names"},
      {ToString(t, "HH:mm:ss.fff"), "00:30:15.250", "milliseconds"},
      {ToString(t, "ss.FFF"), "15.25", "optional fraction drops trailing zeros"},
      {ToString(whole, "ss.FFF"), "09", "empty optional fraction drops its point"},
      {ToString(t, "zzz|zz|z"), "+01:00|+01|+1", "offsets"},
      {ToString(pm, "zzz"), "-05:30", "negative offset"},
      {ToString(t, "'Día' d \\d"), "Día 1 d", "quoted and escaped literals"},
      {ToString(t, "%d"), "1", "single-letter pattern"},
      {ToString(t, "d"), "03/01/2024", "standard short date"},
      {ToString(t, "D"), "Friday, 01 March 2024", "standard long date"},
      {ToString(t, "t"), "00:30", "standard short time"},
      {ToString(t, "T"), "00:30:15", "standard long time"},
      {ToString(t, "G"), "03/01/2024 00:30:15", "standard general"},
      {ToString(t), "03/01/2024 00:30:15", "default is general"},
      {Format("{0}", t), "03/01/2024 00:30:15", "through Format"},
      {ToString(t, "s"), "2024-03-01T00:30:15", "sortable"},
      {ToString(t, "u"), "2024-02-29 23:30:15Z", "universal is in UTC"},
      {ToString(t, "o"), "2024-03-01T00:30:15.2500000+01:00", "round trip"},
      {ToString(t, "yyyy MMMM"), "2024 March", "year month"},
  };
  for (const Row& r : rows) EXPECT_EQ(r.got, r.expected) << r.what;
}

TEST(DateTimeTest, TicksCountFromYearOne) {
  // The Unix epoch lies 719162 days after 1 January of year 1, at 864000000000 ticks a day.
  EXPECT_EQ(TicksFromTimePoint(system_clock::time_point{}), 621355968000000000);
  EXPECT_EQ(TicksFromTimePoint(At(2024, 1, 1, 0, 0, 0)), 638396640000000000);
  // 1234567 ns is 12345 whole ticks; the remaining 67 ns are dropped.
  EXPECT_EQ(TicksFromTimePoint(At(2024, 1, 1, 0, 0, 0) + nanoseconds(1234567)), 638396640000012345);
  EXPECT_EQ(TimePointFromTicks(638396640000000000), system_clock::time_point(At(2024, 1, 1, 0, 0, 0)));
  EXPECT_EQ(TimePointFromTicks(0), std::nullopt);  // year 1 is beyond the system clock
}

TEST(DateTimeTest, LocalDateBinaryForm) {
  const auto moment = system_clock::time_point(At(2024, 1, 1, 0, 0, 0));
  const std::int64_t ticks = 638396640000000000;
  const std::int64_t binary = ToLocalDateBinary(moment);
  EXPECT_LT(binary, 0);                                          // bit 63 set
  EXPECT_EQ(std::uint64_t(binary) & 0x4000000000000000ull, 0u);  // bit 62 clear
  // The tick count fills the low 62 bits, so masking off the top two gives it back.
  EXPECT_EQ(std::int64_t(std::uint64_t(binary) & 0x3FFFFFFFFFFFFFFFull), ticks);
  // With bit 63 set the signed value is the ticks minus 2^63: 638396640000000000 -
  // 9223372036854775808.
  EXPECT_EQ(std::to_string(binary), "-8584975396854775808");

  EXPECT_EQ(FromDateBinary(binary), moment);
  EXPECT_EQ(FromDateBinary(std::int64_t(std::uint64_t(ticks) | 0x4000000000000000ull)), moment);  // UTC form
  EXPECT_EQ(FromDateBinary(ticks), moment);                                                       // plain ticks
  // The fraction is 123456700 ns, exactly 1234567 ticks, so the round trip loses nothing.
  const auto precise = system_clock::time_point(At(2031, 5, 6, 7, 8, 9)) + microseconds(123456) + nanoseconds(700);
  EXPECT_EQ(FromDateBinary(ToLocalDateBinary(precise)), precise);
  // The 62 set bits make 4611686018427387903, above the last tick of year 9999,
  // 3155378975999999999.
  EXPECT_EQ(FromDateBinary(0x3FFFFFFFFFFFFFFF), std::nullopt);  // past year 9999
}

}  // namespace
}  // namespace vel
