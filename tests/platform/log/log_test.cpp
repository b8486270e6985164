/*
 * Checks the logger from its two ends: LogCapture, which records lines while it is alive, and the
 * sink, which gets the lines that are echoed. A line reaches every capture alive at that moment;
 * it also reaches the sink unless echo is switched off or a silent capture is alive. The sink, the
 * echo switch and the memory of once-only reports are shared by the whole process, so the tests
 * restore the first two through a destructor or a paired call.
 */
#include "platform/log/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vel {
namespace {

// Collects what reaches the sink, and puts the console sink back afterwards.
class SinkRecorder {
public:
  SinkRecorder() {
    // The lambda keeps a pointer to this recorder, so the object must stay where it is while it
    // serves as the sink.
    SetLogSink([this](const LogLine& line) { lines.push_back(line); });
  }
  // The destructor body runs before lines is destroyed, so the sink no longer points here once the
  // vector goes away.
  ~SinkRecorder() { SetLogSink({}); }
  std::vector<LogLine> lines;
};

// A lone text skips Format altogether. Format would warn about the same braces even with no
// arguments.
TEST(LogTest, MessageWithoutArgumentsIsWrittenAsItIs) {
  LogCapture log(false);
  Debug::Log("[CHAT] texto {0} con {llaves} y }");
  EXPECT_TRUE(log.Contains(LogLevel::Info, "[CHAT] texto {0} con {llaves} y }"));
  EXPECT_EQ(log.Count(LogLevel::Warning), 0u);  // nothing was parsed, so nothing was faulty
}

TEST(LogTest, ArgumentsAreFormatted) {
  LogCapture log(false);
  Debug::Log("[REGION] Región: {0}", "Europa");
  Debug::LogWarning("[FRIENDS] {0} solicitudes, {1:P0}", 3, 0.25);
  Debug::LogError("[DEATH] vida {0:F1}", 12.25f);
  // Stops the test on a wrong count, since the indexing below would run past the end.
  ASSERT_EQ(log.lines().size(), 3u);
  EXPECT_EQ(log.lines()[0].level, LogLevel::Info);
  EXPECT_EQ(log.lines()[0].text, "[REGION] Región: Europa");
  EXPECT_EQ(log.lines()[1].level, LogLevel::Warning);
  EXPECT_EQ(log.lines()[1].text, "[FRIENDS] 3 solicitudes, 25%");
  EXPECT_EQ(log.lines()[2].level, LogLevel::Error);
  EXPECT_EQ(log.lines()[2].text, "[DEATH] vida 12.3");
}

// A single value of another type gets the text that "{0}" would give it, so true is written as
// True.
TEST(LogTest, SingleNonTextValueIsWrittenAsItsText) {
  LogCapture log(false);
  Debug::Log(2.5f);
  Debug::Log(true);
  Debug::Log(std::string("plain"));
  EXPECT_TRUE(log.Contains("2.5"));
  EXPECT_TRUE(log.Contains("True"));
  EXPECT_TRUE(log.Contains("plain"));
}

// A query with a level must match both level and text: "gamma" is a warning, so asking for it as
// Info or Error finds nothing.
TEST(LogTest, CaptureQueries) {
  LogCapture log(false);
  Debug::Log("alpha beta");
  Debug::LogWarning("gamma");
  Debug::LogWarning("delta");
  EXPECT_TRUE(log.Contains("alpha beta"));
  EXPECT_FALSE(log.Contains("alpha"));  // Contains matches whole lines
  EXPECT_TRUE(log.ContainsSubstring("pha be"));
  EXPECT_FALSE(log.ContainsSubstring(LogLevel::Error, "gamma"));
  EXPECT_TRUE(log.ContainsSubstring(LogLevel::Warning, "amm"));
  EXPECT_FALSE(log.Contains(LogLevel::Info, "gamma"));
  EXPECT_EQ(log.Count(LogLevel::Info), 1u);
  EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
  // Clear drops the recorded lines but the capture goes on listening, so the next line becomes the
  // first.
  log.Clear();
  EXPECT_TRUE(log.lines().empty());
  Debug::LogError("after clear");
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST(LogTest, CapturesNest) {
  LogCapture outer(false);
  Debug::Log("one");
  {
    // The inner capture starts empty and does not take lines away from the outer one, so "two" is
    // recorded by both. The block ends its life before "three" is logged.
    LogCapture inner(false);
    Debug::Log("two");
    EXPECT_FALSE(inner.Contains("one"));
    EXPECT_TRUE(inner.Contains("two"));
  }
  Debug::Log("three");
  ASSERT_EQ(outer.lines().size(), 3u);
  EXPECT_EQ(outer.lines()[0].text, "one");
  EXPECT_EQ(outer.lines()[1].text, "two");
  EXPECT_EQ(outer.lines()[2].text, "three");
}

// Three of the five lines reach the sink: "silenced" is held back by the capture built with false,
// and "switched off" by the echo switch.
TEST(LogTest, EchoFollowsTheSwitchAndSilentCaptures) {
  SinkRecorder sink;
  Debug::Log("echoed");
  {
    LogCapture quiet(false);
    Debug::Log("silenced");
    EXPECT_TRUE(quiet.Contains("silenced"));
  }
  {
    LogCapture loud(true);
    Debug::Log("recorded and echoed");
    EXPECT_TRUE(loud.Contains("recorded and echoed"));
  }
  SetLogEcho(false);
  EXPECT_FALSE(logEcho());
  Debug::Log("switched off");
  // The switch outlives this test, so leaving it off would mute the tests that follow.
  SetLogEcho(true);
  Debug::LogWarning("back on");

  std::vector<std::string> echoed;
  for (const LogLine& l : sink.lines) echoed.push_back(l.text);
  EXPECT_EQ(echoed, (std::vector<std::string>{"echoed", "recorded and echoed", "back on"}));
  EXPECT_EQ(sink.lines.back().level, LogLevel::Warning);
}

// Both streams are captured before the first line is logged. No LogCapture or recorder may be
// alive here, because the lines have to reach the console sink.
TEST(LogTest, ConsoleSinkWritesInfoToStdoutAndTheRestToStderrWithPrefixes) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  Debug::Log("hola");
  Debug::LogWarning("cuidado");
  Debug::LogError("fallo");
  std::string out = testing::internal::GetCapturedStdout();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, "hola\n");
  EXPECT_EQ(err, "[warning] cuidado\n[error] fallo\n");
}

// A report is remembered by owner address and key together, and the result tells whether the line
// was written. Of the first four warning calls only the second repeats a pair, so three are
// logged.
TEST(LogTest, OnceReportsEachOwnerAndKeyOnceUntilForgotten) {
  LogCapture log(false);
  // Only the addresses serve as owners; the values are not used.
  int componentA = 0, componentB = 0;
  EXPECT_TRUE(Debug::LogWarningOnce(&componentA, "bone:Head", "[Rex] missing bone Head"));
  EXPECT_FALSE(Debug::LogWarningOnce(&componentA, "bone:Head", "[Rex] missing bone Head"));
  EXPECT_TRUE(Debug::LogWarningOnce(&componentA, "bone:Tail", "[Rex] missing bone Tail"));
  EXPECT_TRUE(Debug::LogWarningOnce(&componentB, "bone:Head", "[Tric] missing bone Head"));
  EXPECT_TRUE(Debug::LogErrorOnce(&componentB, "clip", "[Tric] missing clip"));
  EXPECT_EQ(log.Count(LogLevel::Warning), 3u);
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);

  Debug::ForgetOnce(&componentA);  // destroyed; a new object may take its address
  EXPECT_TRUE(Debug::LogWarningOnce(&componentA, "bone:Head", "[Rex] missing bone Head"));
  // Forgetting one owner leaves the other's entries in place, so the total rises from 3 to 4 and
  // not to 5.
  EXPECT_FALSE(Debug::LogWarningOnce(&componentB, "bone:Head", "[Tric] missing bone Head"));
  EXPECT_EQ(log.Count(LogLevel::Warning), 4u);
}

}  // namespace
}  // namespace vel
