#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/engine_module.h"

namespace vel {

class AudioSource;
struct AudioClip;

// One started sound, kept for tests and for a device mixer to pick up.
struct AudioPlayRecord {
  std::string source;  // the source's object name
  std::string clip;
  float volume;
  float pitch;
  bool oneShot;
  bool loop;
  double realTime;  // when it started
};

// The headless mixer: advances every source's voices by real time times pitch, ends them after
// their clip's length (loops wrap), and records what started.
class AudioModule final : public EngineModule {
public:
  void EndFrame(Engine& engine) override;
  void OnObjectDestroyed(Engine& engine, Object& object) override;

  // The latest records, oldest first: at most 2 * kPlayedKept, so a long session's sounds do not
  // pile up. playedTotal() counts every record ever made, also those dropped or cleared, so a
  // reader tells the new ones by it.
  static constexpr size_t kPlayedKept = 4096;
  const std::vector<AudioPlayRecord>& played() const { return played_; }
  uint64_t playedTotal() const { return playedTotal_; }
  void ClearPlayed() { played_.clear(); }
  // Whole-game pause of every voice (not used by the time scale).
  bool paused = false;

  void Add(AudioSource& source);
  void Remove(AudioSource& source);
  void Record(const AudioSource& source, const AudioClip& clip, float volume, bool oneShot);
  double now = 0;

private:
  std::vector<AudioSource*> sources_;
  std::vector<AudioPlayRecord> played_;
  uint64_t playedTotal_ = 0;
};

// Adds the audio module, the clip loader and the component types.
void RegisterAudio(Engine& engine);

}  // namespace vel
