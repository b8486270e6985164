/*
 * Feeds an SDL audio device from the frame loop. Update turns new play records into mixer voices,
 * stops owned voices whose source has ended, follows the module's pause flag and then queues just
 * enough mixed sound to restore the lead. The consumed_ count carries over between updates so that
 * no record is started twice.
 */
#include "platform/window/audio_output.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_module.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"

namespace vel {

namespace {
// About 2880 frames at 48000 Hz. A larger lead delays new sounds; a smaller one lets a slow frame
// run the queue dry.
constexpr double kLeadSeconds = 0.06;  // what the device holds ahead of the game
}

std::unique_ptr<AudioOutput> AudioOutput::Open(std::string* error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = nullptr;  // fed from the frame loop with SDL_QueueAudio
  // With no allowed changes, SDL converts to the device's own format itself, so the mixer's floats
  // can be queued as they are.
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) {
    if (error) *error = SDL_GetError();
    // SDL counts subsystem starts, so a failed open has to give its own back.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  // SDL opens devices paused.
  SDL_PauseAudioDevice(device, 0);
  const char* driver = SDL_GetCurrentAudioDriver();
  return std::unique_ptr<AudioOutput>(new AudioOutput(device, have.freq, have.channels, driver ? driver : "?"));
}

AudioOutput::AudioOutput(unsigned device, int rate, int channels, std::string driver)
    : device_(device), mixer_(rate, channels), driver_(std::move(driver)) {}

AudioOutput::~AudioOutput() {
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioOutput::Update(Engine& engine) {
  AudioModule* audio = engine.GetModule<AudioModule>();
  if (audio) {
    const auto& played = audio->played();
    // The records made since the last update that are still kept (the list drops its oldest).
    const uint64_t fresh = std::min<uint64_t>(audio->playedTotal() - consumed_, played.size());
    // The new records are the tail of the list: with 8 kept and 5 fresh, the loop runs from index
    // 3 to 7.
    for (size_t i = played.size() - static_cast<size_t>(fresh); i < played.size(); ++i) {
      const AudioPlayRecord& r = played[i];
      std::shared_ptr<const AudioClip> clip = engine.resources().LoadAsset<AudioClip>(r.clip);
      if (!clip) {
        // A clip made by code: still heard, as a tone.
        auto tone = std::make_shared<AudioClip>();
        tone->name = r.clip;
        clip = std::move(tone);
      }
      // One-shots get no owner, so the check below leaves them to play out; other voices carry
      // their source's name.
      mixer_.Play(std::move(clip), r.volume, r.pitch, r.loop, r.oneShot ? std::string() : r.source);
    }
    consumed_ = audio->playedTotal();

    // A main voice lasts while a source of that name still plays that clip.
    const std::vector<AudioMixer::VoiceInfo> voices = mixer_.voices();
    if (std::any_of(voices.begin(), voices.end(), [](const auto& v) { return !v.owner.empty(); })) {
      const std::vector<AudioSource*> sources = engine.FindObjectsOfType<AudioSource>();
      for (const AudioMixer::VoiceInfo& v : voices) {
        if (v.owner.empty()) continue;
        // A muted source counts as not playing, so muting ends its voice.
        const bool playing = std::any_of(sources.begin(), sources.end(), [&](AudioSource* s) {
          return s->gameObject().name() == v.owner && s->clip && s->clip->name == v.clip && s->isPlaying() && !s->mute;
        });
        if (!playing) mixer_.Stop(v.id);
      }
    }
    if (audio->paused != paused_) {
      paused_ = audio->paused;
      SDL_PauseAudioDevice(device_, paused_ ? 1 : 0);
    }
  }
  // Records were still taken in above, so sounds started during a pause begin when it ends.
  if (paused_) return;
  const int channels = mixer_.channels();
  // Bytes to frames: in stereo a frame is 8 bytes, so 7680 queued bytes are 960 frames and 1920
  // more get mixed.
  const auto queued =
      static_cast<int>(SDL_GetQueuedAudioSize(device_) / (sizeof(float) * static_cast<unsigned>(channels)));
  const int lead = static_cast<int>(kLeadSeconds * mixer_.sampleRate());
  if (queued >= lead) return;
  const int frames = lead - queued;
  std::vector<float> buffer(static_cast<size_t>(frames) * static_cast<size_t>(channels));
  mixer_.Mix(buffer.data(), frames);
  SDL_QueueAudio(device_, buffer.data(), static_cast<Uint32>(buffer.size() * sizeof(float)));
}

}  // namespace vel
