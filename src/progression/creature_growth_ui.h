#pragma once

#include <string>

#include "common/localized_text.h"
#include "common/supported_language.h"
#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/object.h"
#include "progression/creature_growth_system.h"

namespace vel {

class Button;
class Image;
class Text;

// The player's growth on screen: a button opens a panel with the stage name, the percentage, a
// fill bar and the stage's picture, refreshed every `updateInterval` seconds while it is open.
// It only reads the growth component on its own object.
class CreatureGrowthUI : public Component {
public:
  SupportedLanguage currentLanguage = SupportedLanguage::English;
  bool autoDetectLanguage = true;
  bool showLanguageDebugInfo = false;
  Ref<Text> panelTitleText;
  LocalizedText panelTitleLocalizedText{"Growth Stage", "Etapa de Crecimiento", "Стадия Роста",
                                        "Estágio de Crescimento"};
  LocalizedText babyStageLocalizedText{"Baby", "Bebé", "Малыш", "Bebê"};
  LocalizedText juvenileStageLocalizedText{"Juvenile", "Juvenil", "Молодой", "Juvenil"};
  LocalizedText subAdultStageLocalizedText{"Sub-Adult", "Sub-Adulto", "Подросток", "Sub-Adulto"};
  LocalizedText adultStageLocalizedText{"Adult", "Adulto", "Взрослый", "Adulto"};
  Ref<Button> openPanelButton;
  Ref<GameObject> growthPanel;
  Ref<Button> closePanelButton;
  Ref<Image> progressFillImage;
  Ref<Text> progressText;
  Ref<GameObject> IMGstageBaby, IMGstageJuvenile, IMGstageSubAdult, IMGstageAdult;
  float updateInterval = 0.5f;
  bool debugMode = false;

  Ref<CreatureGrowthSystem> growthSystem;
  bool isPanelOpen = false;
  double lastUpdateTime = 0;
  Event<SupportedLanguage> OnLanguageChanged;

  void Visit(FieldVisitor& v) override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void OpenGrowthPanel();
  void CloseGrowthPanel();
  void ToggleGrowthPanel() { isPanelOpen ? CloseGrowthPanel() : OpenGrowthPanel(); }
  bool IsPanelOpen() const { return isPanelOpen; }
  void SetLanguage(SupportedLanguage language);
  void SetLanguageToEnglish() { SetLanguage(SupportedLanguage::English); }
  void SetLanguageToSpanish() { SetLanguage(SupportedLanguage::Spanish); }
  void SetLanguageToRussian() { SetLanguage(SupportedLanguage::Russian); }
  void SetLanguageToPortuguese() { SetLanguage(SupportedLanguage::Portuguese); }
  SupportedLanguage GetCurrentLanguage() const { return currentLanguage; }
  void ForceUpdateUI() { UpdateGrowthUI(); }
  void SetUpdateInterval(float seconds);
  void SetProgressBarColor(float r, float g, float b, float a);
  void UpdateProgressBarColorByStage();
  // "Panel: Abierto | Progreso: 37.5% | Etapa: Juvenile".
  std::string GetUIStatus() const;
  void UpdateGrowthUI();
  // The stage's name in the current language; "Unknown" outside the four stages.
  std::string StageName(CreatureGrowthSystem::GrowthStage stage) const;
};

}  // namespace vel
