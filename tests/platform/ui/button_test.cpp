/*
 * Checks how a button's onClick event runs its two kinds of handler: persistent calls, looked up
 * by registered method name on a target component, and listeners added from code. The fixture
 * wires both kinds to one Counter, whose counts and order list show what ran. Tests then trigger
 * the event by a tap, by Press or by Invoke, and cover removal, copying, broken calls and changes
 * made while it runs.
 */
#include "ui_fixture.h"

#include "platform/core/component_registry.h"

namespace vel::test {
namespace {

// A scene component with methods that scene data may wire to a button.
class Counter : public Component {
public:
  int hits = 0;
  int total = 0;
  std::vector<std::string> order;
  void Hit() {
    ++hits;
    order.push_back("wired");
  }
  void Add(int n) { total += n; }
};

class ButtonListenerTest : public UITest {
protected:
  ButtonListenerTest() {
    engine.components().Register<Counter>("Counter");
    // The names must match PersistentCall::method below, since wired calls find their method by
    // this string.
    engine.components().RegisterMethod<Counter>("Hit", &Counter::Hit);
    engine.components().RegisterMethod<Counter>("Add", &Counter::Add);
    counter = &engine.CreateGameObject("Logic").AddComponent<Counter>();
    button = &MakeButton("Play", {400, 300}, {100, 40});
    PersistentCall hit;
    hit.target = counter;
    hit.method = "Hit";
    PersistentCall add;
    add.target = counter;
    add.method = "Add";
    add.mode = 1;
    add.intArgument = 5;
    button->onClick.persistentCalls = {hit, add};
    button->onClick.AddListener([this] {
      ++codeCalls;
      counter->order.push_back("code");
    });
    Frame();
  }
  Counter* counter;
  Button* button;
  int codeCalls = 0;
};

TEST_F(ButtonListenerTest, ClickRunsWiredCallsThenCodeListeners) {
  TapAt({400, 300});
  EXPECT_EQ(counter->hits, 1);
  // Add received the stored argument 5 once.
  EXPECT_EQ(counter->total, 5);
  EXPECT_EQ(codeCalls, 1);
  EXPECT_EQ(counter->order, (std::vector<std::string>{"wired", "code"}));
}

TEST_F(ButtonListenerTest, RemoveAllListenersKeepsSceneWiredCalls) {
  button->onClick.RemoveAllListeners();
  // listenerCount covers listeners added from code only; the two wired calls are counted
  // separately.
  EXPECT_EQ(button->onClick.listenerCount(), 0u);
  EXPECT_EQ(button->onClick.GetPersistentEventCount(), 2);
  TapAt({400, 300});
  EXPECT_EQ(counter->hits, 1);
  EXPECT_EQ(counter->total, 5);
  EXPECT_EQ(codeCalls, 0);
}

TEST_F(ButtonListenerTest, ListenersAreRemovedByIdOrByObjectAndMethod) {
  int a = 0;
  const ListenerId id = button->onClick.AddListener([&] { ++a; });
  button->onClick.AddListener(counter, &Counter::Hit);
  button->onClick.RemoveListener(id);
  button->Press();
  EXPECT_EQ(a, 0);
  EXPECT_EQ(counter->hits, 2);  // wired and code-added
  // Removes the listener added for this object and method, while the wired call to the same Hit
  // stays: 2 hits become 3, not 4.
  button->onClick.RemoveListener(counter, &Counter::Hit);
  button->Press();
  EXPECT_EQ(counter->hits, 3);  // wired only
}

TEST_F(ButtonListenerTest, ACopyKeepsWiredCallsRetargetedButNotCodeListeners) {
  // The counter lives under the button so the copy's wired calls point at the copy's counter.
  GameObject& panel = engine.CreateGameObject("Panel", &canvasObject->transform());
  button->transform().SetParent(&panel.transform(), false);
  Counter& local = button->gameObject().AddComponent<Counter>();
  PersistentCall call;
  call.target = &local;
  call.method = "Hit";
  // Replaces the fixture's calls, whose target lies outside the button and would not be copied
  // with it.
  button->onClick.persistentCalls = {call};
  GameObject& copy = engine.Instantiate(button->gameObject());
  Button* copied = copy.GetComponent<Button>();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->onClick.listenerCount(), 0u);
  ASSERT_EQ(copied->onClick.GetPersistentEventCount(), 1);
  EXPECT_EQ(copied->onClick.persistentCalls[0].target.get(), copy.GetComponent<Counter>());
  copied->onClick.Invoke();
  EXPECT_EQ(copy.GetComponent<Counter>()->hits, 1);
  EXPECT_EQ(local.hits, 0);
  EXPECT_EQ(codeCalls, 0);
}

TEST_F(ButtonListenerTest, WiredCallToAMissingTargetOrMethodWarnsAndTheRestRun) {
  PersistentCall bad;
  bad.target = counter;
  bad.method = "Explode";
  PersistentCall gone;  // no target
  gone.method = "Hit";
  // The broken calls go in front, so hits reaching 1 proves that the valid ones after them still
  // run.
  button->onClick.persistentCalls.insert(button->onClick.persistentCalls.begin(), {bad, gone});
  LogCapture log(false);
  button->onClick.Invoke();
  EXPECT_TRUE(log.ContainsSubstring("has no method 'Explode'"));
  EXPECT_TRUE(log.Contains("Wired call 'Hit' has no target"));
  EXPECT_EQ(counter->hits, 1);
  EXPECT_EQ(codeCalls, 1);
}

TEST_F(ButtonListenerTest, ListenersRemovedDuringAClickDoNotRunAfterIt) {
  int later = 0;
  // Code listeners run in the order added: codeCalls becomes 1, this one empties the list, and
  // later is skipped. The second Invoke finds only the wired calls, so hits reaches 2 while
  // codeCalls stays 1.
  button->onClick.AddListener([this] { button->onClick.RemoveAllListeners(); });
  button->onClick.AddListener([&] { ++later; });
  button->onClick.Invoke();
  EXPECT_EQ(codeCalls, 1);
  EXPECT_EQ(later, 0);  // removed before its turn
  button->onClick.Invoke();
  EXPECT_EQ(codeCalls, 1);
  EXPECT_EQ(counter->hits, 2);
}

}  // namespace
}  // namespace vel::test
