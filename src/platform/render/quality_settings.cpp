/*
 * Holds a table of six presets and copies the chosen one into the public fields that carry the
 * current values. vSyncCount is in no preset, so a change of level leaves it alone.
 */
#include "platform/render/quality_settings.h"

#include "platform/log/log.h"
#include "platform/math/mathf.h"

namespace vel {

QualitySettings::QualitySettings()
    : levels_{
          {"Very Low", ShadowQuality::Disable, 15, ShadowResolution::Low, 1, 0, 0, 0.3f},
          {"Low", ShadowQuality::Disable, 20, ShadowResolution::Low, 1, 0, 0, 0.4f},
          {"Medium", ShadowQuality::HardOnly, 20, ShadowResolution::Low, 1, 0, 1, 0.7f},
          {"High", ShadowQuality::All, 40, ShadowResolution::Medium, 2, 0, 2, 1.0f},
          {"Very High", ShadowQuality::All, 70, ShadowResolution::High, 2, 2, 3, 1.5f},
          {"Ultra", ShadowQuality::All, 150, ShadowResolution::High, 4, 2, 4, 2.0f},
      } {
  SetQualityLevel(3);
}

std::vector<std::string> QualitySettings::names() const {
  std::vector<std::string> out;
  for (auto& l : levels_) out.push_back(l.name);
  return out;
}

void QualitySettings::SetQualityLevel(int index, bool /*applyExpensiveChanges*/) {
  const int last = static_cast<int>(levels_.size()) - 1;
  // With six levels, -1 becomes 0 and 9 becomes 5.
  if (index < 0 || index > last) {
    Debug::LogWarning("Quality level {0} does not exist; using {1}", index, Mathf::Clamp(index, 0, last));
    index = Mathf::Clamp(index, 0, last);
  }
  // Overwrites each field that a preset holds, so values changed one by one are lost, even when
  // the level already in force is applied again.
  const Level& l = levels_[index];
  level_ = index;
  shadows = l.shadows;
  shadowDistance = l.shadowDistance;
  shadowResolution = l.shadowResolution;
  shadowCascades = l.shadowCascades;
  antiAliasing = l.antiAliasing;
  pixelLightCount = l.pixelLightCount;
  lodBias = l.lodBias;
}

}  // namespace vel
