#pragma once

namespace vel {

// What the growth component needs of the follow camera's wall guard: the two distances it keeps
// the camera at. The guard on the camera rig implements it next to Component; the growth
// component finds it by this interface (on the objects tagged "Player", else anywhere) and hands
// it new distances as the creature grows.
//
// The wall guard itself belongs to the camera code; when it lands it either derives from this
// interface or takes this header over, and the lookup stays as it is.
class CameraDistanceGuard {
public:
  virtual ~CameraDistanceGuard() = default;

  // The normal distance behind the pivot and the closest one it may pull the camera in to. The
  // guard may cap the closest distance below the normal one; the current camera distance moves
  // toward the new limits over the following frames.
  virtual void SetDistances(float newOriginalDist, float newClosestDist) = 0;
};

}  // namespace vel
