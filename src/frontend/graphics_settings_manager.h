#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace vel {

class PlayerPrefs;
class Slider;
class Text;

// The settings panel's two sliders: shadow quality (the process-wide quality settings) and
// grass quality (detail distance and density of every loaded terrain). The levels are kept in
// local preferences and applied again whenever the panel's component starts.
class GraphicsSettingsManager : public Component {
public:
  static constexpr const char* SHADOW_KEY = "ShadowQuality";
  static constexpr const char* GRASS_KEY = "GrassQuality";
  static constexpr int DEFAULT_LEVEL = 2;

  Ref<Slider> shadowSlider;
  Ref<Slider> grassSlider;
  Ref<Text> shadowText;
  Ref<Text> grassText;
  std::vector<std::string> shadowOptions{"Desactivado", "Baja", "Media", "Alta"};
  std::vector<std::string> grassOptions{"Desactivado", "Baja", "Media", "Alta", "Ultra"};

  void OnShadowChanged(float value);
  void OnGrassChanged(float value);
  int GetCurrentShadowQuality() const;
  int GetCurrentGrassQuality() const;
  std::string GetCurrentShadowQualityText() const;
  std::string GetCurrentGrassQualityText() const;
  void ResetAllSettings();
  void SetOverallQuality(int qualityLevel);

  void Start() override;
  void Visit(FieldVisitor& v) override;

private:
  void LoadSettings();
  void UpdateLabels();
  void ApplyShadowQuality(int level);
  void ApplyGrassQuality(int level);
  PlayerPrefs* prefs() const;
};

}  // namespace vel
