#pragma once
// Settings records of the first-person kit, embedded in its components.

#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/asset.h"
#include "platform/core/field_visitor.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"

namespace vel {

// How the head-bob camera sways, lifts and tilts with the walker's stride and landings.
struct HeadBob {
  Ref<Transform> MainCamera;
  float BobFrequency = 1.5f;
  float BobHeight = 0.3f;
  float BobSwayAngle = 0.5f;
  float BobSideMovement = 0.05f;
  float heightSpeedMultiplier = 0.35f;
  float strideSpeedLengthen = 0.35f;
  float jumpLandMove = 1;
  float jumpLandTilt = 10;

  void Visit(FieldVisitor& v) {
    v("MainCamera", MainCamera);
    v("BobFrequency", BobFrequency);
    v("BobHeight", BobHeight);
    v("BobSwayAngle", BobSwayAngle);
    v("BobSideMovement", BobSideMovement);
    v("heightSpeedMultiplier", heightSpeedMultiplier);
    v("strideSpeedLengthen", strideSpeedLengthen);
    v("jumpLandMove", jumpLandMove);
    v("jumpLandTilt", jumpLandTilt);
  }
};

// The step sounds of one kind of surface, found by the tag of the collider walked on.
struct Footsteps {
  std::string SurfaceTag = "Untagged";
  std::vector<Asset<AudioClip>> stepSounds;

  void Visit(FieldVisitor& v) {
    v("SurfaceTag", SurfaceTag);
    v("stepSounds", stepSounds);
  }
};

// The transparency of a touch control at rest and while held.
struct AlphaControll {
  float idleAlpha = 0.5f;
  float pressedAlpha = 1;

  void Visit(FieldVisitor& v) {
    v("idleAlpha", idleAlpha);
    v("pressedAlpha", pressedAlpha);
  }
};

}  // namespace vel
