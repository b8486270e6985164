#include "state_check.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/physics/rigidbody.h"

namespace vel::test {

namespace {

Vector3 Direction(const Transform& t, Dir d) {
  switch (d) {
    case Dir::Forward: return t.forward();
    case Dir::Backward: return -t.forward();
    case Dir::Right: return t.right();
    case Dir::Left: return -t.right();
    default: return Vector3::zero;
  }
}

}  // namespace

void CheckState(SpeciesWorld& w, SpeciesController& c, const StateCheck& k) {
  size_t entered = w.heard.size();
  bool inState = false;
  const bool reached = w.StepUntil(
      [&] {
        const bool now = StateOf(c) == k.state;
        if (now && !inState) entered = w.heard.size();
        inState = now;
        return now && k.measure.Holds(c.OnAnm.normalizedTime);
      },
      600);
  ASSERT_TRUE(reached) << "never in " << k.state << "; last state " << c.OnAnm.name;

  // The push of the step just taken, in the state and window the dispatch saw.
  const Vector3 expected = Direction(c.transform(), k.push) * k.force;
  EXPECT_NEAR(w.lastPush.x, expected.x, k.tolerance * k.force + 0.05f) << k.state;
  EXPECT_NEAR(w.lastPush.z, expected.z, k.tolerance * k.force + 0.05f) << k.state;
  // A Move call (even with the zero vector) eases the drag from 4 toward 2 by 6 %.
  EXPECT_NEAR(w.lastDrag, k.push == Dir::None ? 4.0f : 3.88f, 1e-3f) << k.state;
  EXPECT_EQ(c.onAttack, (k.flags & Flag::Attack) != 0) << k.state;
  EXPECT_EQ(c.onTailAttack, (k.flags & Flag::Tail) != 0) << k.state;
  EXPECT_EQ(c.isConstrained, (k.flags & Flag::Constrained) != 0) << k.state;
  EXPECT_EQ(c.onReset, (k.flags & Flag::Reset) != 0) << k.state;

  // The sounds of the state's first cycle, each at its frame.
  w.StepUntil([&] { return StateOf(c) != k.state || c.OnAnm.normalizedTime >= 1; }, 600);
  for (const Sound& s : k.sounds) {
    const bool heard =
        std::any_of(w.heard.begin() + static_cast<std::ptrdiff_t>(entered), w.heard.end(), [&](const Heard& h) {
          return h.source == s.source && h.frame == static_cast<float>(s.frame) &&
                 std::find(s.clips.begin(), s.clips.end(), h.clip) != s.clips.end();
        });
    EXPECT_TRUE(heard) << k.state << ": no " << s.clips.front() << " on " << s.source << " at frame " << s.frame;
  }
}

}  // namespace vel::test
