/*
 * Pins down how an event tells its handlers apart and what happens when handlers change during a
 * raise. Each test adds handlers under an owner plus a method or an integer key, raises the event,
 * then reads the plain counters they touched.
 */
#include <gtest/gtest.h>

#include "platform/core/event.h"

namespace vel {
namespace {

struct Listener {
  int calls = 0;
  void OnChanged(int v) { calls += v; }
  void Other(int) {}
};

TEST(Events, HandlerIdentityIsObjectAndMethod) {
  Event<int> e;
  Listener a, b;
  e.Remove(&a, &Listener::OnChanged);  // absent: harmless
  e.Add(&a, &Listener::OnChanged);
  e.Add(&b, &Listener::OnChanged);
  e.Remove(&a, &Listener::Other);  // same object, other method: nothing removed
  e.Invoke(2);
  EXPECT_EQ(a.calls, 2);
  EXPECT_EQ(b.calls, 2);
  // Remove-then-add keeps exactly one subscription.
  e.Remove(&a, &Listener::OnChanged);
  e.Add(&a, &Listener::OnChanged);
  e.Invoke(1);
  EXPECT_EQ(a.calls, 3);
  e.RemoveAll(&b);
  e.Invoke(1);
  EXPECT_EQ(b.calls, 3);
  EXPECT_EQ(e.count(), 1u);
}

TEST(Events, HandlersMayUnsubscribeWhileRaised) {
  Event<> e;
  int first = 0, second = 0;
  int owner1 = 0, owner2 = 0;
  // Removing its own key from inside the call must not disturb the raise under way. The next raise
  // leaves first at 1 and reaches owner2's handler.
  e.Add(&owner1, 0, [&] {
    ++first;
    e.Remove(&owner1, 0);
    e.Add(&owner2, 0, [&] { ++second; });
  });
  e.Invoke();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0) << "handlers added during a raise wait for the next one";
  e.Invoke();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
}

}  // namespace
}  // namespace vel
