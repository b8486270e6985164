// Fliers on the test world, driven by the player's input: above its stamina gate a flier takes
// off, flies circuits and, once its stamina runs out, comes down and lands (the ungated ones
// when the player steers them down); it never sinks into the terrain and its pose stays finite.
#include <gtest/gtest.h>

#include <cmath>

#include "fixtures/creature_rigs.h"
#include "fixtures/test_world.h"
#include "platform/audio/audio_source.h"
#include "platform/log/log.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "species_fixture.h"

namespace vel::test {

namespace {

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

TEST(FlierRun, TakesOffFliesACircuitAndLandsWhenItsStaminaRunsOut) {
  LogCapture log(false);
  for (const char* species : {"QuetLP", "PteraLP", "DimoLP", "MegaLP"}) {
    SCOPED_TRACE(species);
    SpeciesWorld w;
    SpeciesController& c = w.Spawn(species, kPlateauSpot);
    // The camera follows, as the game's does: a creature far from every camera is culled.
    Camera& camera = MakeWatchCamera(w.engine, kPlateauSpot + Vector3(0, 20, -60), kPlateauSpot);
    bool sane = true;
    float lowest = 1e9f, highest = -1e9f;
    float turned = 0, lastYaw = 0;
    auto watch = [&] {
      const Vector3 p = c.transform().position();
      camera.transform().SetPosition(p + Vector3(0, 10, -30));
      camera.transform().LookAt(p);
      sane = sane && Finite(p) && Finite(c.transform().eulerAngles()) && std::isfinite(c.pitch) &&
             std::isfinite(c.roll) && Finite(c.body->velocity());
      const float ground = TestWorld::GroundHeight(p.x, p.z);
      lowest = std::min(lowest, p.y - ground);
      highest = std::max(highest, p.y - ground);
      const float yaw = c.transform().eulerAngles().y;
      float d = yaw - lastYaw;
      if (d > 180) d -= 360;
      if (d < -180) d += 360;
      turned += d;
      lastYaw = yaw;
    };
    w.Steps(30);
    ASSERT_TRUE(c.isOnGround);
    ASSERT_GT(c.stamina, 5);
    lastYaw = c.transform().eulerAngles().y;

    // Takes off: the climb control and the stick forward.
    c.isCrouchPressed = true;
    w.stick().inputVector = {0, 1};
    int step = 0;
    ASSERT_TRUE(w.StepUntil(
        [&] {
          watch();
          return ++step > 50 && !c.isOnGround && c.isOnLevitation;
        },
        600))
        << "takes off; in " << StateOf(c) << " at " << c.transform().position();
    w.Steps(100);
    watch();
    c.isCrouchPressed = false;
    EXPECT_GT(highest, 3) << "climbs clear of the ground";

    // Circuits: the stick swings round once every 10 s, until the stamina runs out.
    int i = 0;
    auto circle = [&] {
      const float a = 2 * 3.14159265f * static_cast<float>(i++) / 500;
      w.stick().inputVector = {std::sin(a), std::cos(a)};
    };
    for (int k = 0; k < 500; ++k) {
      circle();
      w.Step();
      watch();
    }
    EXPECT_GT(std::fabs(turned), 270) << "turned round; in " << StateOf(c);
    EXPECT_GT(highest, 5) << "flew";
    ASSERT_TRUE(w.StepUntil(
        [&] {
          circle();
          watch();
          return c.stamina <= 5;
        },
        3000))
        << "stamina " << c.stamina;
    // Exhausted, the gated flier comes down by itself; the others hang in the air until the
    // player steers them down.
    if (!c.table().flight.gated) c.isJumpPressed = true;
    ASSERT_TRUE(w.StepUntil(
        [&] {
          watch();
          return c.isOnGround;
        },
        1000))
        << "lands; in " << StateOf(c) << " at " << c.transform().position();
    w.stick().inputVector = {0, 0};
    w.Steps(50);  // the descent held on through the touch-down
    c.isJumpPressed = false;
    w.Steps(100);
    watch();
    // On the ground for the rest of a minute of game time.
    while (w.engine.time().fixedTime < 61) {
      w.Step();
      watch();
    }
    EXPECT_TRUE(c.isOnGround) << StateOf(c) << " at " << c.transform().position() << " ground "
                              << TestWorld::GroundHeight(c.transform().position().x, c.transform().position().z)
                              << " Move " << c.anm->GetInteger("Move") << " Pitch " << c.anm->GetFloat("Pitch");
    EXPECT_FALSE(c.isOnLevitation);
    EXPECT_TRUE(sane) << "no NaN over the whole run";
    EXPECT_GT(lowest, -1.0f) << "never sinks into the terrain";
  }
  for (const LogLine& l : log.lines()) EXPECT_EQ(l.level, LogLevel::Info) << l.text;
}

// The wind loop grows with speed up to full volume and pitch, and never beyond; a creature of no
// size gets silence rather than a division by zero.
TEST(FlierRun, TheWindLoopStaysWithinItsRange) {
  LogCapture log(false);
  SpeciesWorld w;
  SpeciesController& c = w.Spawn("PteraLP", kPlateauSpot);
  MakeWatchCamera(w.engine, kPlateauSpot + Vector3(0, 20, -60), kPlateauSpot);
  w.Steps(30);
  c.isCrouchPressed = true;
  w.stick().inputVector = {0, 1};
  ASSERT_TRUE(w.StepUntil([&] { return c.isOnLevitation && c.body->velocity().magnitude() > 5; }, 600));
  AudioSource& wind = *c.source[2];
  EXPECT_TRUE(wind.isPlaying());
  EXPECT_GT(wind.volume, 0);
  struct Case {
    float size;
    float volume;  // expected, or -1 for "above 0 and at most 1"
  };
  for (const Case& k : {Case{0.001f, 1}, Case{0, 0}, Case{-1, 0}, Case{1, -1}}) {
    SCOPED_TRACE(k.size);
    c.size = k.size;
    w.Step();
    EXPECT_TRUE(std::isfinite(wind.volume) && std::isfinite(wind.pitch));
    EXPECT_LE(wind.volume, 1);
    EXPECT_LE(wind.pitch, 1);
    EXPECT_GT(wind.pitch, 0) << "a pitch of 0 is no pitch";
    if (k.volume >= 0) {
      EXPECT_FLOAT_EQ(wind.volume, k.volume);
    } else {
      EXPECT_GT(wind.volume, 0);
    }
  }
}

}  // namespace

}  // namespace vel::test
