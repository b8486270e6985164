#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace vel {
namespace {

// What a component sees of the world when the engine that owns it goes away.
struct Witness {
  std::vector<std::string> order;            // OnDestroy, by object name
  std::vector<std::string> foundDuringLast;  // what Find and the scene's roots showed the last one
  bool earlierRefNull = false;
  bool madeOneFreed = false;
};

struct Watcher : Component {
  Witness* w = nullptr;
  Ref<GameObject> earlier;  // an object freed before this one
  bool makeOne = false;     // makes a new object while being destroyed
  bool last = false;
  void OnDestroy() override {
    w->order.push_back(gameObject().name());
    if (earlier.get() == nullptr && w->order.size() > 1) w->earlierRefNull = true;
    if (makeOne) {
      GameObject& late = engine().CreateGameObject("made in teardown");
      Watcher& lw = late.AddComponent<Watcher>();
      lw.w = w;
    }
    if (last) {
      for (const char* name : {"a", "a child", "b", "c", "made in teardown"})
        if (engine().Find(name)) w->foundDuringLast.push_back(name);
      for (GameObject* r : engine().activeScene().rootObjects()) w->foundDuringLast.push_back("root " + r->name());
    }
  }
};

TEST(Teardown, FreesRootsInCreationOrderChildrenFirstAndHidesWhatIsGone) {
  Witness w;
  {
    Engine e;
    auto add = [&](const char* name, Transform* parent = nullptr) -> Watcher& {
      Watcher& c = e.CreateGameObject(name, parent).AddComponent<Watcher>();
      c.w = &w;
      return c;
    };
    Watcher& a = add("a");
    add("a child", &a.transform());
    Watcher& b = add("b");
    b.earlier = &a.gameObject();
    b.makeOne = true;
    Watcher& c = add("c");
    c.last = true;
    e.Step(0.02f);
  }
  EXPECT_EQ(w.order, (std::vector<std::string>{"a child", "a", "b", "c", "made in teardown"}));
  EXPECT_TRUE(w.earlierRefNull) << "a Ref to an object freed earlier in the teardown reads null";
  // While c goes, a and b are gone; the object b made is still there and goes after it.
  EXPECT_EQ(w.foundDuringLast, (std::vector<std::string>{"c", "made in teardown", "root c", "root made in teardown"}));
}

// A teardown of many objects stays well within a test's time; quadratic bookkeeping made this
// a matter of seconds.
TEST(Teardown, ManyObjectsEachWithChildrenAndComponents) {
  int destroyed = 0;
  struct Count : Component {
    int* n = nullptr;
    void OnDestroy() override { ++*n; }
  };
  {
    Engine e;
    for (int i = 0; i < 20000; ++i) {
      GameObject& root = e.CreateGameObject("root");
      root.AddComponent<Count>().n = &destroyed;
      for (int k = 0; k < 4; ++k) e.CreateGameObject("child", &root.transform()).AddComponent<Count>().n = &destroyed;
    }
    e.Step(0.02f);
  }
  EXPECT_EQ(destroyed, 100000);
}

}  // namespace
}  // namespace vel
