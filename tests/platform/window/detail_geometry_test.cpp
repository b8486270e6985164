// Grass blades and shadow patches as the window draws them for the quality settings.
#include "platform/window/detail_geometry.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

// A flat 200 m square at height 0, seen from its middle.
struct FlatGround {
  // All zero, so the ground stays at height 0 whatever the 10 m in size.y would scale it to.
  std::vector<float> heights = std::vector<float>(9 * 9, 0.0f);
  int resolution = 9;
  Vector3 size{200, 10, 200};
  Vector3 origin{-100, 0, -100};
  Vector3 eye{0, 2, 0};
  size_t Blades(float distance, float density, std::optional<float> water = std::nullopt) const {
    // A blade is a single triangle, so three indices count as one blade.
    return BuildGrassMesh(heights, resolution, size, origin, eye, distance, density, water).indices.size() / 3;
  }
};

TEST(GrassMeshTest, MoreDistanceAndDensityDrawMoreBlades) {
  const FlatGround g;
  EXPECT_EQ(g.Blades(0, 0), 0u);
  EXPECT_EQ(g.Blades(100, 0), 0u);
  EXPECT_EQ(g.Blades(0, 1), 0u);
  // By area, low expects about 0.3 * 3.14 * 50 * 50 = 2356 blades and medium about 18850. The 400
  // m of ultra reach beyond the 200 m square, so there the ground sets the limit, at about 40000
  // for one blade a square metre.
  const size_t low = g.Blades(50, 0.3f), medium = g.Blades(100, 0.6f), ultra = g.Blades(400, 1.0f);
  EXPECT_GT(low, 500u);
  EXPECT_GT(medium, low * 2);
  EXPECT_GT(ultra, medium);
  // About 0.3 blades a square metre within 50 m.
  EXPECT_NEAR(static_cast<double>(low), 0.3 * 3.14159 * 50 * 50, 0.1 * 0.3 * 3.14159 * 50 * 50);
}

TEST(GrassMeshTest, BladesStandOnTheGroundWithinTheDistanceAndAboveTheWater) {
  FlatGround g;
  const MeshData m = BuildGrassMesh(g.heights, g.resolution, g.size, g.origin, g.eye, 30, 1);
  ASSERT_FALSE(m.positions.empty());
  // Each blade owns three vertices in a row: the first stands on the ground and the third is the
  // raised tip.
  for (size_t i = 0; i < m.positions.size(); i += 3) {
    const Vector3 base = m.positions[i];
    EXPECT_FLOAT_EQ(base.y, 0);
    // The eye is straight above the origin, so the horizontal length is the distance from the
    // viewer. The check allows 1 m over the 30 asked for.
    EXPECT_LE(Vector3(base.x, 0, base.z).magnitude(), 31);
    EXPECT_GT(m.positions[i + 2].y, 0.2f);
  }
  EXPECT_EQ(g.Blades(30, 1, 1.0f), 0u) << "all under a water line at 1 m";
  EXPECT_EQ(BuildGrassMesh(g.heights, g.resolution, g.size, g.origin, g.eye, 30, 1).positions, m.positions)
      << "the same spots every time";
}

TEST(ShadowBlobsTest, TheQualitySettingsChooseWhichShadowsAreDrawn) {
  const std::vector<Bounds> casters{Bounds({0, 1, 10}, {2, 2, 2}), Bounds({0, 1, 150}, {2, 2, 2}),
                                    Bounds({0, 0, 0}, {500, 5, 500})};
  struct Case {
    ShadowQuality shadows;
    float distance;
    size_t blobs;
  };
  // A caster in range gives one patch for hard shadows and two for All. The one at 150 m is out of
  // reach at 100 m, leaving 2, and in reach at 200 m, giving 4.
  const Case cases[] = {
      {ShadowQuality::Disable, 200, 0},  // off
      {ShadowQuality::HardOnly, 50, 1},  // the near caster, hard only
      {ShadowQuality::All, 100, 2},      // the near caster, hard and soft
      {ShadowQuality::All, 200, 4},      // both casters; never the landscape
  };
  for (const Case& k : cases) {
    QualitySettings q;
    q.shadows = k.shadows;
    q.shadowDistance = k.distance;
    const std::vector<ShadowBlob> blobs = ShadowBlobs(q, Vector3::zero, casters);
    EXPECT_EQ(blobs.size(), k.blobs) << static_cast<int>(k.shadows) << " " << k.distance;
    for (const ShadowBlob& b : blobs) {
      // Both small casters are 2 m high around y = 1, so their feet are at 0 and the patches must
      // lie 0.01 to 0.05 above that.
      EXPECT_NEAR(b.center.y, 0.03f, 0.02f) << "at the caster's feet";
      EXPECT_GT(b.alpha, 0);
    }
  }
}

}  // namespace
}  // namespace vel
