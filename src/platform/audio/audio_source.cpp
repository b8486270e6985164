/*
 * Starts, pauses and ends the voices of one source by changing its own fields;
 * AudioModule::EndFrame does the counting of time and ends voices that run out. Awake has to add
 * the source to the module first, or its voices never advance.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>

#include "platform/audio/audio_module.h"
#include "platform/core/engine.h"

namespace vel {

AudioModule* AudioSource::module() const { return engine().GetModule<AudioModule>(); }

void AudioSource::Visit(FieldVisitor& v) {
  v("clip", clip);
  v("volume", volume);
  v("pitch", pitch);
  v("loop", loop);
  v("playOnAwake", playOnAwake);
  v("mute", mute);
  v("spatialBlend", spatialBlend);
  v("minDistance", minDistance);
  v("maxDistance", maxDistance);
  v("rolloffMode", rolloffMode);
  v("priority", priority);
}

void AudioSource::Awake() {
  if (AudioModule* m = module()) m->Add(*this);
}

// Runs on every enable, so switching a source off and on starts its clip again from 0.
void AudioSource::OnEnable() {
  if (playOnAwake && clip) Play();
}

// Unlike Stop, this leaves the position and the paused flag as they are; Play resets both.
void AudioSource::OnDisable() {
  mainPlaying_ = false;
  oneShots_.clear();
}

void AudioSource::Play() {
  if (!clip) return;
  mainPlaying_ = true;
  mainPaused_ = false;
  mainTime_ = 0;
  if (AudioModule* m = module()) m->Record(*this, *clip.get(), volume, false);
}

void AudioSource::PlayOneShot(const Asset<AudioClip>& oneShot, float volumeScale) {
  PlayOneShot(oneShot.ptr, volumeScale);
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale) {
  if (!oneShot || !isActiveAndEnabled()) return;
  // Recorded before the push, which moves the clip pointer away and leaves oneShot null.
  if (AudioModule* m = module()) m->Record(*this, *oneShot, volume * volumeScale, true);
  oneShots_.push_back({std::move(oneShot), volumeScale, 0});
}

void AudioSource::Stop() {
  mainPlaying_ = false;
  mainPaused_ = false;
  mainTime_ = 0;
  oneShots_.clear();
}

void AudioSource::Pause() {
  // Pausing a silent source does nothing, so no stale flag is left behind.
  if (mainPlaying_) mainPaused_ = true;
}

void AudioSource::UnPause() { mainPaused_ = false; }

bool AudioSource::isPlaying() const { return (mainPlaying_ && !mainPaused_) || !oneShots_.empty(); }

}  // namespace vel
