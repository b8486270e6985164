#pragma once
// The game's log: information, warning and error lines.
//
//   Debug::Log("[REGION] Región: {0}", name);        // formats when arguments are given
//   Debug::LogWarning("text with {braces}");          // no arguments: written as it is
//
// Every line goes to the sink (by default: information to stdout as "text", warnings and
// errors to stderr as "[warning] text" / "[error] text", one flushed line each) and to every
// live LogCapture.
//
// Process-wide state. The log is the one place in the runtime that keeps state for the whole
// process: the sink, the echo switch, the stack of live captures and the "once" registry
// (which (owner, key) pairs have already reported). All of it lives in log.cpp. The game is
// single-threaded; none of it is locked.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/log/format.h"

namespace vel {

enum class LogLevel { Info, Warning, Error };

std::string ToString(LogLevel level);  // "Info", "Warning", "Error"

struct LogLine {
  LogLevel level = LogLevel::Info;
  std::string text;
};

using LogSink = std::function<void(const LogLine&)>;

// Replaces where lines are echoed to; an empty sink restores the default console sink.
void SetLogSink(LogSink sink);
// Turns echoing to the sink on or off (captures still record). On by default.
void SetLogEcho(bool echo);
bool logEcho();

// Records every line written while it is alive. Captures nest: each live capture records
// every line. A capture made with echo off silences the sink for as long as it lives.
// Not copyable or movable (it registers itself by address).
class LogCapture {
public:
  explicit LogCapture(bool echo = true);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& lines() const { return lines_; }
  // A recorded line whose text is exactly `text` (any level / the given level).
  bool Contains(std::string_view text) const;
  bool Contains(LogLevel level, std::string_view text) const;
  // A recorded line whose text contains `fragment`.
  bool ContainsSubstring(std::string_view fragment) const;
  bool ContainsSubstring(LogLevel level, std::string_view fragment) const;
  std::size_t Count(LogLevel level) const;
  void Clear() { lines_.clear(); }

private:
  friend void WriteLogLine(LogLevel, std::string_view);
  std::vector<LogLine> lines_;
  bool echo_;
};

// Writes one line at `level`, unformatted.
void WriteLogLine(LogLevel level, std::string_view text);

namespace Debug {

void Log(std::string_view message);
void LogWarning(std::string_view message);
void LogError(std::string_view message);

template <class A0, class... A>
void Log(std::string_view format, const A0& arg0, const A&... args) {
  Log(std::string_view(Format(format, arg0, args...)));
}
template <class A0, class... A>
void LogWarning(std::string_view format, const A0& arg0, const A&... args) {
  LogWarning(std::string_view(Format(format, arg0, args...)));
}
template <class A0, class... A>
void LogError(std::string_view format, const A0& arg0, const A&... args) {
  LogError(std::string_view(Format(format, arg0, args...)));
}

// A single value that is not text: its default text ("{0}").
template <class T>
requires(!std::is_convertible_v<const T&, std::string_view> && Formattable<T>) void Log(const T& value) {
  Log(std::string_view(Format("{0}", value)));
}

// Writes `text` at `level` the first time (owner, key) is seen; later calls with the same
// pair write nothing. Returns whether the line was written. Used for "log once, then skip":
// a component that misses a bone reports it once, not every frame.
bool LogOnce(LogLevel level, const void* owner, std::string_view key, std::string_view text);
inline bool LogWarningOnce(const void* owner, std::string_view key, std::string_view text) {
  return LogOnce(LogLevel::Warning, owner, key, text);
}
inline bool LogErrorOnce(const void* owner, std::string_view key, std::string_view text) {
  return LogOnce(LogLevel::Error, owner, key, text);
}
// Marks (owner, key) as seen; true the first time.
bool FirstTimeOnce(const void* owner, std::string_view key);
// The same for a check made every frame: the text is made only for the line that is written,
// so the frames after it do not pay for formatting.
template <class MakeText>
requires std::is_invocable_r_v<std::string, MakeText>
bool LogOnce(LogLevel level, const void* owner, std::string_view key, MakeText&& makeText) {
  if (!FirstTimeOnce(owner, key)) return false;
  WriteLogLine(level, makeText());
  return true;
}
// Drops every key of `owner`, so an object reusing a destroyed one's address reports afresh.
// Objects call it when they are destroyed.
void ForgetOnce(const void* owner);

// Stops the game in a debugger build; the headless runtime has nothing to stop: no-op.
inline void Break() {}

}  // namespace Debug
}  // namespace vel
