#include <gtest/gtest.h>

#include "platform/core/engine.h"

namespace vel {
namespace {

// Writes every callback it receives into a shared journal.
class Recorder : public Component {
public:
  std::vector<std::string>* journal = nullptr;
  std::string id = "r";
  void Log(const char* what) {
    if (journal) journal->push_back(id + ":" + what);
  }
  void Awake() override { Log("Awake"); }
  void OnEnable() override { Log("OnEnable"); }
  void Start() override { Log("Start"); }
  void FixedUpdate() override { Log("FixedUpdate"); }
  void Update() override { Log("Update"); }
  void LateUpdate() override { Log("LateUpdate"); }
  void OnGUI() override { Log("OnGUI"); }
  void OnDisable() override { Log("OnDisable"); }
  void OnDestroy() override { Log("OnDestroy"); }
};

// Adds the journal before Awake can run, like scene data does.
Recorder& AddRecorder(Engine& e, std::vector<std::string>& journal, std::string id, bool active = true) {
  GameObject& go = e.CreateGameObject(id);
  go.SetActive(false);
  Recorder& r = go.AddComponent<Recorder>();
  r.journal = &journal;
  r.id = id;
  go.SetActive(active);
  return r;
}

TEST(Lifecycle, FirstFrameRunsCallbacksInFrameOrder) {
  std::vector<std::string> j;  // outlives the engine, whose teardown still reports OnDestroy
  Engine e;
  AddRecorder(e, j, "a");
  EXPECT_EQ(j, (std::vector<std::string>{"a:Awake", "a:OnEnable"}));
  j.clear();
  e.Step(0.05f);  // two fixed steps of 0.02 s
  EXPECT_EQ(j, (std::vector<std::string>{"a:Start", "a:FixedUpdate", "a:FixedUpdate", "a:Update", "a:LateUpdate",
                                         "a:OnGUI"}));
  j.clear();
  e.Step(0.01f);  // 0.06 accumulated: one more fixed step
  EXPECT_EQ(j, (std::vector<std::string>{"a:FixedUpdate", "a:Update", "a:LateUpdate", "a:OnGUI"}));
}

TEST(Lifecycle, DisabledComponentGetsNothingAndStartsWhenEnabled) {
  std::vector<std::string> j;  // outlives the engine, whose teardown still reports OnDestroy
  Engine e;
  Recorder& r = AddRecorder(e, j, "a");
  r.SetEnabled(false);
  j.clear();
  e.Step(0.1f);
  EXPECT_TRUE(j.empty());
  r.SetEnabled(true);
  EXPECT_EQ(j, (std::vector<std::string>{"a:OnEnable"}));
  j.clear();
  e.Step(0.02f);
  ASSERT_FALSE(j.empty());
  EXPECT_EQ(j.front(), "a:Start");
}

TEST(Lifecycle, InactiveObjectIsNotAwokenUntilActivated) {
  std::vector<std::string> j;  // outlives the engine, whose teardown still reports OnDestroy
  Engine e;
  Recorder& r = AddRecorder(e, j, "a", false);
  e.Step(0.05f);
  EXPECT_TRUE(j.empty());
  r.gameObject().SetActive(true);
  EXPECT_EQ(j, (std::vector<std::string>{"a:Awake", "a:OnEnable"}));
  j.clear();
  r.gameObject().SetActive(false);
  EXPECT_EQ(j, (std::vector<std::string>{"a:OnDisable"}));
}

TEST(Lifecycle, DeactivatingAParentDisablesChildren) {
  std::vector<std::string> j;  // outlives the engine, whose teardown still reports OnDestroy
  Engine e;
  Recorder& parent = AddRecorder(e, j, "p");
  Recorder& child = AddRecorder(e, j, "c");
  child.transform().SetParent(&parent.transform());
  j.clear();
  parent.gameObject().SetActive(false);
  EXPECT_EQ(j, (std::vector<std::string>{"p:OnDisable", "c:OnDisable"}));
  EXPECT_TRUE(child.gameObject().activeSelf());
  EXPECT_FALSE(child.gameObject().activeInHierarchy());
  j.clear();
  e.Step(0.05f);
  EXPECT_TRUE(j.empty());
}

TEST(Lifecycle, StartRunsBeforeFirstFixedUpdateOfObjectsMadeInUpdate) {
  std::vector<std::string> j;  // outlives the engine, whose teardown still reports OnDestroy
  Engine e;
  struct Spawner : Component {
    std::vector<std::string>* j = nullptr;
    bool done = false;
    void Update() override {
      if (done) return;
      done = true;
      AddRecorder(engine(), *j, "late");
    }
  };
  GameObject& go = e.CreateGameObject("spawner");
  go.AddComponent<Spawner>().j = &j;
  e.Step(0.02f);
  EXPECT_EQ(j, (std::vector<std::string>{"late:Awake", "late:OnEnable"}));
  j.clear();
  e.Step(0.02f);
  EXPECT_EQ(j.front(), "late:Start");
  EXPECT_EQ(j[1], "late:FixedUpdate");
}

// Each pass calls only the components whose type has that hook, its own or a base's.
class UpdateOnly : public Component {
public:
  std::vector<std::string>* journal = nullptr;
  void Update() override {
    if (journal) journal->push_back(gameObject().name() + ":Update");
  }
};
class InheritsEveryHook : public Recorder {};
static_assert(FramePhasesOf<Component>() == 0);
static_assert(FramePhasesOf<UpdateOnly>() == kUpdatePhase);
static_assert(FramePhasesOf<InheritsEveryHook>() == kAllFramePhases);

// Copies get the hooks of their type, and the passes keep the components' order when one is
// destroyed and the lists close up.
TEST(Lifecycle, EachPassReachesTheHooksOfEachTypeInOrder) {
  std::vector<std::string> j;  // outlives the engine, whose teardown still reports OnDestroy
  Engine e;
  GameObject& u = e.CreateGameObject("u");
  u.AddComponent<UpdateOnly>().journal = &j;
  Recorder& b = AddRecorder(e, j, "b");
  GameObject& c = e.CreateGameObject("c");
  InheritsEveryHook& inherits = c.AddComponent<InheritsEveryHook>();
  inherits.journal = &j;
  inherits.id = "c";
  GameObject& copy = e.Instantiate(u, {0, 0, 0}, Quaternion::identity);
  copy.GetComponent<UpdateOnly>()->journal = &j;
  e.Step(0.02f);
  j.clear();
  e.Step(0.02f);
  EXPECT_EQ(j, (std::vector<std::string>{"b:FixedUpdate", "c:FixedUpdate", "u:Update", "b:Update", "c:Update",
                                         "u(Clone):Update", "b:LateUpdate", "c:LateUpdate", "b:OnGUI", "c:OnGUI"}));
  e.Destroy(&b.gameObject());
  e.Step(0.02f);
  j.clear();
  e.Step(0.02f);
  EXPECT_EQ(j, (std::vector<std::string>{"c:FixedUpdate", "u:Update", "c:Update", "u(Clone):Update", "c:LateUpdate",
                                         "c:OnGUI"}));
}

TEST(Lifecycle, TimeScaleZeroStopsFixedSteps) {
  std::vector<std::string> j;  // outlives the engine, whose teardown still reports OnDestroy
  Engine e;
  AddRecorder(e, j, "a");
  e.time().timeScale = 0;
  j.clear();
  e.Step(0.1f);
  EXPECT_EQ(std::count(j.begin(), j.end(), "a:FixedUpdate"), 0);
  EXPECT_EQ(std::count(j.begin(), j.end(), "a:Update"), 1);
  EXPECT_FLOAT_EQ(e.time().deltaTime, 0);
  EXPECT_NEAR(e.time().unscaledTime, 0.1, 1e-6);
}

TEST(Lifecycle, LookupsFindDerivedTypesTagsAndNames) {
  Engine e;
  struct Base : Component {};
  struct Derived : Base {};
  GameObject& a = e.CreateGameObject("Alpha");
  a.AddComponent<Derived>();
  a.SetTag("Creature");
  GameObject& b = e.CreateGameObject("Beta", &a.transform());
  EXPECT_NE(a.GetComponent<Base>(), nullptr);
  EXPECT_EQ(e.FindObjectOfType<Base>(), a.GetComponent<Derived>());
  EXPECT_EQ(e.FindWithTag("Creature"), &a);
  EXPECT_EQ(e.Find("Beta"), &b);
  EXPECT_EQ(e.Find("Alpha/Beta"), &b);
  EXPECT_EQ(b.GetComponentInParent<Base>(), a.GetComponent<Base>());
  EXPECT_EQ(&b.transform().root(), &a.transform());
  b.SetActive(false);
  EXPECT_EQ(e.Find("Beta"), nullptr);
  EXPECT_EQ(e.Find("Alpha/Beta"), nullptr);
  // A path goes past a hidden child to an active one of the same name (rows of a pool).
  GameObject& b2 = e.CreateGameObject("Beta", &a.transform());
  GameObject& leaf = e.CreateGameObject("Leaf", &b2.transform());
  e.CreateGameObject("Leaf", &b.transform());
  EXPECT_EQ(e.Find("Alpha/Beta"), &b2);
  EXPECT_EQ(e.Find("Alpha/Beta/Leaf"), &leaf);
}

// A scripted run on a manual clock plays frame by frame: each frame is one frame length, and
// the run ends when the clock, not the wall, has gone round.
TEST(Lifecycle, RunOnAManualClockAdvancesOneFrameLengthPerFrame) {
  Engine e;
  const double wallStart = e.clock().Now();
  e.Run(2.0, 64);                       // 1/64 s adds up exactly
  EXPECT_EQ(e.time().frameCount, 127);  // the 128th frame would reach 2 s and ends the run
  EXPECT_DOUBLE_EQ(e.time().unscaledTime, 127.0 / 64);
  EXPECT_DOUBLE_EQ(e.clock().Now() - wallStart, 2.0);
}

}  // namespace
}  // namespace vel
