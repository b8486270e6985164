#include <cmath>
#include <cstring>
#include <limits>

#include "animator_fixture.h"

namespace vel {
namespace {

bool SameBits(const Quaternion& a, const Quaternion& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The world rotation of a bone holding `local`, walked from the bone up as without a cache.
Quaternion FreshRotation(const Transform& t, Quaternion local) {
  for (const Transform* p = t.parent(); p; p = p->parent()) local = p->localRotation() * local;
  return local;
}

// After animation, records the neck's local and world rotation; then leaves it at a value of
// the case's kind, for the next pose write to replace.
struct Disturber : Component {
  Transform* neck = nullptr;
  Quaternion leave;
  std::vector<Quaternion> local, world;
  void LateUpdate() override {
    local.push_back(neck->localRotation());
    world.push_back(neck->rotation());
    neck->SetLocalRotation(leave);
  }
};

// A state without a clip puts every bone back to its rest pose, bit for bit, whatever a bend
// left: also a value equal to the rest pose but for the sign of a zero, and NaNs. The world
// pose read afterwards is that of the rest pose.
TEST_F(AnimatorTest, AStateWithoutAClipRestoresTheRestPoseBitForBit) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  Creature probe = MakeCreature();
  const Quaternion rest = probe.neck->localRotation();  // Euler(10, 0, 0): y and z are +0
  ASSERT_FALSE(std::signbit(rest.y));
  struct Case {
    const char* what;
    Quaternion leave;
  };
  const Case cases[] = {
      {"a bend", rest * Quaternion::Euler(0, 25, 0)},
      {"the rest pose itself", rest},
      {"-0 where the rest pose has +0", Quaternion(rest.x, -0.0f, -0.0f, rest.w)},
      {"NaNs", Quaternion(nan, nan, nan, nan)},
  };
  for (const Case& c : cases) {
    Creature rex = MakeCreature({0, 0, 10}, MakeRexController(), std::string("Rex ") + c.what);
    Disturber& d = rex.root->AddComponent<Disturber>();
    d.neck = rex.neck;
    d.leave = c.leave;
    Steps(4);  // idles: Rex|Idle has no clip
    ASSERT_EQ(d.local.size(), 4u) << c.what;
    for (size_t i = 0; i < d.local.size(); ++i) {
      EXPECT_TRUE(SameBits(d.local[i], rest)) << c.what << ", frame " << i << ": " << ToString(d.local[i]);
      const Quaternion fresh = FreshRotation(*rex.neck, rest);
      EXPECT_TRUE(SameBits(d.world[i], fresh)) << c.what << ", frame " << i << ": " << ToString(d.world[i]);
    }
    // The -0 case really differs from the rest pose in its bits, though == calls it equal.
    if (std::signbit(c.leave.y)) {
      EXPECT_TRUE(c.leave.y == rest.y);
      EXPECT_FALSE(SameBits(c.leave, rest));
    }
  }
}

}  // namespace
}  // namespace vel
