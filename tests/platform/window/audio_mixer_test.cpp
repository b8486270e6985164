/*
 * Tests the audio mixer by rendering a few frames of small made-up clips and comparing them with
 * values worked out by hand. Ramp builds a clip whose samples all differ, so an output value tells
 * which source frame it came from, and Mix renders into a buffer and returns it. One-shot voices
 * end as a result of mixing, so their counts are checked after the Mix call that should use them
 * up.
 */
#include "platform/window/audio_mixer.h"

#include <cmath>

#include <gtest/gtest.h>

#include "platform/audio/audio_clip.h"

namespace vel {
namespace {

// Four frames hold 0.1, 0.2, 0.3 and 0.4. Long ramps go well past full scale: 100 frames end at
// 10.
std::shared_ptr<const AudioClip> Ramp(int frames, int frequency, std::string name = "ramp") {
  auto c = std::make_shared<AudioClip>();
  c->name = std::move(name);
  c->frequency = frequency;
  c->channels = 1;
  for (int i = 0; i < frames; ++i) c->samples.push_back(0.1f * static_cast<float>(i + 1));
  c->length = static_cast<float>(frames) / static_cast<float>(frequency);
  return c;
}

std::vector<float> Mix(AudioMixer& m, int frames) {
  // The 99 shows up any sample the mixer leaves unwritten; silence has to be written as zeros.
  std::vector<float> out(static_cast<size_t>(frames * m.channels()), 99.0f);
  m.Mix(out.data(), frames);
  return out;
}

TEST(AudioMixerTest, SamplesAreResampledSpreadToEveryChannelAndEnd) {
  AudioMixer m(48000, 2);
  // Four samples at half the output rate: eight output frames, halfway values in between.
  ASSERT_NE(m.Play(Ramp(4, 24000), 0.5f, 1, false), 0u);
  const std::vector<float> out = Mix(m, 10);
  // Frame 1 lies halfway between the first two samples: 0.5 * (0.1 + 0.2) / 2 = 0.075. Frame 7 is
  // past the last sample and holds it at 0.5 * 0.4 = 0.2.
  const float want[] = {0.05f, 0.075f, 0.1f, 0.125f, 0.15f, 0.175f, 0.2f, 0.2f, 0, 0};
  for (int f = 0; f < 10; ++f) {
    EXPECT_NEAR(out[static_cast<size_t>(f * 2)], want[f], 1e-6f) << f;
    EXPECT_FLOAT_EQ(out[static_cast<size_t>(f * 2 + 1)], out[static_cast<size_t>(f * 2)]) << f;
  }
  EXPECT_EQ(m.voiceCount(), 0);
  for (float v : Mix(m, 4)) EXPECT_EQ(v, 0.0f);
}

TEST(AudioMixerTest, PitchSpeedsUpAndLoopsWrap) {
  AudioMixer m(1000, 1);
  m.Play(Ramp(10, 1000), 1, 2, false);
  const std::vector<float> fast = Mix(m, 6);
  EXPECT_NEAR(fast[1], 0.3f, 1e-6f);  // every other sample
  EXPECT_EQ(fast[5], 0.0f);           // done after five frames
  EXPECT_EQ(m.voiceCount(), 0);

  const std::uint64_t loop = m.Play(Ramp(4, 1000), 1, 1, true, "Rex");
  const std::vector<float> wrapped = Mix(m, 9);
  // The loop is four frames long, so frames 4 and 8 are the first sample again.
  EXPECT_NEAR(wrapped[4], 0.1f, 1e-6f);
  EXPECT_NEAR(wrapped[8], 0.1f, 1e-6f);
  EXPECT_EQ(m.voiceCount(), 1);
  m.Stop(loop);
  EXPECT_EQ(m.voiceCount(), 0);
}

TEST(AudioMixerTest, ClipsWithoutSamplesSoundAShortToneAndLoopsOfThemAreSilent) {
  AudioMixer m(8000, 1);
  auto bare = std::make_shared<AudioClip>();
  bare->name = "Rex/Step1";
  bare->length = 2;
  EXPECT_EQ(m.Play(bare, 1, 1, true), 0u);
  ASSERT_NE(m.Play(bare, 1, 1, false), 0u);
  const int toneFrames = static_cast<int>(AudioMixer::kToneSeconds * 8000);
  const std::vector<float> out = Mix(m, toneFrames + 50);
  float peak = 0;
  for (int i = 0; i < toneFrames; ++i) {
    ASSERT_TRUE(std::isfinite(out[static_cast<size_t>(i)]));
    peak = std::max(peak, std::fabs(out[static_cast<size_t>(i)]));
  }
  EXPECT_GT(peak, 0.05f);
  EXPECT_LE(peak, 0.2f);
  for (int i = toneFrames; i < toneFrames + 50; ++i) EXPECT_EQ(out[static_cast<size_t>(i)], 0.0f);
  EXPECT_EQ(m.voiceCount(), 0);

  bare->length = 0.01f;  // shorter than the tone: the clip's length wins
  m.Play(bare, 1, 1, false);
  // 0.01 s at 8000 Hz is 80 frames, so 81 run the voice out.
  Mix(m, 81);
  EXPECT_EQ(m.voiceCount(), 0);
}

TEST(AudioMixerTest, StopsByOwnerClipsTheSumAndIgnoresSilentPlays) {
  AudioMixer m(1000, 1);
  m.Play(Ramp(100, 1000, "a"), 1, 1, true, "Rex");
  m.Play(Ramp(100, 1000, "b"), 1, 1, true, "Rex");
  m.Play(Ramp(100, 1000, "a"), 1, 1, true, "Raptor");
  // Owner and clip must both match: Rex's "b" and Raptor's "a" play on.
  m.StopOwner("Rex", "a");
  ASSERT_EQ(m.voiceCount(), 2);
  for (const auto& v : m.voices()) EXPECT_FALSE(v.owner == "Rex" && v.clip == "a");

  // Twenty ramps that each climb to 10 would sum far beyond 1 without the limit.
  for (int i = 0; i < 20; ++i) m.Play(Ramp(100, 1000), 1, 1, false);
  for (float v : Mix(m, 100)) EXPECT_LE(std::fabs(v), 1.0f);

  AudioMixer quiet(1000, 1);
  EXPECT_EQ(quiet.Play(Ramp(4, 1000), 0, 1, false), 0u);
  EXPECT_EQ(quiet.Play(Ramp(4, 1000), 1, 0, false), 0u);
  EXPECT_EQ(quiet.Play(nullptr, 1, 1, false), 0u);
  EXPECT_EQ(quiet.voiceCount(), 0);
}

}  // namespace
}  // namespace vel
