/*
 * Checks how animator controllers written as JSON are loaded, run and reported when broken. Each
 * test gets its own asset folder and engine, writes files into the folder, then loads them by name
 * through the engine's resources. One shared controller text serves both the test that steps an
 * animator from state to state and the one that reaches the controller through object data. The
 * last test hands malformed texts straight to the parser and compares the errors, then asks the
 * resources for a controller that has no file.
 */
#include <filesystem>
#include <fstream>

#include "animator_fixture.h"
#include "platform/log/log.h"

namespace vel {
namespace {

class ControllerFiles : public testing::Test {
protected:
  // Settings() assigns root while engine is being initialised, so root has to stay declared above
  // engine; otherwise the assignment would hit a path that is not yet constructed.
  ControllerFiles() : engine(Settings()) {
    RegisterRender(engine);
    RegisterAnimation(engine);
  }
  ~ControllerFiles() override { std::filesystem::remove_all(root); }
  EngineSettings Settings() {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    // The running test's name is part of the folder name, so tests of this fixture do not share
    // files even when run side by side.
    root = std::filesystem::temp_directory_path() / (std::string("veldarra-anim-") + info->name());
    // Clears what an interrupted earlier run left behind, since its destructor never got to do so.
    std::filesystem::remove_all(root);
    EngineSettings s;
    s.assetRoot = root;
    return s;
  }
  void Write(const std::string& relative, const std::string& text) {
    std::filesystem::create_directories((root / relative).parent_path());
    // The temporary stream closes at the end of this statement, so the text is written out before
    // anything loads it.
    std::ofstream(root / relative) << text;
  }
  std::filesystem::path root;
  Engine engine;
};

// The text uses alternative spellings side by side: a condition as an array or an object, and a
// state's timing as a bare length, a name from "clips" or an inline clip. A transition may name a
// state listed later, as Walk does with Run.
constexpr const char* kRaptor = R"({
  // Comments are allowed.
  "name": "Rapt",
  "parameters": [ { "name": "Move", "type": "Int" }, { "name": "OnGround", "type": "Bool", "default": true },
                  { "name": "Pitch", "type": "Float", "default": 0.5 }, { "name": "Roar", "type": "Trigger" } ],
  "clips": [ { "name": "Rapt|Run", "length": 0.5, "loop": true,
               "curves": [ { "path": "Rapt/Tail0", "keys": [ { "time": 0, "rotation": [0, -20, 0] },
                                                            { "time": 0.25, "rotation": [0, 20, 0], "position": [0, 0, -1] } ] } ] } ],
  "defaultState": "Rapt|Idle",
  "states": [
    { "name": "Rapt|Walk", "length": 1, "transitions": [ { "to": "Rapt|Run", "conditions": [["Move", "Equals", 2]], "duration": 0 } ] },
    { "name": "Rapt|Idle", "length": 2, "tag": "Rest",
      "transitions": [ { "to": "Rapt|Walk", "conditions": [ { "parameter": "Move", "mode": "Greater", "threshold": 0 } ],
                         "duration": 0.5, "fixedDuration": false },
                       { "to": "Rapt|Roar", "conditions": [["Roar", "If"]], "duration": 0 } ] },
    { "name": "Rapt|Run", "clip": "Rapt|Run", "transitions": [ { "to": "Rapt|Fall", "conditions": [["OnGround", "IfNot"]], "duration": 0 } ] },
    { "name": "Rapt|Roar", "length": 1.5, "loop": false,
      "transitions": [ { "to": "Rapt|Idle", "hasExitTime": true, "exitTime": 1, "duration": 0 } ] },
    { "name": "Rapt|Fall", "clip": { "name": "Rapt|Fall", "length": 0.75, "loop": false } }
  ],
  "anyState": [ { "to": "Rapt|Idle", "conditions": [["Move", "Less", 0]], "duration": 0 } ]
})";

TEST_F(ControllerFiles, ALoadedControllerDrivesTheAnimator) {
  Write("Animators/Rapt.json", kRaptor);
  auto c = engine.resources().LoadAsset<AnimatorController>("Rapt");
  ASSERT_NE(c, nullptr);
  ASSERT_TRUE(c->prepared());
  EXPECT_EQ(c->name, "Rapt");
  // The file lists its states at the top level, without layers, and they become one layer.
  EXPECT_EQ(c->layers.size(), 1u);
  EXPECT_EQ(c->parameters.size(), 4u);

  GameObject& root = engine.CreateGameObject("Raptor");
  GameObject& skeleton = engine.CreateGameObject("Rapt", &root.transform());
  // With the animator on Raptor, this chain matches the curve path Rapt/Tail0, which starts below
  // the animator's own object.
  GameObject& tail = engine.CreateGameObject("Tail0", &skeleton.transform());
  Animator& a = root.AddComponent<Animator>();
  a.SetController(c);
  EXPECT_TRUE(a.GetBool("OnGround"));  // defaults
  EXPECT_FLOAT_EQ(a.GetFloat("Pitch"), 0.5f);
  AnimatorStateInfo info = a.GetCurrentAnimatorStateInfo(0);
  EXPECT_TRUE(info.IsName("Rapt|Idle"));  // the named default, not the first state
  EXPECT_TRUE(info.IsTag("Rest"));

  a.SetInteger("Move", 1);
  engine.Step(kFrame);
  ASSERT_TRUE(a.IsInTransition(0));
  EXPECT_FLOAT_EQ(a.GetAnimatorTransitionInfo(0).duration, 1.0f);  // half of Idle's 2 s
  // Two frames make 0.125 s, so one is 0.0625 s and 16 of them cover the whole 1 s blend.
  for (int i = 0; i < 16; ++i) engine.Step(kFrame);
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Rapt|Walk"));
  // Transitions of zero duration finish within the step that sees their condition, so one step per
  // change is enough from here on.
  a.SetInteger("Move", 2);
  engine.Step(kFrame);
  ASSERT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Rapt|Run"));
  for (int i = 0; i < 2; ++i) engine.Step(kFrame);  // 0.125 s into the shared clip
  // At 0.125 s the clip is halfway between its keys at 0 and 0.25 s, so the turn about y is midway
  // from -20 to 20 degrees, which is 0.
  EXPECT_LT(Quaternion::Angle(tail.transform().localRotation(), Quaternion::Euler(0, 0, 0)), 0.05f);
  EXPECT_FLOAT_EQ(tail.transform().localPosition().z, -1.0f);  // a single position key holds throughout
  a.SetBool("OnGround", false);
  engine.Step(kFrame);
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Rapt|Fall"));
  EXPECT_FLOAT_EQ(a.GetCurrentAnimatorStateInfo(0).length, 0.75f);
  // Fall has no transitions of its own, so only the any-state entry can lead out of it.
  a.SetInteger("Move", -1);
  engine.Step(kFrame);
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Rapt|Idle"));
  // Positions are only written for bones a clip moves; Idle has no curve, so the tail goes back to rest.
  EXPECT_FLOAT_EQ(tail.transform().localPosition().z, 0.0f);
  // Move is still -1, so the any-state condition for Idle still holds; it must not keep Idle from
  // taking its own transition on the trigger.
  a.SetTrigger("Roar");
  engine.Step(kFrame);
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Rapt|Roar"));
}

TEST_F(ControllerFiles, SceneDataNamesTheControllerByPath) {
  Write("Animators/Rapt.json", kRaptor);
  Write("Resources/Dinosaurs/RaptLP.json", R"({ "object": { "name": "RaptLP", "components": [
      { "type": "Animator", "controller": "Rapt", "speed": 1.5, "cullingMode": 2 } ],
      "children": [ { "name": "Rapt", "children": [ { "name": "Tail0" } ] } ] } })");
  const GameObject* t = engine.resources().Load("Dinosaurs/RaptLP");
  ASSERT_NE(t, nullptr) << engine.resources().lastError();
  GameObject& rapt = engine.Instantiate(*t);
  Animator* a = rapt.GetComponent<Animator>();
  ASSERT_NE(a, nullptr);
  EXPECT_FLOAT_EQ(a->speed, 1.5f);
  EXPECT_EQ(a->cullingMode, AnimatorCullingMode::CullCompletely);
  // Checked before any step: the new instance must already be bound and in its default state.
  EXPECT_TRUE(a->isBound());
  EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Rapt|Idle"));
  // Compares pointers, not contents: loading by the same name must yield the one shared
  // controller.
  EXPECT_EQ(a->runtimeController(), engine.resources().LoadAsset<AnimatorController>("Rapt").get());
}

TEST_F(ControllerFiles, BrokenFilesNameWhatIsWrong) {
  struct Case {
    const char* text;
    // A fragment to find anywhere in the error; the leading file name is checked separately.
    const char* message;
  } cases[] = {
      {R"({ "states": [ { "name": "A", "length": 1, "transitions": [ { "to": "B", "hasExitTime": true } ] } ] })",
       "destination state 'B' does not exist"},
      {R"({ "states": [ { "name": "A", "lenght": 1 } ] })", "unknown key 'lenght'"},
      {R"({ "parameters": [ { "name": "M", "type": "Integer" } ], "states": [ { "name": "A" } ] })",
       "type must be Int, Float, Bool or Trigger"},
      {R"({ "states": [ { "name": "A", "clip": "Nope" } ] })", "clip 'Nope' is not in 'clips'"},
      {R"({ "parameters": [ { "name": "M", "type": "Int" } ],
            "states": [ { "name": "A", "transitions": [ { "to": "A", "conditions": [["M", "Sometimes", 1]] } ] } ] })",
       "unknown condition mode 'Sometimes'"},
      {R"({ "states": [ { "name": "A", "length": -1 } ] })", "negative"},
      {R"({ "states": [] })", "has no states"},
      {R"({ "states": [ { "name": "A" } ], "defaultState": "B" })", "default state 'B' does not exist"},
      {R"({ "states": [ { "name": "A" )", "parse error"},
  };
  for (const Case& k : cases) {
    std::string error;
    EXPECT_EQ(ParseAnimatorController(k.text, "Test.json", &error), nullptr) << k.text;
    EXPECT_NE(error.find(k.message), std::string::npos) << error;
    // A backward search from position 0 can match only at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(error.rfind("Test.json", 0), 0u) << error;  // names the file first
  }
  LogCapture log(false);
  EXPECT_EQ(engine.resources().LoadAsset<AnimatorController>("Missing"), nullptr);
  // The second request returns null as well but adds no error, so the count below stays at one.
  EXPECT_EQ(engine.resources().LoadAsset<AnimatorController>("Missing"), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, "Animator controller 'Missing' could not be loaded"));
}

}  // namespace
}  // namespace vel
