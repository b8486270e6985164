#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/physics/layer_mask.h"
#include "platform/physics/raycast_hit.h"
#include "rooms/camera_distance_guard.h"

namespace vel {

class Transform;

// Sits on the pivot of the camera rig (the camera is its child). After each frame's animation it
// sweeps a sphere backwards from the pivot and pulls the camera in front of whatever is in the
// way, then lets it return smoothly. The followed creature's own body never counts as a wall.
class ProtectCameraFromWallClip : public Component, public CameraDistanceGuard {
public:
  static constexpr int STABILITY_FRAME_REQUIREMENT = 4;

  float clipMoveTime = 0.1f;
  float returnTime = 0.4f;
  float sphereCastRadius = 0.2f;
  float closestDistance = 0.6f;
  std::string dontClipTag = "Player";
  bool useManualDistance = true;
  float manualOriginalDistance = 5;
  int collisionLayers = LayerMask::AllLayers;
  float stabilityThreshold = 0.05f;
  float collisionBuffer = 0.15f;
  bool useSmoothing = true;
  bool showDebugRays = true;
  bool showDistanceInfo = true;

  bool protecting() const { return protecting_; }
  float currentDistance() const { return m_CurrentDist; }
  float originalDistance() const { return m_OriginalDist; }

  void SetDistances(float newOriginalDist, float newClosestDist) override;

  // The distance wanted for the nearest kept hit at `pivotLocalZ` (its z in the pivot's frame).
  float TargetForHit(float pivotLocalZ) const;

  void Visit(FieldVisitor& v) override;
  void Start() override;
  void LateUpdate() override;

private:
  // The body the camera follows: its colliders are never walls.
  Transform* FollowedBody();
  bool Keeps(const RaycastHit& hit, const Transform* body) const;

  Ref<Transform> m_Cam, m_Pivot;
  float m_OriginalDist = 0;
  float m_MoveVelocity = 0;
  float m_CurrentDist = 0;
  float m_LastTargetDist = 0;
  int m_StableFrameCount = 0;
  bool protecting_ = false;
  std::vector<RaycastHit> kept_;  // reused every frame
};

}  // namespace vel
