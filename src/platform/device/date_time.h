#pragma once
// A calendar date and time of day as shown on the device, and its text forms.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vel {

enum class DayOfWeek { Sunday, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };

std::string ToString(DayOfWeek day);  // "Monday"

struct LocalDateTime {
  int year = 1970;
  int month = 1;  // 1-12
  int day = 1;    // 1-31
  int hour = 0;   // 0-23
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  DayOfWeek dayOfWeek = DayOfWeek::Thursday;
  std::chrono::minutes utcOffset{0};            // local time minus UTC
  std::chrono::system_clock::time_point utc{};  // the same moment in UTC

  // The wall-clock reading at `utc` in a zone `offset` ahead of UTC.
  static LocalDateTime FromUtc(std::chrono::system_clock::time_point utc, std::chrono::minutes offset);
};

// Date and time text, culture-free (English month and day names, '/' and ':' separators).
// One-letter standard forms: d "MM/dd/yyyy", D "dddd, dd MMMM yyyy", f, F, g, G (the default,
// "MM/dd/yyyy HH:mm:ss"), m/M "MMMM dd", o/O round trip "yyyy-MM-ddTHH:mm:ss.fffffff+hh:mm",
// s "yyyy-MM-ddTHH:mm:ss", t "HH:mm", T "HH:mm:ss", u "yyyy-MM-dd HH:mm:ssZ" (in UTC),
// y/Y "yyyy MMMM". Anything else is a pattern of d dd ddd dddd, M MM MMM MMMM, y yy yyy yyyy,
// h hh (12-hour), H HH, m mm, s ss, f..fffffff, F..FFFFFFF, t tt (A / AM), z zz zzz (offset),
// 'quoted' "quoted" \c %c and literal characters.
std::string ToString(const LocalDateTime& time, std::string_view specifier);
std::string ToString(const LocalDateTime& time);

// Moments as 100-nanosecond ticks since 0001-01-01 00:00 UTC.
std::int64_t TicksFromTimePoint(std::chrono::system_clock::time_point utc);
// nullopt when the ticks fall outside what the system clock can hold.
std::optional<std::chrono::system_clock::time_point> TimePointFromTicks(std::int64_t ticks);

// The "local date" binary form: bits 0-61 the UTC ticks, bit 62 clear, bit 63 set (so the
// value is negative). Reading accepts that form, the UTC form (bit 62 set) and plain ticks
// (no kind bits, taken as UTC); nullopt for a value that holds no representable moment.
std::int64_t ToLocalDateBinary(std::chrono::system_clock::time_point utc);
std::optional<std::chrono::system_clock::time_point> FromDateBinary(std::int64_t binary);

}  // namespace vel
