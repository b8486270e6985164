#pragma once

#include <string>
#include <vector>

#include "platform/core/asset.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/ui/image.h"
#include "platform/ui/sprite.h"

namespace vel {

// Swaps an image's picture through an ordered list at a fixed frame rate: loops, a fixed number
// of forward passes, ping-pong, a random first frame; play, pause, stop and step from buttons.
class GifSimulator : public Component {
public:
  std::vector<Asset<Sprite>> gifFrames;
  Ref<Image> targetImage;  // the image on this object when not set
  float framesPerSecond = 10;
  bool playOnStart = true;
  bool loop = true;
  int loopCount = 1;
  bool reverseOnComplete = false;
  bool randomizeStartFrame = false;
  bool showDebugInfo = false;

  float FramesPerSecond() const { return framesPerSecond; }
  void SetFramesPerSecond(float fps);
  bool IsPlaying() const { return isPlaying_; }
  int CurrentFrame() const { return currentFrameIndex_; }
  int TotalFrames() const { return static_cast<int>(gifFrames.size()); }
  bool IsReversing() const { return isReversing_; }
  int CurrentLoopCount() const { return currentLoopCount_; }

  void Play();
  void Pause();
  void Stop();
  void TogglePlayPause();
  void NextFrame();
  void PreviousFrame();
  void GoToFrame(int frameIndex);
  void SetSpeed(float newFps);
  void SetGifFrames(std::vector<Asset<Sprite>> newFrames);
  void OnPanelActivated() { Initialize(); }
  void ForceInitializeAndPlay() { Initialize(); }
  std::string GetStatusInfo() const;

  void Visit(FieldVisitor& v) override;
  void OnEnable() override { Initialize(); }
  void Start() override { Initialize(); }
  void OnDisable() override;
  void OnDestroy() override;

private:
  void Initialize();
  bool Validate();
  void ShowCurrentFrame();
  void StopSequence();
  // One step of the sequence; false when a finite animation has ended.
  bool Advance();
  Routine FrameSequence();

  int currentFrameIndex_ = 0;
  bool isPlaying_ = false;
  bool isReversing_ = false;
  int currentLoopCount_ = 0;
  float frameInterval_ = 0.1f;
  bool hasBeenValidated_ = false;
  RoutineId sequence_ = 0;
};

}  // namespace vel
