#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "platform/core/engine.h"

namespace vel {
namespace {

bool SameBits(const Quaternion& a, const Quaternion& b) { return std::memcmp(&a, &b, sizeof(Quaternion)) == 0; }

// Local rotations that make rounding show: off unit length, signed zeros, denormals, large and
// tiny parts, a half turn and plain bends.
std::vector<Quaternion> AwkwardRotations() {
  const float denormal = std::numeric_limits<float>::denorm_min() * 3;
  return {Quaternion::Euler(10, 20, 30),
          {-0.0f, 0.0f, -0.0f, 1.0f},
          {0.3f, -0.7f, 0.1f, 0.64f},
          {denormal, -denormal, 0.5f, -0.8660254f},
          {1e-20f, 0.9999999f, -0.0f, 1e-7f},
          Quaternion::Euler(-33.3f, 5.5f, 71.1f),
          {0.0f, 0.0f, 1.0f, 0.0f},
          {3.0f, -2.0f, 1.5f, 0.25f},
          Quaternion::AngleAxis(0.001f, Vector3(1, 1, 0)),
          Quaternion::Euler(179.9f, -90, 45),
          {-0.5f, -0.5f, -0.5f, -0.5f},
          Quaternion::Euler(0.1f, 0, 0)};
}

// Two identical deep chains: one turned by the two-walk form, one by TurnWorldRotation.
struct TwinChains {
  Engine engine;
  std::vector<Transform*> plain, fused;
  TwinChains() {
    const std::vector<Quaternion> locals = AwkwardRotations();
    Transform* p = nullptr;
    Transform* f = nullptr;
    for (size_t i = 0; i < locals.size(); ++i) {
      p = &engine.CreateGameObject("p", p).transform();
      f = &engine.CreateGameObject("f", f).transform();
      p->SetLocalRotation(locals[i]);
      f->SetLocalRotation(locals[i]);
      plain.push_back(p);
      fused.push_back(f);
    }
  }
};

// Every bone of the chain, from the root to the deepest, turned one after the other as the leg
// rigs do, gets exactly the local rotation SetRotation(rotation() * turn) gives it.
TEST(TransformTurn, OneWalkGivesTheBitsOfTheTwoWalks) {
  const std::vector<Quaternion> turns = {Quaternion::Euler(-7, 0, 0),
                                         Quaternion::Euler(0, 12.5f, 0),
                                         Quaternion::Euler(3, -4, 0),
                                         {-0.0f, 0.0f, 0.0f, 1.0f},
                                         {0.2f, 0.3f, -0.4f, 0.5f}};
  TwinChains c;
  for (int pass = 0; pass < 3; ++pass)
    for (size_t i = 0; i < c.plain.size(); ++i) {
      const Quaternion& turn = turns[(i + static_cast<size_t>(pass)) % turns.size()];
      c.plain[i]->SetRotation(c.plain[i]->rotation() * turn);
      c.fused[i]->TurnWorldRotation(turn);
      ASSERT_TRUE(SameBits(c.plain[i]->localRotation(), c.fused[i]->localRotation()))
          << "pass " << pass << " bone " << i;
    }
  for (size_t i = 0; i < c.plain.size(); ++i)
    EXPECT_TRUE(SameBits(c.plain[i]->rotation(), c.fused[i]->rotation())) << "bone " << i;
}

TEST(TransformTurn, TwoTurnsGiveTheBitsOfTheTwoWalks) {
  const Quaternion first = Quaternion::AngleAxis(17, Vector3::forward);
  const Quaternion second = Quaternion::AngleAxis(-29, Vector3::right);
  TwinChains c;
  for (size_t i = 0; i < c.plain.size(); ++i) {
    c.plain[i]->SetRotation(c.plain[i]->rotation() * first * second);
    c.fused[i]->TurnWorldRotation(first, second);
    ASSERT_TRUE(SameBits(c.plain[i]->localRotation(), c.fused[i]->localRotation())) << "bone " << i;
  }
}

}  // namespace
}  // namespace vel
