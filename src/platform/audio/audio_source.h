#pragma once

#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"

namespace vel {

class AudioModule;

enum class AudioRolloffMode { Logarithmic = 0, Linear = 1, Custom = 2 };

// Plays clips at its object's position: one main voice (Play) and any number of one-shots.
class AudioSource : public Component {
public:
  Asset<AudioClip> clip;
  float volume = 1;
  float pitch = 1;
  bool loop = false;
  bool playOnAwake = true;
  bool mute = false;
  float spatialBlend = 0;
  float minDistance = 1;
  float maxDistance = 500;
  AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;
  int priority = 128;

  // Restarts the main voice with `clip`.
  void Play();
  // Overlaps with everything else the source plays; a null clip plays nothing.
  void PlayOneShot(const Asset<AudioClip>& oneShot, float volumeScale = 1);
  void PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale = 1);
  void Stop();
  void Pause();
  void UnPause();
  // True while the main voice or a one-shot is sounding (a paused voice is not playing).
  bool isPlaying() const;
  // Playback position of the main voice in seconds.
  float time() const { return mainTime_; }
  void SetTime(float t) { mainTime_ = t; }

  void Visit(FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

private:
  friend class AudioModule;
  struct OneShot {
    std::shared_ptr<const AudioClip> clip;
    float volume;
    float time;
  };
  AudioModule* module() const;
  bool mainPlaying_ = false;
  bool mainPaused_ = false;
  float mainTime_ = 0;
  std::vector<OneShot> oneShots_;
};

}  // namespace vel
