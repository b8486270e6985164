#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/window/audio_mixer.h"

namespace vel {

class Engine;

// Sound out of the default device. Each frame it starts what the audio module recorded as
// started, quiets main voices whose source no longer plays them, and tops the device's queue
// up to a short lead; it never waits for the device.
class AudioOutput {
public:
  // Null (and *error) when there is no sound device; the game runs silent then.
  static std::unique_ptr<AudioOutput> Open(std::string* error);
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  void Update(Engine& engine);
  AudioMixer& mixer() { return mixer_; }
  const std::string& driver() const { return driver_; }

private:
  AudioOutput(unsigned device, int rate, int channels, std::string driver);
  unsigned device_;
  AudioMixer mixer_;
  std::string driver_;
  uint64_t consumed_ = 0;  // the audio module's playedTotal() when this last started its records
  bool paused_ = false;
};

}  // namespace vel
