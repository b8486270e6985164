/*
 * Keeps a list of voices and sums them into one output buffer. Play turns a clip into a voice that
 * either reads samples at a fractional position or generates a decaying sine; a toneHz above zero
 * tells the two apart. Mix advances each position and afterwards drops the voices that have ended.
 * Nothing locks the list, so calls on one mixer must not overlap.
 */
#include "platform/window/audio_mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_clip.h"

namespace vel {

namespace {
constexpr double kPi = 3.14159265358979323846;

// A stable pitch per clip name, two octaves from A3.
float ToneFor(const std::string& name) {
  // FNV-1a, written out so that a name keeps its pitch on every run. The remainder counts
  // semitones: 0 gives 220 Hz, 12 gives 440 Hz.
  std::uint32_t h = 2166136261u;
  for (unsigned char c : name) h = (h ^ c) * 16777619u;
  return 220.0f * std::pow(2.0f, static_cast<float>(h % 24) / 12.0f);
}
}  // namespace

AudioMixer::AudioMixer(int sampleRate, int channels)
    : sampleRate_(std::max(1, sampleRate)), channels_(std::max(1, channels)) {}

std::uint64_t AudioMixer::Play(std::shared_ptr<const AudioClip> clip, float volume, float pitch, bool loop,
                               std::string owner) {
  // The negated comparison also turns away a NaN volume. Ids start at 1, which leaves 0 free to
  // mean no voice.
  if (!clip || !(volume > 0)) return 0;
  const bool hasSamples = !clip->samples.empty() && clip->channels > 0 && clip->frequency > 0;
  if (!hasSamples && loop) return 0;
  // A negative pitch plays forward at the same speed; a pitch of zero would never advance, so it
  // is refused.
  const float speed = std::fabs(pitch);
  if (!(speed > 0)) return 0;
  Voice v{};
  v.id = nextId_++;
  v.owner = std::move(owner);
  v.volume = volume;
  v.loop = loop;
  v.position = 0;
  if (hasSamples) {
    // A 24000 Hz clip on a 48000 Hz output at pitch 2 steps 0.5 * 2 = 1 source frame per output
    // frame.
    v.step = static_cast<double>(clip->frequency) / sampleRate_ * speed;
  } else {
    const float seconds = clip->length > 0 ? std::min(clip->length, kToneSeconds) : kToneSeconds;
    v.toneHz = ToneFor(clip->name) * speed;
    v.toneFrames = seconds * sampleRate_;
    // The pitch is already in toneHz, so a tone's position simply counts output frames.
    v.step = 1;
  }
  v.clip = std::move(clip);
  voices_.push_back(std::move(v));
  return voices_.back().id;
}

void AudioMixer::Stop(std::uint64_t voice) {
  std::erase_if(voices_, [&](const Voice& v) { return v.id == voice; });
}

void AudioMixer::StopOwner(const std::string& owner, const std::string& clip) {
  std::erase_if(voices_, [&](const Voice& v) { return v.owner == owner && v.clip->name == clip; });
}

std::vector<AudioMixer::VoiceInfo> AudioMixer::voices() const {
  std::vector<VoiceInfo> out;
  for (const Voice& v : voices_) out.push_back({v.id, v.owner, v.clip->name, v.loop});
  return out;
}

void AudioMixer::Mix(float* out, int frames) {
  const size_t n = static_cast<size_t>(std::max(0, frames)) * static_cast<size_t>(channels_);
  std::fill(out, out + n, 0.0f);
  for (Voice& v : voices_) {
    const AudioClip& clip = *v.clip;
    for (int f = 0; f < frames; ++f) {
      float* frame = out + static_cast<size_t>(f) * static_cast<size_t>(channels_);
      if (v.toneHz > 0) {
        if (v.position >= v.toneFrames) break;
        const double t = v.position / sampleRate_;
        // Quick attack, exponential decay: a soft blip rather than a click.
        const double envelope = std::min(1.0, v.position / (0.005 * sampleRate_)) * std::exp(-t * 30.0);
        // After the full 0.12 seconds the decay has reached exp(-3.6), about 3 percent, so ending
        // there is soft.
        const float s = static_cast<float>(0.2 * envelope * std::sin(2 * kPi * v.toneHz * t)) * v.volume;
        for (int c = 0; c < channels_; ++c) frame[c] += s;
        v.position += 1;
        continue;
      }
      const size_t srcFrames = clip.samples.size() / static_cast<size_t>(clip.channels);
      if (srcFrames == 0) break;
      if (v.position >= static_cast<double>(srcFrames)) {
        if (!v.loop) break;
        // Keeping the remainder instead of restarting at 0 holds the loop in time: in a 100-frame
        // clip, 100.4 becomes 0.4.
        v.position = std::fmod(v.position, static_cast<double>(srcFrames));
      }
      const size_t i0 = static_cast<size_t>(v.position);
      // The second frame to blend with: a loop joins its end to its start, a one-shot repeats its
      // last frame.
      const size_t i1 = i0 + 1 < srcFrames ? i0 + 1 : (v.loop ? 0 : i0);
      const float t = static_cast<float>(v.position - static_cast<double>(i0));
      for (int c = 0; c < channels_; ++c) {
        // Output channels beyond the clip's repeat its last channel, which is how mono reaches
        // both sides.
        const int sc = std::min(c, clip.channels - 1);
        const float a = clip.samples[i0 * static_cast<size_t>(clip.channels) + static_cast<size_t>(sc)];
        const float b = clip.samples[i1 * static_cast<size_t>(clip.channels) + static_cast<size_t>(sc)];
        frame[c] += (a + (b - a) * t) * v.volume;
      }
      v.position += v.step;
    }
  }
  // Clamping waits until all voices are summed, as a partial sum may pass 1 and come back.
  for (size_t i = 0; i < n; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
  std::erase_if(voices_, [](const Voice& v) {
    if (v.toneHz > 0) return v.position >= v.toneFrames;
    const size_t srcFrames = v.clip->samples.size() / static_cast<size_t>(v.clip->channels);
    return !v.loop && v.position >= static_cast<double>(srcFrames);
  });
}

}  // namespace vel
