/*
 * Checks when destroyed objects really go and what goes with them. Destroying is a request carried
 * out at the end of a frame, so the tests step the engine and watch Ref handles, which turn false
 * once their target is gone. Delays, children, single components and objects kept across a scene
 * unload are covered in turn.
 */
#include <gtest/gtest.h>

#include "platform/core/engine.h"

namespace vel {
namespace {

struct Marker : Component {
  // May stay null, in which case the destruction is not counted.
  int* destroyed = nullptr;
  void OnDestroy() override {
    if (destroyed) ++*destroyed;
  }
};

TEST(Destroy, IsDeferredToTheEndOfTheFrameAndNullsRefs) {
  Engine e;
  GameObject& go = e.CreateGameObject("victim");
  int destroyed = 0;
  go.AddComponent<Marker>().destroyed = &destroyed;
  Ref<GameObject> ref(&go);
  Ref<Marker> cref(go.GetComponent<Marker>());
  e.Destroy(&go);
  e.Destroy(&go);  // a second request is harmless
  EXPECT_TRUE(ref);
  EXPECT_TRUE(go.destroyRequested());
  EXPECT_EQ(destroyed, 0);
  e.Step(0.02f);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(cref);
  // Two requests were made, but OnDestroy ran once.
  EXPECT_EQ(destroyed, 1);
}

TEST(Destroy, DelayCountsScaledSeconds) {
  Engine e;
  GameObject& go = e.CreateGameObject("blood");
  Ref<GameObject> ref(&go);
  e.Destroy(&go, 1.0f);
  for (int i = 0; i < 40; ++i) e.Step(0.02f);
  EXPECT_TRUE(ref);
  e.time().timeScale = 0;
  for (int i = 0; i < 100; ++i) e.Step(0.02f);
  EXPECT_TRUE(ref) << "a delayed destroy waits while time is stopped";
  e.time().timeScale = 1;
  // The first 40 steps gave 0.8 s and the stopped ones nothing; 11 more bring the total to 1.02 s,
  // just past the delay.
  for (int i = 0; i < 11; ++i) e.Step(0.02f);
  EXPECT_FALSE(ref);
}

TEST(Destroy, ParentTakesChildrenAndAComponentCanGoAlone) {
  Engine e;
  GameObject& parent = e.CreateGameObject("parent");
  GameObject& child = e.CreateGameObject("child", &parent.transform());
  Ref<GameObject> childRef(&child);
  Marker& m = parent.AddComponent<Marker>();
  Ref<Marker> mref(&m);
  e.Destroy(&m);
  e.Step(0.02f);
  EXPECT_FALSE(mref);
  EXPECT_EQ(parent.GetComponent<Marker>(), nullptr);
  EXPECT_TRUE(childRef);
  e.Destroy(&parent);
  e.Step(0.02f);
  EXPECT_FALSE(childRef);
  EXPECT_EQ(e.activeScene().objectCount(), 0u);
}

TEST(Destroy, DestroyedMidFrameStillRunsUntilFrameEnd) {
  Engine e;
  struct Counter : Component {
    int fixed = 0;
    void FixedUpdate() override {
      // Asks for destruction in the first fixed step; the count must still reach 3, because the
      // object keeps running for the rest of the frame.
      if (++fixed == 1) engine().Destroy(&gameObject());
    }
  };
  GameObject& go = e.CreateGameObject("c");
  Counter& c = go.AddComponent<Counter>();
  Ref<Counter> ref(&c);
  int seen = 0;
  struct Watch : Component {
    Ref<Counter> target;
    int* seen;
    // Runs after the frame's fixed steps and before the removal, so it can read the final count
    // while the target still exists.
    void LateUpdate() override {
      if (target) *seen = target->fixed;
    }
  };
  GameObject& w = e.CreateGameObject("w");
  Watch& watch = w.AddComponent<Watch>();
  watch.target = ref;
  watch.seen = &seen;
  e.Step(0.06f);  // three fixed steps in one frame
  EXPECT_EQ(seen, 3);
  EXPECT_FALSE(ref);
}

TEST(Destroy, PersistentObjectsSurviveSceneUnload) {
  Engine e;
  GameObject& keep = e.CreateGameObject("keep");
  GameObject& child = e.CreateGameObject("child", &keep.transform());
  GameObject& drop = e.CreateGameObject("drop");
  e.DontDestroyOnLoad(child);  // the whole root goes
  Ref<GameObject> k(&keep), c(&child), d(&drop);
  e.UnloadActiveScene("Next");
  EXPECT_TRUE(k);
  EXPECT_TRUE(c);
  // No step follows the unload, so the objects left behind must be gone by the time the call
  // returns.
  EXPECT_FALSE(d);
  EXPECT_EQ(e.Find("keep"), &keep);
}

}  // namespace
}  // namespace vel
