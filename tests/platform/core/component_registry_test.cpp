// Registered methods of several arguments: their kinds, the exact check remote calls rely on,
// the lenient single argument of scene-wired calls, and the remote-callable mark.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/log/format.h"

namespace vel {
namespace {

// Each method leaves a text in last, so a test can tell which one ran and with what values, or
// that none did.
struct Spawner : Component {
  std::string last;
  void Configure(bool ai, int span, float size, const std::string& name) {
    last = Format("{0} {1} {2} {3}", ai, span, size, name);
  }
  void Aim(Vector3 at, Quaternion turn, std::vector<int> ids) {
    // One value from each argument is enough to show that it arrived: y of the vector, w of the
    // rotation and the number of ids.
    last = Format("{0} {1} {2}", at.y, turn.w, static_cast<int>(ids.size()));
  }
  void SetSize(float s) { last = Format("{0}", s); }
  void Reset() { last = "reset"; }
};
// Adds nothing to its base, so calling a method on it depends on the lookup reaching the methods
// registered for Spawner.
struct BigSpawner : Spawner {};

class ComponentRegistryTest : public testing::Test {
protected:
  void SetUp() override {
    registry.Register<Spawner>("Spawner");
    registry.Register<BigSpawner>("BigSpawner");
    registry.RegisterRemoteMethod<Spawner>("Configure", &Spawner::Configure);
    registry.RegisterRemoteMethod<Spawner>("Aim", &Spawner::Aim);
    registry.RegisterMethod<Spawner>("SetSize", &Spawner::SetSize);
    registry.RegisterMethod<Spawner>("Reset", &Spawner::Reset);
    // The object is a BigSpawner although the pointer's type is Spawner, so every lookup in these
    // tests starts from the derived type.
    spawner = &engine.CreateGameObject("s").AddComponent<BigSpawner>();
  }
  Engine engine;
  // A registry of the test's own, filled in SetUp, so its contents are just the two types and four
  // methods registered there.
  ComponentRegistry registry;
  Spawner* spawner = nullptr;
};

TEST_F(ComponentRegistryTest, MethodsOfSeveralArgumentsRunWithArgumentsOfTheirKinds) {
  const ComponentRegistry::Method* configure = registry.FindMethod(*spawner, "Configure");
  ASSERT_NE(configure, nullptr) << "found through the registered base";
  EXPECT_EQ(configure->parameters(),
            (std::vector<CallArgKind>{CallArgKind::Bool, CallArgKind::Int, CallArgKind::Float, CallArgKind::Text}));
  // The kinds have to match the parameter list exactly: 3 is an int and 0.5f a float, and neither
  // would do in the other's place.
  const std::vector<CallArgument> args{true, 3, 0.5f, std::string("Rex_1")};
  EXPECT_TRUE(configure->Call(*spawner, args));
  EXPECT_EQ(spawner->last, "True 3 0.5 Rex_1");

  const ComponentRegistry::Method* aim = registry.FindMethod(*spawner, "Aim");
  ASSERT_NE(aim, nullptr);
  EXPECT_TRUE(
      aim->Call(*spawner, std::vector<CallArgument>{Vector3(1, 2, 3), Quaternion::identity, std::vector<int>{1, 2}}));
  // The vector's y is 2, the identity rotation's w is 1, and two ids were passed.
  EXPECT_EQ(spawner->last, "2 1 2");
}

TEST_F(ComponentRegistryTest, ArgumentsOfTheWrongKindsOrNumberRunNothing) {
  const ComponentRegistry::Method* configure = registry.FindMethod(*spawner, "Configure");
  ASSERT_NE(configure, nullptr);
  struct Case {
    std::vector<CallArgument> args;
    const char* why;
  };
  // No conversion is made even where C++ would make one: 3.0f is refused for an int and 1 for a
  // bool. Argument positions in the messages count from 1.
  const Case cases[] = {
      {{true, 3, 0.5f}, "takes 4 arguments, got 3"},
      {{true, 3, 0.5f, std::string("x"), 1}, "takes 4 arguments, got 5"},
      {{true, 3.0f, 0.5f, std::string("x")}, "argument 2 must be int, got float"},
      {{1, 3, 0.5f, std::string("x")}, "argument 1 must be bool, got int"},
      {{true, 3, 0.5f, std::monostate{}}, "argument 4 must be text, got nothing"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.why);
    // Emptied before each case so that text from an earlier call cannot be taken for a result of
    // this one.
    spawner->last.clear();
    // Accepts, Mismatch and Call have to agree: a refused list gives false, a reason, and no call.
    EXPECT_FALSE(configure->Accepts(test.args));
    EXPECT_EQ(configure->Mismatch(test.args), test.why);
    EXPECT_FALSE(configure->Call(*spawner, test.args));
    EXPECT_EQ(spawner->last, "");
  }
  // An empty reason means the arguments fit.
  EXPECT_EQ(configure->Mismatch(std::vector<CallArgument>{true, 3, 0.5f, std::string("x")}), "");
}

TEST_F(ComponentRegistryTest, OnlyMethodsRegisteredForRemoteCallsAreFoundAsSuch) {
  EXPECT_NE(registry.FindRemoteMethod(*spawner, "Configure"), nullptr);
  EXPECT_NE(registry.FindRemoteMethod(*spawner, "Aim"), nullptr);
  EXPECT_EQ(registry.FindRemoteMethod(*spawner, "SetSize"), nullptr) << "wired only";
  EXPECT_EQ(registry.FindRemoteMethod(*spawner, "Nope"), nullptr);
  EXPECT_NE(registry.FindMethod(*spawner, "SetSize"), nullptr);
  EXPECT_NE(registry.FindMethod(*spawner, "Configure"), nullptr) << "a remote method may also be wired";
  EXPECT_TRUE(registry.FindMethod(*spawner, "Configure")->remoteCallable());
  EXPECT_FALSE(registry.FindMethod(*spawner, "SetSize")->remoteCallable());
}

// Scene-wired calls keep their old form: one argument at most, a missing or mismatched one
// taking its kind's default.
TEST_F(ComponentRegistryTest, SceneWiredCallsPassOneArgumentAndDefaultTheRest) {
  const ComponentRegistry::Method* setSize = registry.FindMethod(*spawner, "SetSize");
  (*setSize)(*spawner, 2.5f);
  EXPECT_EQ(spawner->last, "2.5");
  (*setSize)(*spawner, std::string("wrong"));
  // A text cannot fill a float parameter, so the method still runs, with 0 in its place. Call
  // would have refused this.
  EXPECT_EQ(spawner->last, "0");
  (*registry.FindMethod(*spawner, "Reset"))(*spawner, 7);
  // Reset takes no parameters; the 7 is ignored and does not prevent the call.
  EXPECT_EQ(spawner->last, "reset");
  (*registry.FindMethod(*spawner, "Configure"))(*spawner, true);
  // Only the first parameter is supplied. The rest become 0, 0 and an empty name, which is why the
  // text ends in a space.
  EXPECT_EQ(spawner->last, "True 0 0 ");
}

}  // namespace
}  // namespace vel
