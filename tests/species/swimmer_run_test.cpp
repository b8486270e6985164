// Swimmers in the test world's basin (surface at 55, floor 50 in the middle, a rim 0.5 m under
// water round it, the plateau at 60 outside), driven by the player's input: they dive to a
// depth and surface again, hold at the surface, strand on the shore and crawl back into water.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>

#include "fixtures/creature_rigs.h"
#include "fixtures/test_world.h"
#include "platform/log/log.h"
#include "species_fixture.h"

namespace vel::test {

namespace {

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

TEST(SwimmerRun, DivesToADepthSurfacesAndHoldsUnderTheSurface) {
  LogCapture log(false);
  for (const char* species : {"HeliLP", "IchthyLP", "MosaLP", "AmmoLP"}) {
    SCOPED_TRACE(species);
    SpeciesWorld w;
    SpeciesController& c = w.Spawn(species, kDeepWaterSpot + Vector3(0, 3, 0));
    MakeWatchCamera(w.engine, kDeepWaterSpot + Vector3(0, 10, -30), kDeepWaterSpot);
    const float hold = c.table().body.height;  // how far the centre may rise above the surface
    float highest = -1e9f;
    auto track = [&] {
      highest = std::max(highest, c.transform().position().y);
      return Finite(c.transform().position());
    };
    w.Steps(50);
    ASSERT_TRUE(c.isInWater) << c.transform().position();
    // Dives: the crouch control tilts it down and swims it forward.
    c.isCrouchPressed = true;
    w.stick().inputVector = {0, 1};
    ASSERT_TRUE(w.StepUntil([&] { return track() && c.transform().position().y < TestWorld::kDeep + 2; }, 600))
        << "dives to 2 m over the floor; at " << c.transform().position() << " pitch " << c.pitch;
    EXPECT_GT(c.pitch, 20) << "its body points down";
    // Surfaces: the jump control tilts it up.
    c.isCrouchPressed = false;
    c.isJumpPressed = true;
    w.stick().inputVector = {0, 1};
    ASSERT_TRUE(w.StepUntil([&] { return track() && c.transform().position().y > TestWorld::kWaterHeight - 1; }, 600))
        << "rises again; at " << c.transform().position() << " pitch " << c.pitch;
    EXPECT_LT(c.pitch, -20) << "its body points up";
    // Keeps pushing upward for a while: the surface works as a ceiling.
    w.Steps(300);
    track();
    c.isJumpPressed = false;
    w.Steps(100);
    track();
    EXPECT_LT(highest, TestWorld::kWaterHeight + hold) << "never leaves the water by more than its surface hold";
    EXPECT_TRUE(c.isInWater || c.isOnWater);
  }
  for (const LogLine& l : log.lines()) EXPECT_EQ(l.level, LogLevel::Info) << l.text;
}

TEST(SwimmerRun, StrandedOnTheShoreItCrawlsBackIntoTheWater) {
  LogCapture log(false);
  for (const char* species : {"HeliLP", "TriloLP", "MosaLP", "CameLP"}) {
    SCOPED_TRACE(species);
    SpeciesWorld w;
    // On the dry plateau, 12 m from the basin's edge (z 320), facing it (+z).
    SpeciesController& c = w.Spawn(species, {128, TestWorld::kPlateau, 308});
    MakeWatchCamera(w.engine, {128, 65, 300}, {128, 55, 330});
    w.Steps(20);
    EXPECT_TRUE(c.isOnGround) << "stranded";
    EXPECT_FALSE(c.isInWater || c.isOnWater);
    ASSERT_TRUE(w.StepUntil([&] { return StateOf(c) == "OnGround"; }, 100)) << StateOf(c);
    ASSERT_TRUE(w.StepUntil([&] { return c.isInWater && StateOf(c) != "OnGround"; }, 1500))
        << "crawls back into the water; at " << c.transform().position() << " in " << StateOf(c);
    EXPECT_GT(c.transform().position().z, 320) << "in the basin";
    EXPECT_TRUE(std::isfinite(c.transform().position().y));
  }
  for (const LogLine& l : log.lines()) EXPECT_EQ(l.level, LogLevel::Info) << l.text;
}

// The growth component fills the splash slots by these names: a species' splash field spelled
// otherwise would keep its first clip for good.
TEST(SwimmerRun, EverySplashFieldIsOneTheGrowthComponentFills) {
  for (const SpeciesTable* t : AllSpecies())
    for (const std::string& clip : t->clips) {
      std::string lower = clip;
      for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      if (lower.find("splash") == std::string::npos) continue;
      EXPECT_TRUE(clip == "Smallsplash" || clip == "Medsplash" || clip == "Largesplash") << t->className << " " << clip;
    }
}

}  // namespace

}  // namespace vel::test
