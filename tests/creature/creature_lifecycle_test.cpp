// Start-up, the registry of live creatures, and the constraint restore after a dash.
#include <gtest/gtest.h>

#include "creature_fixture.h"
#include "platform/log/log.h"
#include "platform/physics/terrain.h"

namespace vel::test {
namespace {

// Destroys its target from its own update, before later components update.
class Destroyer : public Component {
public:
  // Armed by the test between steps; while it is null, `Update` does nothing.
  Ref<GameObject> target;
  bool immediate = false;
  void Update() override {
    if (!target) return;
    if (immediate)
      engine().DestroyImmediate(target.get());
    else
      engine().Destroy(target.get());
    // Disarms the component, so one assignment destroys one object.
    target = nullptr;
  }
};

// Records what a creature's neighbour scan sees during the update pass.
class Watcher : public Component {
public:
  Ref<Creature> watched;
  // One count per frame, the newest at the back.
  std::vector<size_t> seen;
  void Update() override {
    size_t n = 0;
    CreatureRegistry::Of(engine()).ForEachOther(watched.get(), [&](Creature&) {
      ++n;
      // Returning true keeps the scan going, so `n` counts the neighbours instead of stopping at
      // the first.
      return true;
    });
    seen.push_back(n);
  }
};

// Membership follows start-up and destruction, not construction: a creature is absent until the
// step that starts it and stays listed until a deferred destruction is carried out.
TEST(CreatureRegistry, JoinsWhenStartedOnceAndLeavesWhenDestroyed) {
  CreatureWorld w;
  TestLP& a = w.Make({.name = "A"});
  EXPECT_FALSE(w.registry().Contains(a)) << "listed before its start";
  w.Step();
  EXPECT_TRUE(w.registry().Contains(a));
  a.Start();  // a second start-up
  // Checks the raw entries, so a duplicate left by the second `Start` would show.
  EXPECT_EQ(w.registry().entries().size(), 1u);

  TestLP& b = w.Make({.name = "B"});
  w.Step();
  ASSERT_EQ(w.registry().count(), 2u);
  EXPECT_EQ(w.registry().entries()[0].get(), &a) << "start order";
  EXPECT_EQ(w.registry().entries()[1].get(), &b);

  w.engine.Destroy(&a.gameObject());
  EXPECT_TRUE(w.registry().Contains(a)) << "deferred destruction keeps it until the frame ends";
  // Completes the destruction. `a` refers to a dead object from here on, so the checks below use
  // `b` alone.
  w.Step();
  EXPECT_EQ(w.registry().count(), 1u);
  EXPECT_EQ(w.registry().entries().size(), 1u);
  EXPECT_EQ(w.registry().entries()[0].get(), &b);
}

// Runs the same scene with both ways of destroying. The destroyer is added before the watcher on
// the same object, so in one frame the removal is requested first and the scan follows.
TEST(CreatureRegistry, DestructionInTheMiddleOfAFrame) {
  for (bool immediate : {false, true}) {
    SCOPED_TRACE(immediate ? "DestroyImmediate" : "Destroy");
    CreatureWorld w;
    GameObject& tools = w.engine.CreateGameObject("Tools");
    Destroyer& destroyer = tools.AddComponent<Destroyer>();  // updates before the watcher
    destroyer.immediate = immediate;
    Watcher& watcher = tools.AddComponent<Watcher>();
    TestLP& a = w.Make({.name = "A"});
    TestLP& b = w.Make({.name = "B"});
    TestLP& c = w.Make({.name = "C"});
    watcher.watched = &a;
    w.Step();
    // A sees B and C; the scan leaves out the watched creature itself.
    ASSERT_EQ(watcher.seen.back(), 2u);

    destroyer.target = &b.gameObject();
    w.Step();
    // Destroy waits for the frame's end: the scan later in the frame still sees B.
    EXPECT_EQ(watcher.seen.back(), immediate ? 1u : 2u);
    // One frame later the two ways agree.
    w.Step();
    EXPECT_EQ(watcher.seen.back(), 1u);
    // B's slot is gone from the entries, and A and C keep their start order.
    ASSERT_EQ(w.registry().entries().size(), 2u);
    EXPECT_EQ(w.registry().entries()[0].get(), &a);
    EXPECT_EQ(w.registry().entries()[1].get(), &c);
  }
}

TEST(CreatureStart, NotFoundByNeighboursBeforeItHasStarted) {
  CreatureWorld w;
  // Has to start on its own first: its head is found at start-up, and the carcass is placed by
  // that position.
  TestLP& eater = w.Make({.name = "Eater"});
  w.Step();
  ASSERT_TRUE(eater.Head);
  // A carcass placed at the eater's head this frame.
  TestLP& carcass = w.Make({.name = "Carcass", .position = eater.Head->position()});
  carcass.isDead = true;
  // The carcass is dead and in place but not yet started, so it is not in the registry and the
  // scan misses it.
  EXPECT_FALSE(eater.CanEat());
  w.Step();
  EXPECT_TRUE(eater.CanEat());
}

struct HeadCase {
  const char* name;
  std::vector<const char*> nodes;  // names of the nodes under the first bone
  bool inactiveFirst;              // the first node is inactive
  const char* expected;            // null: none found
};

// The search runs at start-up, so the nodes are added between `Make` and the step. It accepts
// "head" anywhere in a name in either case, as "UpperHEAD_jnt" and "Headgear" show, and takes the
// first active match.
TEST(CreatureStart, HeadSearch) {
  const std::vector<HeadCase> cases = {
      {"case ignored", {"Neck", "UpperHEAD_jnt"}, false, "UpperHEAD_jnt"},
      {"first match wins", {"head_top", "Head"}, false, "head_top"},
      {"inactive nodes skipped", {"Head_hidden", "Headgear"}, true, "Headgear"},
      {"no match", {"Neck", "Jaw"}, false, nullptr},
  };
  for (const HeadCase& hc : cases) {
    SCOPED_TRACE(hc.name);
    CreatureWorld w;
    // Leaves out the fixture's own head node, which would otherwise match too.
    TestLP& c = w.Make({.withHead = false});
    // Root, then species node, then the first bone.
    Transform* bone = c.transform().GetChild(0)->GetChild(0);
    bool first = true;
    for (const char* n : hc.nodes) {
      GameObject& node = w.engine.CreateGameObject(n, bone);
      if (first && hc.inactiveFirst) node.SetActive(false);
      first = false;
    }
    w.Step();
    if (hc.expected) {
      ASSERT_TRUE(c.Head);
      EXPECT_EQ(c.Head->gameObject().name(), hc.expected);
    } else {
      EXPECT_FALSE(c.Head);
    }
  }
}

TEST(CreatureStart, HeadSetInTheTemplateIsKept) {
  CreatureWorld w;
  TestLP& c = w.Make();
  Transform* prefix = c.transform().GetChild(0);
  // The species node does not match by name, and a proper "UpperHEAD_jnt" exists below it, so a
  // search that ignored the preset value would show up as a different node.
  c.Head = prefix;
  w.Step();
  EXPECT_EQ(c.Head.get(), prefix);
}

// The mask is 1 shifted by the layer number, with the count wrapping at 32: layer 40 acts as 40 -
// 32 = 8 and gives 256. Layer 31 sets the sign bit, so its mask is negative as an int.
TEST(CreatureStart, TreeLayerBecomesAMaskOnce) {
  const std::pair<int, int> cases[] = {{8, 256}, {40, 256}, {0, 1}, {31, static_cast<int>(1u << 31)}};
  for (auto [layer, mask] : cases) {
    SCOPED_TRACE(layer);
    CreatureWorld w;
    TestLP& c = w.Make();
    c.treeLayer = layer;
    w.Step();
    EXPECT_EQ(c.treeLayer, mask);
    // A second conversion would be visible: 256 wraps to a shift of 0 and would turn the mask into
    // 1.
    c.InitializeStandalone();  // a repeated start-up keeps the mask
    EXPECT_EQ(c.treeLayer, mask);
  }
}

TEST(CreatureStart, FindsTheCameraAndTheTerrain) {
  {
    // With neither camera nor terrain in the scene, the references stay empty and the start still
    // goes through.
    CreatureWorld w;
    TestLP& c = w.Make();
    w.Step();
    EXPECT_FALSE(c.mainCamera);
    EXPECT_FALSE(c.t);
    EXPECT_FALSE(c.tdata);
  }
  {
    CreatureWorld w;
    GameObject& other = w.engine.CreateGameObject("Minimap camera");
    Camera& any = other.AddComponent<Camera>();
    TestLP& c = w.Make();
    w.Step();
    EXPECT_EQ(c.mainCamera.get(), &any) << "without a main camera, any camera";
  }
  {
    // Only a camera that is enabled on an active object counts, tagged or not.
    CreatureWorld w;
    GameObject& off = w.engine.CreateGameObject("Switched off");
    // Two candidates are ruled out in different ways: this one by its disabled component, the
    // tagged one below by its inactive object. The untagged minimap camera is what remains.
    off.AddComponent<Camera>().SetEnabled(false);
    Camera& hidden = w.MakeCamera({0, 10, -20}, {0, 0, 0});
    hidden.gameObject().SetActive(false);
    GameObject& other = w.engine.CreateGameObject("Minimap camera");
    Camera& any = other.AddComponent<Camera>();
    TestLP& c = w.Make();
    w.Step();
    EXPECT_EQ(c.mainCamera.get(), &any);
  }
  {
    CreatureWorld w;
    // Created before the main camera, so picking the first camera found would give the wrong one;
    // the tag has to decide.
    GameObject& other = w.engine.CreateGameObject("Minimap camera");
    other.AddComponent<Camera>();
    Camera& main = w.MakeCamera({0, 10, -20}, {0, 0, 0});
    GameObject& ground = w.engine.CreateGameObject("Terrain");
    ground.transform().SetPosition({-50, 0, -50});
    Terrain& terrain = ground.AddComponent<Terrain>();
    TestLP& c = w.Make();
    w.Step();
    EXPECT_EQ(c.mainCamera.get(), &main);
    EXPECT_EQ(c.t.get(), &terrain);
    EXPECT_EQ(c.tdata, terrain.terrainData());
    EXPECT_EQ(c.tpos, Vector3(-50, 0, -50));
    EXPECT_FLOAT_EQ(c.tres, static_cast<float>(terrain.heightmapResolution()));
  }
}

TEST(CreatureStart, SpeciesLoopPhaseAndMissingPartsReported) {
  CreatureWorld w;
  // In place before the step, because the missing head is reported during start-up.
  LogCapture log(false);
  TestLP& c = w.Make({.specie = "Ptera", .withHead = false});
  w.Step();
  // Taken from the name of the root's first child; the root itself is still called "Rex".
  EXPECT_EQ(c.specie, "Ptera");
  EXPECT_GE(c.loop, 0);
  EXPECT_LE(c.loop, 100);  // drawn from 0-99, then counted once by the step
  EXPECT_TRUE(log.ContainsSubstring(LogLevel::Warning, "no head bone"));

  // A stripped template starts without crashing and keeps what it cannot derive.
  TestLP& bare = w.Make({.name = "Bare",
                         .withBody = false,
                         .withAnimator = false,
                         .withRenderer = false,
                         .withBone = false,
                         .audioSources = 0});
  w.Steps(3);
  EXPECT_FLOAT_EQ(bare.size, 1.0f);
  // There is no bone to measure, so the height stays at zero, while the size still comes from the
  // root's scale.
  EXPECT_FLOAT_EQ(bare.withersSize, 0.0f);
  EXPECT_TRUE(w.registry().Contains(bare));
}

// The routine does nothing until a physics step has passed. Constraints and drag are first set to
// values unlike the arguments, so the checks can tell which of the two is put back.
TEST(CreatureStart, RestoreRigidbodySettingsAfterOneStep) {
  CreatureWorld w;
  TestLP& c = w.Make();
  w.Step();
  c.body->constraints = RigidbodyConstraints::FreezeAll;
  c.body->drag = 9;
  c.StartRoutine(c.RestoreRigidbodySettings(RigidbodyConstraints::FreezeRotation, 0.5f));
  EXPECT_EQ(c.body->constraints, RigidbodyConstraints::FreezeAll) << "waits for the physics step";
  w.Step();
  EXPECT_EQ(c.body->constraints, RigidbodyConstraints::FreezeRotation);
  EXPECT_FLOAT_EQ(c.body->drag, 9.0f) << "drag is not restored";
}

}  // namespace
}  // namespace vel::test
