/*
 * Drives coroutine routines through engine steps: a routine runs at once up to its first wait, and
 * later steps resume it when that wait is over. The routines write to counters and logs passed by
 * reference, so those locals must stay alive for as long as the routine can resume. Their owner is
 * the fixture's host component, and disabling or destroying it ends them.
 */
#include <gtest/gtest.h>

#include "platform/core/engine.h"

namespace vel {
namespace {

struct Host : Component {};

struct Fixture {
  Engine engine;
  Host* host;
  Fixture() { host = &engine.CreateGameObject("host").AddComponent<Host>(); }
};

Routine Sequence(std::vector<std::string>& log, Engine& e) {
  log.push_back("begin");
  co_await NextFrame();
  log.push_back("frame " + std::to_string(e.time().frameCount));
  co_await WaitForSeconds(0.1f);
  log.push_back("after 0.1");
  co_await WaitForFixedUpdate();
  log.push_back(e.time().inFixedTimeStep ? "in fixed step" : "outside");
}

TEST(Routines, RunToFirstWaitThenResumeByTheirWaits) {
  Fixture f;
  std::vector<std::string> log;
  f.host->StartRoutine(Sequence(log, f.engine));
  EXPECT_EQ(log, (std::vector<std::string>{"begin"}));
  f.engine.Step(0.02f);
  EXPECT_EQ(log.back(), "frame 1");
  // The 0.1 s wait begins in frame 1 at 0.02 s, so it is due at about 0.12 s. Frames 2 to 5 leave
  // the log at two entries, and frame 6 adds the third.
  for (int i = 0; i < 4; ++i) f.engine.Step(0.02f);
  EXPECT_EQ(log.size(), 2u);
  f.engine.Step(0.02f);
  EXPECT_EQ(log.back(), "after 0.1");
  f.engine.Step(0.02f);
  EXPECT_EQ(log.back(), "in fixed step");
  EXPECT_EQ(f.engine.routines().running(), 0u);
}

Routine Waiter(int& scaled, int& real) {
  (void)real;
  co_await WaitForSeconds(0.5f);
  ++scaled;
}
Routine RealWaiter(int& real) {
  co_await WaitForSecondsRealtime(0.5f);
  ++real;
}

TEST(Routines, TimeScaleZeroStallsGameTimeButNotRealTime) {
  Fixture f;
  int scaled = 0, real = 0;
  f.engine.time().timeScale = 0;
  f.host->StartRoutine(Waiter(scaled, real));
  f.host->StartRoutine(RealWaiter(real));
  // Sixty steps are 1.2 s of real time, well past the 0.5 s wait, while game time gains nothing.
  // The thirty steps at scale 1 then add 0.6 s, enough to finish the stalled wait.
  for (int i = 0; i < 60; ++i) f.engine.Step(0.02f);
  EXPECT_EQ(scaled, 0);
  EXPECT_EQ(real, 1);
  f.engine.time().timeScale = 1;
  for (int i = 0; i < 30; ++i) f.engine.Step(0.02f);
  EXPECT_EQ(scaled, 1);
}

Routine Child(std::vector<int>& out) {
  out.push_back(1);
  co_await NextFrame();
  out.push_back(2);
}
Routine Parent(std::vector<int>& out) {
  out.push_back(0);
  // The child starts inside this await, so 0 and 1 are both there when StartRoutine returns. When
  // the child ends, the parent goes on in the same step, which is why one Step yields 2 and 3.
  co_await Child(out);
  out.push_back(3);
  bool flag = false;
  (void)flag;
}

TEST(Routines, AwaitingAnotherRoutineRunsItToItsEnd) {
  Fixture f;
  std::vector<int> out;
  f.host->StartRoutine(Parent(out));
  EXPECT_EQ(out, (std::vector<int>{0, 1}));
  f.engine.Step(0.02f);
  EXPECT_EQ(out, (std::vector<int>{0, 1, 2, 3}));
}

Routine Until(bool& flag, int& done) {
  // The flag is captured by reference so that the condition sees the test change it between steps.
  co_await WaitUntil([&] { return flag; });
  ++done;
}
// Has no end of its own, so a tick count that stands still shows the routine was stopped from
// outside.
Routine Forever(int& ticks) {
  for (;;) {
    ++ticks;
    co_await NextFrame();
  }
}

TEST(Routines, WaitUntilAndStopOnDisableOrDestroy) {
  Fixture f;
  bool flag = false;
  int done = 0, ticks = 0;
  f.host->StartRoutine(Until(flag, done));
  f.host->StartRoutine(Forever(ticks));
  f.engine.Step(0.02f);
  EXPECT_EQ(done, 0);
  flag = true;
  f.engine.Step(0.02f);
  EXPECT_EQ(done, 1);
  const int before = ticks;
  f.host->SetEnabled(false);
  f.engine.Step(0.02f);
  EXPECT_EQ(ticks, before) << "a disabled owner's routines stop";
  EXPECT_EQ(f.host->StartRoutine(Forever(ticks)), 0u) << "a disabled component cannot start routines";
  f.host->SetEnabled(true);
  f.host->StartRoutine(Forever(ticks));
  f.engine.Destroy(&f.host->gameObject());
  f.engine.Step(0.02f);
  EXPECT_EQ(f.engine.routines().running(), 0u);
}

}  // namespace
}  // namespace vel
