/*
 * Loads scenes and templates from JSON files in a temporary folder and checks the resulting field
 * values, references, error lines and load timing. Components expose their fields by name through
 * Visit, which is the route from a JSON key to a member and also what FieldFinder walks. The
 * fixture gives each test a new engine over its own folder, and a component type has to be
 * registered before a file can name it. A failed load must leave the active scene as it was.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/engine.h"
#include "platform/log/log.h"

namespace vel {
namespace {

// A nested record rather than a component. Its fields are reported by their path from the
// component, so a wrong key here appears as 'stats.armour'.
struct Stats {
  int armor = 1;
  std::vector<float> weights;
  template <class V>
  void Visit(V& v) {
    v("armor", armor);
    v("weights", weights);
  }
};

// Mixes plain values, references to objects, transforms and components, a nested record and a list
// of references. The defaults differ from the template's values (hp 100 against 250, armor 1
// against 3), so a field that was not loaded shows up in the checks. awakeSawHead is left out of
// Visit because it is a result, not data.
struct Holder : Component {
  int hp = 100;
  float speed = 1;
  std::string label = "none";
  Vector3 offset;
  Quaternion turn;
  Ref<GameObject> head;
  Ref<Transform> bone;
  Ref<Holder> buddy;
  Stats stats;
  std::vector<Ref<GameObject>> parts;
  bool awakeSawHead = false;
  void Visit(FieldVisitor& v) override {
    v("hp", hp);
    v("speed", speed);
    v("label", label);
    v("offset", offset);
    v("turn", turn);
    v("head", head);
    v("bone", bone);
    v("buddy", buddy);
    v("stats", stats);
    v("parts", parts);
  }
  // Has to be recorded here: by the time the test can look, head would be set even if it had been
  // filled in after Awake.
  void Awake() override { awakeSawHead = static_cast<bool>(head); }
};

class SceneData : public testing::Test {
protected:
  void SetUp() override {
    // The test name keeps the folders of different tests apart. The seed can be the same from one
    // run to the next, so leftovers are removed before the folders are made.
    root_ = std::filesystem::temp_directory_path() /
            ("veldarra-scene-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
             testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "Scenes");
    std::filesystem::create_directories(root_ / "Resources" / "Dinosaurs");
    EngineSettings s;
    // Set before the engine is built, since the settings are passed to its constructor; scene and
    // resource names are then looked up below this folder.
    s.assetRoot = root_;
    engine_ = std::make_unique<Engine>(s);
    engine_->components().Register<Holder>("Holder");
  }
  void TearDown() override {
    engine_.reset();
    std::filesystem::remove_all(root_);
  }
  // The stream is a temporary, so the file is flushed and closed when the statement ends and a
  // load right after it reads the full text. Writing the same name again replaces the old content.
  void Write(const std::string& rel, const std::string& text) { std::ofstream(root_ / rel) << text; }
  std::filesystem::path root_;
  std::unique_ptr<Engine> engine_;
};

// Shows the ways to write a reference: a path from the root object ("Rex/Spine/Head"), a path from
// the component's own object ("./Spine"), "." for that object itself, and null for an empty one.
// With "buddy", "." yields the Holder on the object, because the field's type decides what is
// fetched.
const char* kTemplate = R"({ "object": {
  "name": "Rex", "tag": "Creature", "layer": 8,
  "components": [ { "type": "Holder", "hp": 250, "label": "rex", "offset": [1, 2, 3], "turn": [0, 90, 0],
                    "head": "Rex/Spine/Head", "bone": "./Spine", "buddy": ".",
                    "stats": { "armor": 3, "weights": [0.5, 1.5] }, "parts": ["Rex/Spine", null] } ],
  "children": [ { "name": "Spine", "position": [0, 1, 0],
                  "children": [ { "name": "Head", "position": [0, 0, 1] } ] } ]
} })";

TEST_F(SceneData, TemplateLoadsFieldsAndInstantiatesWithReferencesRemapped) {
  Write("Resources/Dinosaurs/Rex.json", kTemplate);
  const GameObject* t = engine_->resources().Load("Dinosaurs/Rex");
  ASSERT_NE(t, nullptr) << engine_->resources().lastError();
  EXPECT_EQ(t->GetComponent<Holder>()->hp, 250);

  GameObject& a = engine_->Instantiate(*t, {10, 0, 0}, Quaternion::identity);
  GameObject& b = engine_->Instantiate(*t, {20, 0, 0}, Quaternion::identity);
  Holder* ha = a.GetComponent<Holder>();
  ASSERT_NE(ha, nullptr);
  EXPECT_EQ(a.name(), "Rex(Clone)");
  EXPECT_EQ(a.tag(), "Creature");
  EXPECT_EQ(a.layer(), 8);
  EXPECT_EQ(ha->label, "rex");
  EXPECT_EQ(ha->offset, Vector3(1, 2, 3));
  EXPECT_EQ(ha->stats.armor, 3);
  EXPECT_EQ(ha->stats.weights, (std::vector<float>{0.5f, 1.5f}));
  EXPECT_TRUE(ha->awakeSawHead) << "fields are in place before Awake";
  // Internal references point into the copy, not the template or the other copy.
  ASSERT_TRUE(ha->head);
  EXPECT_EQ(&ha->head->transform().root(), &a.transform());
  EXPECT_EQ(ha->bone.get(), a.transform().Find("Spine"));
  EXPECT_EQ(ha->buddy.get(), ha);
  ASSERT_EQ(ha->parts.size(), 2u);
  EXPECT_EQ(ha->parts[0].get(), &a.transform().Find("Spine")->gameObject());
  EXPECT_FALSE(ha->parts[1]);
  EXPECT_NE(b.GetComponent<Holder>()->head.get(), ha->head.get());
  // The offsets add up along the parents: root (10, 0, 0), Spine (0, 1, 0) and Head (0, 0, 1) put
  // the head at (10, 1, 1).
  EXPECT_NEAR(ha->head->transform().position().x, 10, 1e-5);
  EXPECT_NEAR(ha->head->transform().position().z, 1, 1e-5);
  // Just the two copies count as roots; the loaded template is not part of the active scene.
  EXPECT_EQ(engine_->activeScene().rootObjects().size(), 2u);
}

TEST_F(SceneData, ExternalReferencesStayWhenCopying) {
  GameObject& world = engine_->CreateGameObject("World");
  GameObject& proto = engine_->CreateGameObject("Proto");
  Holder& h = proto.AddComponent<Holder>();
  // World is outside Proto's own tree, so the copy has no counterpart to redirect the reference to
  // and must keep the original target.
  h.head = Ref<GameObject>(&world);
  h.hp = 7;
  GameObject& copy = engine_->Instantiate(proto);
  EXPECT_EQ(copy.GetComponent<Holder>()->head.get(), &world);
  EXPECT_EQ(copy.GetComponent<Holder>()->hp, 7);
}

// One broken file. The strings in mentions must all occur in the single error line, in no set
// order; a null text stands for the generated, deeply nested file.
struct BadCase {
  const char* name;
  const char* text;
  std::vector<const char*> mentions;
};

TEST_F(SceneData, BrokenScenesNameFileObjectAndFieldAndLoadNothing) {
  // The number cases fail at different limits. 1e400 is too large even for a double; 1e39 fits a
  // double but not a float, which ends near 3.4e38; 4294967297 is 2^32 + 1, which would wrap to 1
  // if cut down to 32 bits.
  const BadCase cases[] = {
      {"parse", R"({ "objects": [ { "name": "A", } )", {"Broken.json"}},
      {"unknown component",
       R"({ "objects": [ { "name": "Cam", "components": [ { "type": "Nope" } ] } ] })",
       {"Broken.json", "'Cam'", "'Nope'", "unknown component"}},
      {"unknown field",
       R"({ "objects": [ { "name": "P", "children": [ { "name": "Q",
          "components": [ { "type": "Holder", "hpp": 3 } ] } ] } ] })",
       {"Broken.json", "'P/Q'", "'Holder'", "'hpp'", "unknown field"}},
      {"wrong type",
       R"({ "objects": [ { "name": "P", "components": [ { "type": "Holder", "hp": "lots" } ] } ] })",
       {"'P'", "'hp'", "integer"}},
      {"nested unknown",
       R"({ "objects": [ { "name": "P", "components": [ { "type": "Holder",
          "stats": { "armour": 2 } } ] } ] })",
       {"'stats.armour'", "unknown field"}},
      {"dangling reference",
       R"({ "objects": [ { "name": "P", "components": [ { "type": "Holder",
          "head": "P/Missing" } ] } ] })",
       {"'head'", "P/Missing"}},
      {"bad layer", R"({ "objects": [ { "name": "P", "layer": 40 } ] })", {"'P'", "layer"}},
      {"number no double holds",
       R"({ "objects": [ { "name": "P", "position": [0, 1e400, 0] } ] })",
       {"Broken.json", "out_of_range"}},
      {"number no float holds",
       R"({ "objects": [ { "name": "P", "position": [0, 1e39, 0] } ] })",
       {"Broken.json", "'P'", "'position'", "1e+39"}},
      {"field number no float holds",
       R"({ "objects": [ { "name": "P", "components": [ { "type": "Holder",
          "offset": [1, -1e39, 0] } ] } ] })",
       {"Broken.json", "'offset'", "out of range"}},
      {"integer no int holds",
       R"({ "objects": [ { "name": "P", "components": [ { "type": "Holder",
          "hp": 4294967297 } ] } ] })",
       {"Broken.json", "'hp'", "4294967297", "out of range"}},
      {"children nested 100000 deep", nullptr, {"Broken.json", "nesting deeper than 256 levels"}},
  };
  // The text is well formed, so depth is the one reason to refuse it. Each of the 100000 objects
  // adds an object level and an array level, far beyond the limit of 256; a reader that recursed
  // without a limit could run out of stack here.
  std::string deep = R"({ "objects": [ )";
  for (int i = 0; i < 100000; ++i) deep += R"({ "name": "N", "children": [ )";
  for (int i = 0; i < 100000; ++i) deep += "] }";
  deep += " ] }";
  ASSERT_TRUE(engine_->sceneManager().LoadSceneNow("MenuScene") == false);  // not written: refused
  // Gives the failing loads something to lose: Keep must still be found after each of them.
  Write("Scenes/Good.json", R"({ "objects": [ { "name": "Keep" } ] })");
  ASSERT_TRUE(engine_->sceneManager().LoadSceneNow("Good"));
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    Write("Scenes/Broken.json", c.text ? c.text : deep);
    // Created anew for each case, so the count of one error covers this load alone.
    LogCapture log;
    EXPECT_FALSE(engine_->sceneManager().LoadSceneNow("Broken"));
    ASSERT_EQ(log.Count(LogLevel::Error), 1u);
    const std::string& line = log.lines().back().text;
    for (const char* m : c.mentions) EXPECT_NE(line.find(m), std::string::npos) << line << " lacks " << m;
    EXPECT_EQ(engine_->sceneManager().activeSceneName(), "Good");
    EXPECT_NE(engine_->Find("Keep"), nullptr);
    EXPECT_EQ(engine_->templateScene().objectCount(), 0u) << "nothing half-built stays behind";
  }
}

TEST_F(SceneData, SceneLoadReplacesObjectsAndRaisesLoaded) {
  Write("Scenes/One.json", R"({ "objects": [ { "name": "A" } ] })");
  Write("Resources/Dinosaurs/Rex.json", kTemplate);
  Write("Scenes/Two.json", R"({ "objects": [ { "name": "B" },
      { "template": "Dinosaurs/Rex", "name": "Player", "position": [5, 0, 0],
        "components": [ { "type": "Holder", "hp": 9 } ] } ] })");
  std::vector<std::string> loaded;
  engine_->sceneManager().sceneLoaded.Add(this, 1, [&](Scene& s) { loaded.push_back(s.name()); });
  ASSERT_TRUE(engine_->sceneManager().LoadSceneNow("One"));
  engine_->sceneManager().LoadScene("Two");
  EXPECT_NE(engine_->Find("A"), nullptr) << "a requested load waits for the end of the frame";
  engine_->Step(0.02f);
  EXPECT_EQ(engine_->Find("A"), nullptr);
  ASSERT_NE(engine_->Find("Player"), nullptr);
  Holder* h = engine_->Find("Player")->GetComponent<Holder>();
  EXPECT_EQ(h->hp, 9) << "scene values override the template's";
  EXPECT_EQ(h->label, "rex");
  // The template spells this path with its own name, "Rex/Spine/Head", yet the reference still
  // lands inside the object after the scene renames it to Player.
  EXPECT_EQ(&h->head->transform().root(), &engine_->Find("Player")->transform());
  EXPECT_EQ(loaded, (std::vector<std::string>{"One", "Two"}));
  EXPECT_TRUE(engine_->sceneManager().SceneExists("Two"));
  EXPECT_FALSE(engine_->sceneManager().SceneExists("Three"));
  // That path does lead to the existing Two.json, so false here means a name that steps out of the
  // folder is refused, not followed.
  EXPECT_FALSE(engine_->sceneManager().SceneExists("../Scenes/Two"));
}

TEST_F(SceneData, AsyncLoadHoldsAtNinetyPercentUntilAllowed) {
  Write("Scenes/Target.json", R"({ "objects": [ { "name": "T" } ] })");
  auto op = engine_->sceneManager().LoadSceneAsync("Target");
  // Must be set before the first Step, which could otherwise finish the load. While it is false,
  // progress stays at 0.9 however many frames pass, and the old scene remains.
  op->allowSceneActivation = false;
  for (int i = 0; i < 5; ++i) engine_->Step(0.02f);
  EXPECT_FLOAT_EQ(op->progress, 0.9f);
  EXPECT_FALSE(op->isDone);
  EXPECT_EQ(engine_->Find("T"), nullptr);
  op->allowSceneActivation = true;
  engine_->Step(0.02f);
  EXPECT_TRUE(op->isDone);
  EXPECT_NE(engine_->Find("T"), nullptr);
}

TEST_F(SceneData, WiredCallsReachRegisteredMethods) {
  struct Target : Component {
    int hits = 0;
    std::string last;
    void Hit() { ++hits; }
    void Say(std::string s) { last = std::move(s); }
  };
  engine_->components().Register<Target>("Target");
  // A wired call holds its method as text, so a method can be reached only under a name registered
  // for its type.
  engine_->components().RegisterMethod<Target>("Hit", &Target::Hit);
  engine_->components().RegisterMethod<Target, std::string>("Say", &Target::Say);
  GameObject& go = engine_->CreateGameObject("t");
  Target& t = go.AddComponent<Target>();
  PersistentCall hit;
  hit.target = Ref<Component>(&t);
  hit.method = "Hit";
  // Starts as a copy of hit and so keeps the same target; the same goes for missing, which differs
  // in its method name alone.
  PersistentCall say = hit;
  say.method = "Say";
  say.mode = 3;
  say.stringArgument = "hola";
  PersistentCall missing = hit;
  missing.method = "Nope";
  EXPECT_TRUE(hit.Invoke(engine_->components()));
  EXPECT_TRUE(say.Invoke(engine_->components()));
  // Capturing starts after the two good calls, so the one warning belongs to the unknown method,
  // which returns false and leaves the target untouched.
  LogCapture log;
  EXPECT_FALSE(missing.Invoke(engine_->components()));
  EXPECT_EQ(t.hits, 1);
  EXPECT_EQ(t.last, "hola");
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
}

}  // namespace
}  // namespace vel

namespace vel {
namespace {

// The finder is itself a visitor: passed through Visit, it keeps the address of the field whose
// name and type match. That pointer leads to the live member, so it is valid only while the
// component exists.
TEST(FieldFinder, PointsAtTheFieldItself) {
  struct Slots : Component {
    int count = 3;
    float weight = 1.5f;
    Asset<int> clip;
    void Visit(FieldVisitor& v) override {
      v("count", count);
      v("weight", weight);
      v("clip", clip);
    }
  } slots;
  FieldFinder<int> count("count");
  slots.Visit(count);
  ASSERT_EQ(count.found, &slots.count);
  // Searching by the base type finds an Asset<int>, so a caller need not know what kind of asset
  // the field holds.
  FieldFinder<AssetRefBase> clip("clip");
  slots.Visit(clip);
  EXPECT_EQ(clip.found, &slots.clip);
  FieldFinder<float> missing("nope");
  slots.Visit(missing);
  EXPECT_EQ(missing.found, nullptr);
}

}  // namespace
}  // namespace vel
