/*
 * Checks that an engine finds a module by its type, keeps the first one added of that type, and
 * runs it in the frame. The counter's value tells which constructor argument was used and how many
 * fixed steps ran.
 */
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/log/log.h"

namespace vel {
namespace {

struct Counter : EngineModule {
  explicit Counter(int start = 0) : value(start) {}
  void FixedStep(Engine&, float) override { ++value; }
  int value;
};
struct Other : EngineModule {};

TEST(Modules, FoundByTheirOwnTypeOnly) {
  Engine e;
  EXPECT_EQ(e.GetModule<Counter>(), nullptr);
  Counter& c = e.AddModule<Counter>(5);
  EXPECT_EQ(e.GetModule<Counter>(), &c);
  EXPECT_EQ(e.GetModule<Other>(), nullptr);
  Other& o = e.AddModule<Other>();
  EXPECT_EQ(e.GetModule<Other>(), &o);
  EXPECT_EQ(e.GetModule<Counter>(), &c);
}

TEST(Modules, SecondModuleOfATypeIsRefused) {
  LogCapture log(false);
  Engine e;
  Counter& first = e.AddModule<Counter>(1);
  Counter& second = e.AddModule<Counter>(7);
  // The refused add hands back the existing module, so the argument 7 is dropped and value is
  // still 1.
  EXPECT_EQ(&second, &first);
  EXPECT_EQ(first.value, 1);
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, "a second module of type"));
  // Only the first one runs in the frame.
  e.Step(e.time().fixedDeltaTime);
  EXPECT_EQ(first.value, 2);
}

}  // namespace
}  // namespace vel
