#pragma once

namespace vel {

enum class ScreenOrientation {
  Portrait = 1,
  PortraitUpsideDown = 2,
  LandscapeLeft = 3,
  LandscapeRight = 4,
  AutoRotation = 5
};

namespace SleepTimeout {
inline constexpr int NeverSleep = -1;
inline constexpr int SystemSetting = -2;
}  // namespace SleepTimeout

// The display the game draws to. Headless it is whatever the application or a test sets.
struct Screen {
  int width = 1280;
  int height = 720;
  float dpi = 96;
  bool fullScreen = true;
  ScreenOrientation orientation = ScreenOrientation::LandscapeLeft;
  int sleepTimeout = SleepTimeout::SystemSetting;

  // Sizes below one pixel are raised to one.
  void SetResolution(int w, int h, bool full) {
    width = w < 1 ? 1 : w;
    height = h < 1 ? 1 : h;
    fullScreen = full;
  }
};

}  // namespace vel
