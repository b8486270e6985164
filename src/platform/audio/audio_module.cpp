#include "platform/audio/audio_module.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/json/json_value.h"
#include "platform/log/log.h"

namespace vel {

void AudioModule::Add(AudioSource& source) {
  if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end()) sources_.push_back(&source);
}

void AudioModule::Remove(AudioSource& source) { std::erase(sources_, &source); }

void AudioModule::OnObjectDestroyed(Engine&, Object& object) {
  if (auto* s = dynamic_cast<AudioSource*>(&object)) Remove(*s);
}

void AudioModule::Record(const AudioSource& source, const AudioClip& clip, float volume, bool oneShot) {
  played_.push_back({source.gameObject().name(), clip.name, volume, source.pitch, oneShot, source.loop && !oneShot, now});
}

void AudioModule::EndFrame(Engine& engine) {
  now = engine.time().realtimeSinceStartup;
  if (paused) return;
  const float dt = engine.time().unscaledDeltaTime;
  for (AudioSource* s : sources_) {
    if (!s->isActiveAndEnabled()) continue;
    // A negative pitch plays backwards; the length in time is the same either way.
    const float advance = dt * std::fabs(s->pitch);
    if (s->mainPlaying_ && !s->mainPaused_) {
      const float length = s->clip ? s->clip->length : 0;
      s->mainTime_ += advance;
      if (length <= 0) {
        s->mainPlaying_ = false;
      } else if (s->mainTime_ >= length) {
        if (s->loop)
          s->mainTime_ = std::fmod(s->mainTime_, length);
        else {
          s->mainPlaying_ = false;
          s->mainTime_ = 0;
        }
      }
    }
    for (auto& o : s->oneShots_) o.time += advance;
    std::erase_if(s->oneShots_, [](const AudioSource::OneShot& o) { return o.time >= o.clip->length; });
  }
}

void RegisterAudio(Engine& engine) {
  engine.AddModule<AudioModule>();
  engine.components().Register<AudioSource>("AudioSource");
  // Clips are described in Audio/clips.json: { "Rex/Step1": { "length": 0.42 }, ... }.
  auto table = std::make_shared<std::optional<nlohmann::json>>();
  engine.resources().RegisterLoader<AudioClip>([table](Resources& r, std::string_view path) -> std::shared_ptr<const AudioClip> {
    if (!table->has_value()) {
      std::string error;
      *table = r.ReadJson("Audio/clips.json", &error);
      if (!table->has_value()) *table = nlohmann::json::object();
    }
    const nlohmann::json& t = **table;
    if (!t.is_object()) return nullptr;
    auto it = t.find(std::string(path));
    if (it == t.end() || !it->is_object()) return nullptr;
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::string(path);
    clip->length = it->value("length", 0.0f);
    if (clip->length <= 0) {
      Debug::LogWarning("Audio clip '" + clip->name + "' has no length");
    }
    return clip;
  });
}

}  // namespace vel
