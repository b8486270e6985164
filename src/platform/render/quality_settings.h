#pragma once

#include <string>
#include <vector>

namespace vel {

enum class ShadowQuality { Disable = 0, HardOnly = 1, All = 2 };
enum class ShadowResolution { Low = 0, Medium = 1, High = 2, VeryHigh = 3 };

// The process-wide quality switches. Each named level is a preset of the values below;
// `SetQualityLevel` applies one, and the values can then be changed one by one.
class QualitySettings {
public:
  struct Level {
    std::string name;
    ShadowQuality shadows;
    float shadowDistance;
    ShadowResolution shadowResolution;
    int shadowCascades;
    int antiAliasing;
    int pixelLightCount;
    float lodBias;
  };

  // Six levels from "Very Low" to "Ultra"; "High" is applied.
  QualitySettings();

  ShadowQuality shadows = ShadowQuality::All;
  float shadowDistance = 40;
  ShadowResolution shadowResolution = ShadowResolution::Medium;
  int shadowCascades = 2;
  int antiAliasing = 0;
  int pixelLightCount = 2;
  float lodBias = 1;
  int vSyncCount = 1;

  std::vector<std::string> names() const;
  int GetQualityLevel() const { return level_; }
  // An index outside the levels is clamped to the nearest one (with a warning line).
  void SetQualityLevel(int index, bool applyExpensiveChanges = true);
  const std::vector<Level>& levels() const { return levels_; }

private:
  std::vector<Level> levels_;
  int level_ = 0;
};

}  // namespace vel
