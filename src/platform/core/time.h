#pragma once

namespace vel {

// The engine's clocks. The engine writes them; game code reads them.
struct Time {
  float deltaTime = 0;  // scaled seconds of this frame; the fixed step inside fixed steps
  float unscaledDeltaTime = 0;
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 0.3333333f;  // caps the simulated time of one frame
  float timeScale = 1;
  double time = 0;  // scaled seconds since start
  double fixedTime = 0;
  double unscaledTime = 0;
  double realtimeSinceStartup = 0;
  long frameCount = 0;
  bool inFixedTimeStep = false;
};

}  // namespace vel
