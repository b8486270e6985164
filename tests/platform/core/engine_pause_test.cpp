// The engine's own pause (frames that draw but simulate nothing, resumed by the Pause key) and
// the frame-rate target that game code may set.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/input/input_module.h"
#include "platform/log/log.h"

namespace vel {
namespace {

struct Counts {
  int updates = 0, fixed = 0, late = 0, gui = 0;
};
struct Counter : Component, Counts {
  void Update() override { ++updates; }
  void FixedUpdate() override { ++fixed; }
  void LateUpdate() override { ++late; }
  void OnGUI() override { ++gui; }
};

TEST(EnginePause, PausedFramesDrawButSimulateNothingUntilPauseIsPressed) {
  Engine engine;
  InputModule& input = RegisterInput(engine);
  Counter& c = engine.CreateGameObject("Counter").AddComponent<Counter>();
  engine.Step(0.02f);
  LogCapture log(false);
  engine.SetPaused(true);
  EXPECT_TRUE(log.Contains("[Engine] Paused (Pause resumes)"));
  const Counts before = c;
  const double time = engine.time().time;
  for (int i = 0; i < 5; ++i) engine.Step(0.02f);
  EXPECT_EQ(c.updates, before.updates);
  EXPECT_EQ(c.fixed, before.fixed);
  EXPECT_EQ(c.late, before.late);
  EXPECT_EQ(c.gui, before.gui + 5) << "the GUI still runs";
  EXPECT_EQ(engine.time().time, time);
  EXPECT_FLOAT_EQ(engine.time().deltaTime, 0);

  input.queue().QueueKey(KeyCode::Space, true);
  engine.Step(0.02f);
  EXPECT_TRUE(engine.paused()) << "another key does not resume";
  input.queue().QueueKey(KeyCode::Pause, true);
  engine.Step(0.02f);
  EXPECT_FALSE(engine.paused());
  EXPECT_TRUE(log.Contains("[Engine] Resumed"));
  EXPECT_EQ(c.updates, before.updates + 1) << "the frame of the key already runs";
}

TEST(EngineFrameRate, ATargetSlowsARealClockRun) {
  EngineSettings settings;
  settings.clock = std::make_shared<SteadyClock>();
  Engine engine(settings);
  EXPECT_EQ(engine.targetFrameRate(), -1);
  engine.SetTargetFrameRate(20);
  engine.Run(0.5);
  // 20 frames a second for half a second: 10, give or take one at each end.
  EXPECT_LE(engine.time().frameCount, 11);
  EXPECT_GE(engine.time().frameCount, 5);
}

TEST(EngineFrameRate, ASteppedClockKeepsItsFrameLength) {
  Engine engine;  // a manual clock
  engine.SetTargetFrameRate(10);
  engine.Run(1.0);
  EXPECT_NEAR(engine.time().frameCount, 60, 1);
}

}  // namespace
}  // namespace vel
