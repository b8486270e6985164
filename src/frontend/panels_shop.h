#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/supported_language.h"
#include "platform/animation/animation_curve.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/asset.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/color.h"
#include "platform/math/vector3.h"

namespace vel {

class AudioSource;
class Button;
class GameObject;
class Text;

// One tab of the shop: its button shows its panel.
struct PanelButton {
  std::string panelName;
  Ref<Button> button;
  Ref<GameObject> panel;
  bool isDefaultActive = false;
  Ref<Text> buttonText;
  std::string textKey;
  Color normalColor = Color::white;
  Color selectedColor{0, 1, 1, 1};
  float pulseScale = 1.1f;
  float pulseDuration = 0.1f;

  template <class V>
  void Visit(V& v) {
    v("panelName", panelName);
    v("button", button);
    v("panel", panel);
    v("isDefaultActive", isDefaultActive);
    v("buttonText", buttonText);
    v("textKey", textKey);
    v("normalColor", normalColor);
    v("selectedColor", selectedColor);
    v("pulseScale", pulseScale);
    v("pulseDuration", pulseDuration);
  }

  // Run time: the button's scale at rest (taken at its first pulse, so that pulses started
  // close together never grow from an enlarged scale), and the running pulse.
  std::optional<Vector3> restScale;
  int pulsePhase = 0;  // 0 none, 1 growing, 2 shrinking
  float pulseElapsed = 0;
};

// One label of the shop in the four languages.
struct ShopTranslation {
  std::string key, english, spanish, russian, portuguese;

  std::string GetText(SupportedLanguage language) const;

  template <class V>
  void Visit(V& v) {
    v("key", key);
    v("english", english);
    v("spanish", spanish);
    v("russian", russian);
    v("portuguese", portuguese);
  }
};

// The shop screen's tab bar: one panel shown at a time, labels in the device language, a tint
// for the selected tab, a click sound and a short scale pulse of the clicked tab.
class PanelsShop : public Component {
public:
  std::vector<PanelButton> panelButtons;
  std::vector<ShopTranslation> translations{
      {"gold", "Gold", "Oro", "Золото", "Ouro"},
      {"silver", "Silver", "Plata", "Серебро", "Prata"},
      {"packs", "Packs", "Paquetes", "Наборы", "Pacotes"},
  };
  AnimationCurve pulseCurve = AnimationCurve::EaseInOut(0, 1, 1, 1);
  bool enableButtonAnimation = true;
  Asset<AudioClip> buttonClickSound;
  float soundVolume = 1;
  bool debugMode = true;
  int currentActivePanel = -1;
  SupportedLanguage currentLanguage = SupportedLanguage::English;

  void SwitchToPanel(int panelIndex, bool withAnimation, bool withSound);
  void SwitchToPanelByName(const std::string& panelName);
  std::string GetLocalizedText(const std::string& key) const;
  void SetLanguage(SupportedLanguage language);
  void SetEnglish() { SetLanguage(SupportedLanguage::English); }
  void SetSpanish() { SetLanguage(SupportedLanguage::Spanish); }
  void SetRussian() { SetLanguage(SupportedLanguage::Russian); }
  void SetPortuguese() { SetLanguage(SupportedLanguage::Portuguese); }
  SupportedLanguage GetCurrentLanguage() const { return currentLanguage; }
  void RefreshTranslations();
  std::string GetActivePanelName() const;
  bool IsPanelActive(const std::string& panelName) const { return GetActivePanelName() == panelName; }
  void SetAnimationEnabled(bool enabled) { enableButtonAnimation = enabled; }

  void Start() override;
  void Update() override;
  void Visit(FieldVisitor& v) override;

private:
  void BuildTranslations();
  void BindButtons();
  void UpdateTexts();
  void StartPulse(PanelButton& tab);
  void StepPulse(PanelButton& tab, float deltaTime);

  std::map<std::string, ShopTranslation> translationDict_;
  Ref<AudioSource> audioSource_;
};

}  // namespace vel
