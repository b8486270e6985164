/*
 * Checks when sounds start and end, and what the audio module records about them. A small world
 * holds an engine with audio registered and one source; tests play clips that have only a name and
 * a length, advance time in 10 ms steps and ask the source whether it still plays. The module's
 * list of played sounds is then compared with what was started.
 */
#include <gtest/gtest.h>

#include "platform/audio/audio_module.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"

namespace vel {
namespace {

struct AudioWorld {
  Engine engine;
  // Owned by the engine through its object, so it is valid only as long as this world.
  AudioSource* source;
  AudioWorld() {
    RegisterAudio(engine);
    source = &engine.CreateGameObject("Rex").AddComponent<AudioSource>();
  }
  std::shared_ptr<const AudioClip> Clip(const char* name, float length) {
    auto c = std::make_shared<AudioClip>();
    c->name = name;
    c->length = length;
    return c;
  }
  void Run(float seconds) {
    // Adding a half rounds to the nearest step count; plain truncation would lose a step whenever
    // the quotient falls just below a whole number.
    for (int i = 0; i < static_cast<int>(seconds / 0.01f + 0.5f); ++i) engine.Step(0.01f);
  }
};

TEST(Audio, OneShotEndsAfterLengthOverPitch) {
  AudioWorld w;
  w.source->pitch = 2;
  w.source->PlayOneShot(w.Clip("Roar", 1.0f), 0.5f);
  EXPECT_TRUE(w.source->isPlaying());
  w.Run(0.45f);
  EXPECT_TRUE(w.source->isPlaying());
  w.Run(0.1f);
  EXPECT_FALSE(w.source->isPlaying()) << "1 s at pitch 2 lasts 0.5 s";
  auto& played = w.engine.GetModule<AudioModule>()->played();
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0].clip, "Roar");
  EXPECT_EQ(played[0].source, "Rex");
  EXPECT_FLOAT_EQ(played[0].volume, 0.5f);
  EXPECT_TRUE(played[0].oneShot);
}

TEST(Audio, LoopKeepsPlayingPauseHoldsAndStopEnds) {
  AudioWorld w;
  w.source->clip = Asset<AudioClip>(w.Clip("Wind", 0.3f), "Wind");
  w.source->loop = true;
  w.source->Play();
  w.Run(1.0f);
  EXPECT_TRUE(w.source->isPlaying());
  // After 1 s a 0.3 s loop is in its fourth round, so the position must have wrapped instead of
  // growing to 1.
  EXPECT_LT(w.source->time(), 0.3f);
  w.source->Pause();
  EXPECT_FALSE(w.source->isPlaying());
  const float at = w.source->time();
  w.Run(0.5f);
  EXPECT_FLOAT_EQ(w.source->time(), at);
  w.source->UnPause();
  EXPECT_TRUE(w.source->isPlaying());
  w.source->Stop();
  EXPECT_FALSE(w.source->isPlaying());
}

TEST(Audio, NullClipPlaysNothingAndTimeScaleDoesNotStopSound) {
  AudioWorld w;
  w.source->PlayOneShot(std::shared_ptr<const AudioClip>{}, 1);
  w.source->Play();
  EXPECT_FALSE(w.source->isPlaying());
  w.engine.time().timeScale = 0;
  w.source->PlayOneShot(w.Clip("Step", 0.2f));
  w.Run(0.25f);
  EXPECT_FALSE(w.source->isPlaying()) << "voices run on real time";
}

TEST(Audio, ALongSessionKeepsOnlyTheLatestRecordsAndCountsThemAll) {
  AudioWorld w;
  const AudioModule& audio = *w.engine.GetModule<AudioModule>();
  auto step = w.Clip("Step", 0.01f);
  // The extra 7 ends the run away from a multiple of the kept count, so the list is not checked
  // just at a round number.
  const size_t count = 5 * AudioModule::kPlayedKept + 7;
  for (size_t i = 0; i < count; ++i) {
    // The volume serves as a label for sound i, repeating every 100 sounds, by which the records
    // are recognised below.
    w.source->volume = static_cast<float>(i % 100) / 100;
    w.source->PlayOneShot(step, 1);
    // The list may grow past the kept count before old records are dropped, but never beyond twice
    // that count.
    ASSERT_LE(audio.played().size(), 2 * AudioModule::kPlayedKept) << "after " << i + 1 << " sounds";
  }
  EXPECT_EQ(audio.playedTotal(), count);
  ASSERT_GE(audio.played().size(), AudioModule::kPlayedKept);
  // The newest record is last, and the kept ones are the latest, in order.
  EXPECT_FLOAT_EQ(audio.played().back().volume, static_cast<float>((count - 1) % 100) / 100);
  // If the list holds the latest records without gaps, its front is the sound with this index.
  const size_t first = count - audio.played().size();
  EXPECT_FLOAT_EQ(audio.played().front().volume, static_cast<float>(first % 100) / 100);
}

}  // namespace
}  // namespace vel
