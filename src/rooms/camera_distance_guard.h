#pragma once

namespace vel {

// What the growth component needs of the follow camera's wall guard: the two distances it keeps
// the camera at. The guard on the camera rig implements it next to Component; the growth
// component finds it by this interface (on the objects tagged "Player", else anywhere) and hands
// it new distances as the creature grows. The guard (rooms/protect_camera_from_wall_clip.h)
// derives from it; the interface lives with the camera code so the growth layer above can see it.
class CameraDistanceGuard {
public:
  virtual ~CameraDistanceGuard() = default;

  // The normal distance behind the pivot and the closest one it may pull the camera in to. The
  // guard may cap the closest distance below the normal one; the current camera distance moves
  // toward the new limits over the following frames.
  virtual void SetDistances(float newOriginalDist, float newClosestDist) = 0;
};

}  // namespace vel
