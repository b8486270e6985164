#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vel {

struct AudioClip;

// Mixes started clips into interleaved float frames for an output device. Clips with samples
// play them (resampled to the output rate, mono spread to every channel); clips without samples
// sound a short soft tone whose pitch follows the clip's name, so headless-only sounds are still
// heard. Looping clips without samples stay silent. Nothing here blocks or allocates per frame
// beyond the voice list.
class AudioMixer {
public:
  AudioMixer(int sampleRate, int channels);

  int sampleRate() const { return sampleRate_; }
  int channels() const { return channels_; }

  // Returns the voice's id (0 when nothing will sound).
  std::uint64_t Play(std::shared_ptr<const AudioClip> clip, float volume, float pitch, bool loop,
                     std::string owner = {});
  void Stop(std::uint64_t voice);
  // Stops the looping or main voices of `owner` that play `clip`.
  void StopOwner(const std::string& owner, const std::string& clip);
  void StopAll() { voices_.clear(); }

  struct VoiceInfo {
    std::uint64_t id;
    std::string owner;
    std::string clip;
    bool loop;
  };
  std::vector<VoiceInfo> voices() const;
  int voiceCount() const { return static_cast<int>(voices_.size()); }

  // Writes `frames` frames (frames * channels floats), clamped to -1..1; finished voices go.
  void Mix(float* out, int frames);

  // Length of the generated tone of a clip without samples.
  static constexpr float kToneSeconds = 0.12f;

private:
  struct Voice {
    std::uint64_t id;
    std::shared_ptr<const AudioClip> clip;
    std::string owner;
    float volume;
    double position;  // in source frames
    double step;      // source frames per output frame
    bool loop;
    float toneHz;  // > 0: generated tone
    double toneFrames;
  };
  int sampleRate_;
  int channels_;
  std::uint64_t nextId_ = 1;
  std::vector<Voice> voices_;
};

}  // namespace vel
