/*
 * Keeps the list of live sources, moves their voices forward once a frame and logs the sounds that
 * start. A source adds itself when it awakes and is dropped when the engine reports it destroyed;
 * in between the module holds a plain pointer it does not own. Sources call Record as they start a
 * sound, and the record carries the time read by the latest EndFrame. RegisterAudio sets up the
 * module, the component type and a loader that makes clips from one shared table.
 */
#include "platform/audio/audio_module.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/json/json_value.h"
#include "platform/log/log.h"

namespace vel {

// A source is listed at most once; a second entry would advance its voices twice a frame.
void AudioModule::Add(AudioSource& source) {
  if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end()) sources_.push_back(&source);
}

void AudioModule::Remove(AudioSource& source) { std::erase(sources_, &source); }

void AudioModule::OnObjectDestroyed(Engine&, Object& object) {
  if (auto* s = dynamic_cast<AudioSource*>(&object)) Remove(*s);
}

// With 4096 kept, the list grows to 8192; the next record makes 8193, so the oldest 4097 are
// erased and 4096 stay.
void AudioModule::Record(const AudioSource& source, const AudioClip& clip, float volume, bool oneShot) {
  played_.push_back(
      {source.gameObject().name(), clip.name, volume, source.pitch, oneShot, source.loop && !oneShot, now});
  ++playedTotal_;
  // Dropped in halves, so each record is moved about once.
  if (played_.size() > 2 * kPlayedKept)
    played_.erase(played_.begin(), played_.begin() + static_cast<std::ptrdiff_t>(played_.size() - kPlayedKept));
}

void AudioModule::EndFrame(Engine& engine) {
  // Read before the pause check, so sounds started during a pause still get the current time.
  now = engine.time().realtimeSinceStartup;
  if (paused) return;
  const float dt = engine.time().unscaledDeltaTime;
  for (AudioSource* s : sources_) {
    if (!s->isActiveAndEnabled()) continue;
    // A negative pitch plays backwards; the length in time is the same either way.
    const float advance = dt * std::fabs(s->pitch);
    if (s->mainPlaying_ && !s->mainPaused_) {
      // The clip can be cleared while the voice plays. It then counts as length 0, which ends the
      // voice and keeps fmod from dividing by zero.
      const float length = s->clip ? s->clip->length : 0;
      s->mainTime_ += advance;
      if (length <= 0) {
        s->mainPlaying_ = false;
      } else if (s->mainTime_ >= length) {
        // fmod copes with a step longer than the clip: length 2 and time 4.5 give 0.5.
        if (s->loop)
          s->mainTime_ = std::fmod(s->mainTime_, length);
        else {
          s->mainPlaying_ = false;
          s->mainTime_ = 0;
        }
      }
    }
    // One-shots advance even while the main voice is paused, since Pause sets only the main
    // voice's flag.
    for (auto& o : s->oneShots_) o.time += advance;
    std::erase_if(s->oneShots_, [](const AudioSource::OneShot& o) { return o.time >= o.clip->length; });
  }
}

void RegisterAudio(Engine& engine) {
  engine.AddModule<AudioModule>();
  engine.components().Register<AudioSource>("AudioSource");
  // Clips are described in Audio/clips.json: { "Rex/Step1": { "length": 0.42 }, ... }. A table
  // that cannot be read is an error (every clip is then missing), said once.
  auto table = std::make_shared<std::optional<nlohmann::json>>();
  engine.resources().RegisterLoader<AudioClip>(
      [table](Resources& r, std::string_view path) -> std::shared_ptr<const AudioClip> {
        const std::filesystem::path rel = "Audio/clips.json";
        const std::string file = (r.root() / rel).string();
        // The file is read on the first clip request, not at registration. After a failure an
        // empty object stands in, so later requests do not read it again.
        if (!table->has_value()) {
          std::string error;
          *table = r.ReadJson(rel, &error);
          if (table->has_value() && !(*table)->is_object()) error = file + ": expected an object of clips";
          if (!error.empty()) {
            Debug::LogError("Audio clips cannot be loaded: " + error);
            *table = nlohmann::json::object();
          }
        }
        const nlohmann::json& t = **table;
        auto it = t.find(std::string(path));
        if (it == t.end()) return nullptr;
        const nlohmann::json* length = it->is_object() && it->contains("length") ? &(*it)["length"] : nullptr;
        // Written as a negated <= so that a NaN is refused too. A missing length becomes 0 and
        // passes with only the warning below.
        if (!it->is_object() || (length && (!length->is_number() || !(std::fabs(length->get<double>()) <= 3600.0)))) {
          Debug::LogErrorOnce(&r, "clip:" + std::string(path),
                              file + ": clip '" + std::string(path) + "' must be {\"length\": seconds up to 3600}");
          return nullptr;
        }
        auto clip = std::make_shared<AudioClip>();
        clip->name = std::string(path);
        clip->length = length ? length->get<float>() : 0.0f;
        if (clip->length <= 0) {
          Debug::LogWarning("Audio clip '" + clip->name + "' has no length");
        }
        return clip;
      });
}

}  // namespace vel
