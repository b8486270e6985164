/*
 * Plays a list of sprites on an Image like an animated picture. Initialize checks the setup, fixes
 * the rate, shows the starting frame and may call Play, which starts the FrameSequence routine.
 * That routine waits one interval, lets Advance choose the next index or end playback, and shows
 * the result. Manual stepping works on the same index, so a running sequence carries on from
 * wherever it was moved. sequence_ holds the running routine, with 0 for none.
 */
#include "frontend/gif_simulator.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/log/log.h"

namespace vel {

namespace {

constexpr float kMinFramesPerSecond = 0.1f;

}  // namespace

void GifSimulator::Visit(FieldVisitor& v) {
  v("gifFrames", gifFrames);
  v("targetImage", targetImage);
  v("framesPerSecond", framesPerSecond);
  v("playOnStart", playOnStart);
  v("loop", loop);
  v("loopCount", loopCount);
  v("reverseOnComplete", reverseOnComplete);
  v("randomizeStartFrame", randomizeStartFrame);
  v("showDebugInfo", showDebugInfo);
}

// The floor of 0.1 caps the interval at 10 s. A wait already under way keeps its old length; the
// new rate applies from the next one.
void GifSimulator::SetFramesPerSecond(float fps) {
  framesPerSecond = std::max(kMinFramesPerSecond, fps);
  frameInterval_ = 1.0f / framesPerSecond;
}

void GifSimulator::Initialize() {
  if (!Validate()) return;
  // A rate of 0 (or less) from scene data would make the interval infinite: the setter's floor.
  SetFramesPerSecond(framesPerSecond);
  // The random index is picked before the first display, and Play does not reset it, so playback
  // starts there.
  if (randomizeStartFrame) currentFrameIndex_ = engine().random().Range(0, TotalFrames());
  ShowCurrentFrame();
  if (showDebugInfo) Debug::Log("GifSimulator: inicializado con {0} frames a {1} FPS", TotalFrames(), framesPerSecond);
  if (playOnStart) Play();
}

// Just a success is remembered; a failed check is repeated on the next call. Null frames merely
// cause warnings, since ShowCurrentFrame skips them and leaves the previous picture up.
bool GifSimulator::Validate() {
  if (hasBeenValidated_) return true;
  if (!targetImage) targetImage = Ref<Image>(gameObject().GetComponent<Image>());
  if (!targetImage) {
    Debug::LogError(Format("GifSimulator: No se encontró ningún componente Image en '{0}'.", gameObject().name()));
    return false;
  }
  if (gifFrames.empty()) {
    Debug::LogError("GifSimulator: No hay frames asignados. Asigna sprites en el array gifFrames.");
    return false;
  }
  for (int i = 0; i < TotalFrames(); ++i)
    if (!gifFrames[static_cast<size_t>(i)].ptr)
      Debug::LogWarning(Format("GifSimulator: Frame {0} es null. Esto puede causar errores.", i));
  hasBeenValidated_ = true;
  return true;
}

void GifSimulator::ShowCurrentFrame() {
  if (currentFrameIndex_ < 0 || currentFrameIndex_ >= TotalFrames()) return;
  const Asset<Sprite>& frame = gifFrames[static_cast<size_t>(currentFrameIndex_)];
  if (!frame.ptr || !targetImage) return;
  targetImage->sprite = frame;
  if (showDebugInfo) Debug::Log("GifSimulator: frame {0}/{1}", currentFrameIndex_, TotalFrames() - 1);
}

void GifSimulator::StopSequence() {
  if (sequence_ != 0) StopRoutine(sequence_);
  sequence_ = 0;
}

// The old sequence is stopped first, or two routines would advance the same index. The loop count
// restarts but frame and direction stay, so Play after Pause resumes in place.
void GifSimulator::Play() {
  if (gifFrames.empty()) return;
  StopSequence();
  isPlaying_ = true;
  currentLoopCount_ = 0;
  if (showDebugInfo) Debug::Log("GifSimulator: Play");
  sequence_ = StartRoutine(FrameSequence());
}

Routine GifSimulator::FrameSequence() {
  while (isPlaying_) {
    // Waiting comes before advancing, so the starting frame gets its full interval.
    co_await WaitForSeconds(frameInterval_);
    if (!Advance()) {
      // The routine is ending by itself, so its id is cleared to keep StopSequence from using it
      // later.
      sequence_ = 0;
      if (showDebugInfo) Debug::Log("GifSimulator: animación completada");
      co_return;
    }
    ShowCurrentFrame();
    // Recomputed with the same floor because framesPerSecond can also be changed without the
    // setter.
    frameInterval_ = 1.0f / std::max(kMinFramesPerSecond, framesPerSecond);
  }
}

// Returns false when playback is over. With 4 frames and loopCount 1, a plain run shows 0 1 2 3
// and ends on 3; with reverseOnComplete it shows 0 1 2 3 2 1 0 and ends on 0. A set loop flag
// ignores loopCount.
bool GifSimulator::Advance() {
  const int count = TotalFrames();
  const bool finished = !loop && currentLoopCount_ >= loopCount;
  if (isReversing_) {
    if (--currentFrameIndex_ >= 0) return true;
    if (finished) {
      currentFrameIndex_ = 0;
      isPlaying_ = false;
      return false;
    }
    isReversing_ = false;
    // Turning skips the end frame just shown; the min, like the max below, keeps a single frame at
    // index 0.
    currentFrameIndex_ = std::min(1, count - 1);
    return true;
  }
  if (++currentFrameIndex_ < count) return true;
  ++currentLoopCount_;
  if (reverseOnComplete) {
    currentFrameIndex_ = std::max(0, count - 2);
    isReversing_ = true;
    return true;
  }
  // Tested again because `finished` was computed before the count went up.
  if (!loop && currentLoopCount_ >= loopCount) {
    currentFrameIndex_ = count - 1;
    isPlaying_ = false;
    return false;
  }
  currentFrameIndex_ = 0;
  return true;
}

void GifSimulator::Pause() {
  isPlaying_ = false;
  StopSequence();
  if (showDebugInfo) Debug::Log("GifSimulator: Pause");
}

// Pause ends the routine before the rewind, so nothing advances the index afterwards.
void GifSimulator::Stop() {
  Pause();
  currentFrameIndex_ = 0;
  isReversing_ = false;
  ShowCurrentFrame();
  if (showDebugInfo) Debug::Log("GifSimulator: Stop");
}

void GifSimulator::TogglePlayPause() {
  if (isPlaying_)
    Pause();
  else
    Play();
}

void GifSimulator::NextFrame() {
  if (gifFrames.empty()) return;
  currentFrameIndex_ = (currentFrameIndex_ + 1) % TotalFrames();
  ShowCurrentFrame();
}

void GifSimulator::PreviousFrame() {
  if (gifFrames.empty()) return;
  // Adding the total first avoids a negative remainder: from 0 of 5 frames, (5 + 0 - 1) % 5 = 4.
  currentFrameIndex_ = (TotalFrames() + currentFrameIndex_ - 1) % TotalFrames();
  ShowCurrentFrame();
}

void GifSimulator::GoToFrame(int frameIndex) {
  if (frameIndex < 0 || frameIndex >= TotalFrames()) return;
  currentFrameIndex_ = frameIndex;
  ShowCurrentFrame();
}

void GifSimulator::SetSpeed(float newFps) {
  SetFramesPerSecond(newFps);
  if (showDebugInfo) Debug::Log("GifSimulator: velocidad {0} FPS", framesPerSecond);
}

void GifSimulator::SetGifFrames(std::vector<Asset<Sprite>> newFrames) {
  // Pause clears isPlaying_, so the state is saved first. With an empty new list Play returns at
  // once and playback stays off.
  const bool wasPlaying = isPlaying_;
  if (wasPlaying) Pause();
  gifFrames = std::move(newFrames);
  currentFrameIndex_ = 0;
  ShowCurrentFrame();
  if (showDebugInfo) Debug::Log("GifSimulator: {0} frames nuevos", TotalFrames());
  if (wasPlaying) Play();
}

// Frames count from 1 here, but from 0 in the debug log of ShowCurrentFrame.
std::string GifSimulator::GetStatusInfo() const {
  return Format("Frame: {0}/{1} | ", currentFrameIndex_ + 1, TotalFrames()) + Format("FPS: {0} | ", framesPerSecond) +
         Format("Playing: {0} | ", isPlaying_) + Format("Loop: {0}", currentLoopCount_);
}

void GifSimulator::OnDisable() {
  // isPlaying keeps its value; enabling initialises (and with playOnStart plays) again.
  StopSequence();
  if (showDebugInfo) Debug::Log("GifSimulator: desactivado");
}

void GifSimulator::OnDestroy() { StopSequence(); }

}  // namespace vel
