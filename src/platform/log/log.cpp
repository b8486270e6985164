/*
 * Hands each log line first to the live captures and then to at most one output, the installed
 * sink or the console. The Debug functions end in WriteLogLine, and the once-only variant asks the
 * registry of seen keys before it gets there. Captures, sink, echo switch and registry sit in one
 * shared LogState, where a capture is held by plain pointer from its constructor to its
 * destructor.
 */
#include "platform/log/log.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <utility>

namespace vel {
namespace {

void ConsoleSink(const LogLine& line) {
  std::FILE* stream = line.level == LogLevel::Info ? stdout : stderr;
  const char* prefix = line.level == LogLevel::Warning ? "[warning] " : line.level == LogLevel::Error ? "[error] " : "";
  std::fputs(prefix, stream);
  std::fwrite(line.text.data(), 1, line.text.size(), stream);
  std::fputc('\n', stream);
  std::fflush(stream);
}

// Everything the log keeps for the whole process (see log.h).
struct LogState {
  LogSink sink;  // empty: the console
  bool echo = true;
  std::vector<LogCapture*> captures;  // innermost last
  // The transparent std::less<> lets find() take a string_view, so a repeated key is looked up
  // without building a std::string.
  std::map<const void*, std::set<std::string, std::less<>>> once;
};

LogState& State() {
  // Built on first use, so code that logs during static initialisation in another source file
  // still finds it ready.
  static LogState state;
  return state;
}

}  // namespace

void SetLogSink(LogSink sink) { State().sink = std::move(sink); }

void SetLogEcho(bool echo) { State().echo = echo; }

bool logEcho() { return State().echo; }

LogCapture::LogCapture(bool echo) : echo_(echo) { State().captures.push_back(this); }

LogCapture::~LogCapture() {
  auto& captures = State().captures;
  // Removes by address instead of popping the last entry, so captures may be destroyed in any
  // order.
  captures.erase(std::remove(captures.begin(), captures.end(), this), captures.end());
}

bool LogCapture::Contains(std::string_view text) const {
  return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.text == text; });
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const LogLine& l) { return l.level == level && l.text == text; });
}

bool LogCapture::ContainsSubstring(std::string_view fragment) const {
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const LogLine& l) { return l.text.find(fragment) != std::string::npos; });
}

bool LogCapture::ContainsSubstring(LogLevel level, std::string_view fragment) const {
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const LogLine& l) { return l.level == level && l.text.find(fragment) != std::string::npos; });
}

std::size_t LogCapture::Count(LogLevel level) const {
  return std::size_t(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.level == level; }));
}

void WriteLogLine(LogLevel level, std::string_view text) {
  LogState& state = State();
  LogLine line{level, std::string(text)};
  bool echo = state.echo;
  for (LogCapture* capture : state.captures) {
    capture->lines_.push_back(line);
    // One silent capture is enough to mute the output, even if a capture nested inside it asks for
    // echo. The loop still runs on, because the remaining captures must record the line too.
    if (!capture->echo_) echo = false;
  }
  if (!echo) return;
  if (state.sink)
    state.sink(line);
  else
    ConsoleSink(line);
}

namespace Debug {

void Log(std::string_view message) { WriteLogLine(LogLevel::Info, message); }
void LogWarning(std::string_view message) { WriteLogLine(LogLevel::Warning, message); }
void LogError(std::string_view message) { WriteLogLine(LogLevel::Error, message); }

// The level is not part of the key: a warning and an error with the same owner and key count as
// one.
bool FirstTimeOnce(const void* owner, std::string_view key) {
  auto& keys = State().once[owner];
  if (keys.find(key) != keys.end()) return false;
  keys.emplace(key);
  return true;
}

bool LogOnce(LogLevel level, const void* owner, std::string_view key, std::string_view text) {
  // The key is used up here even when echo is off and the line reaches no output.
  if (!FirstTimeOnce(owner, key)) return false;
  WriteLogLine(level, text);
  return true;
}

void ForgetOnce(const void* owner) { State().once.erase(owner); }

}  // namespace Debug
}  // namespace vel
