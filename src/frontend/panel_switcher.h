/*
 * Declares a component that holds a list of button-and-panel entries and addresses them by name:
 * adding, relabelling, removing and triggering all take the entry's configName. Language changes
 * from the four shortcut methods go through SetLanguage, while the effect, colour and sound
 * toggles just store a flag. Original scale, original colour and the added listener are kept
 * outside the entries, in maps keyed by the button, so a button used by two entries has one record
 * in each map.
 */
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/localized_text.h"
#include "platform/audio/audio_source.h"
#include "platform/core/asset.h"
#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/math/color.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

namespace vel {

// Named button-to-panel configurations: each button shows one panel and hides another, is
// labelled in four languages and gives the press a short squeeze-and-tint and an optional sound.
class PanelSwitcher : public Component {
public:
  struct ButtonPanelConfig {
    // Entries left at this default share one name, so a name does not by itself identify a single
    // entry.
    std::string configName = "Nueva Configuración";
    Ref<Button> triggerButton;
    Ref<Text> buttonText;  // found on the button when not set
    LocalizedText localizedDisplayText{"Button", "Botón", "Кнопка", "Botão"};
    Ref<GameObject> panelToActivate;
    Ref<GameObject> panelToDeactivate;
    template <class V>
    void Visit(V& v) {
      // These strings are the names under which a visitor sees the fields; a field added to the
      // struct stays unknown to visitors until it is listed here as well.
      v("configName", configName);
      v("triggerButton", triggerButton);
      v("buttonText", buttonText);
      v("localizedDisplayText", localizedDisplayText);
      v("panelToActivate", panelToActivate);
      v("panelToDeactivate", panelToDeactivate);
    }
  };

  SupportedLanguage currentLanguage = SupportedLanguage::English;
  bool autoDetectLanguage = true;
  bool showLanguageDebugInfo = true;
  // Adding or removing an element can move the others, so a pointer or reference to an entry must
  // not be kept across such a change.
  std::vector<ButtonPanelConfig> buttonPanelConfigs;
  bool setInitialPanelStates = true;
  bool enablePressEffects = true;
  float pressScale = 0.95f;
  float effectDuration = 0.2f;
  bool enableColorEffect = true;
  Color pressColor{0.8f, 0.8f, 0.8f, 1};
  bool enableSound = false;
  Asset<AudioClip> pressSound;

  Event<SupportedLanguage> OnLanguageChanged;

  void AddButtonPanelConfig(const std::string& configName, Button* button, GameObject* activatePanel,
                            GameObject* deactivatePanel, std::optional<LocalizedText> buttonText = std::nullopt);
  void SetButtonLocalizedText(const std::string& configName, const LocalizedText& newLocalizedText);
  void SetButtonTextForLanguage(const std::string& configName, SupportedLanguage language, const std::string& text);
  std::string GetButtonText(const std::string& configName);
  void RemoveConfig(const std::string& configName);
  void TriggerPanelSwitch(const std::string& configName);

  void SetLanguage(SupportedLanguage language);
  void SetLanguageToEnglish() { SetLanguage(SupportedLanguage::English); }
  void SetLanguageToSpanish() { SetLanguage(SupportedLanguage::Spanish); }
  void SetLanguageToRussian() { SetLanguage(SupportedLanguage::Russian); }
  void SetLanguageToPortuguese() { SetLanguage(SupportedLanguage::Portuguese); }
  SupportedLanguage GetCurrentLanguage() const { return currentLanguage; }
  static bool IsLanguageSupported(SystemLanguage systemLanguage);

  void SetPressScale(float scale);
  void SetEffectDuration(float duration);
  void SetPressColor(const Color& color) { pressColor = color; }
  void TogglePressEffects(bool enable) { enablePressEffects = enable; }
  void ToggleColorEffect(bool enable) { enableColorEffect = enable; }
  void ToggleSound(bool enable) { enableSound = enable; }
  void ToggleAutoDetectLanguage(bool enable);

  void Visit(FieldVisitor& v) override;
  void Start() override;
  void OnDestroy() override;

private:
  ButtonPanelConfig* Find(const std::string& configName);
  void DetectLanguage();
  void SetUp(ButtonPanelConfig& config);
  void WriteLabel(ButtonPanelConfig& config);
  void Press(const std::string& configName);
  void Press(ButtonPanelConfig& config);
  void ForgetListener(Button* button);
  // Takes the Ref by value because a routine outlives the call that starts it: its own copy can be
  // tested again after a wait, when the button may be gone.
  Routine Squeeze(Ref<Button> button);

  AudioSource* audioSource_ = nullptr;
  // The key is an address used for lookup and does not keep the button alive; listeners_ stores a
  // Ref beside it for reaching the button itself.
  std::map<const Button*, Vector3> originalScales_;
  std::map<const Button*, Color> originalColors_;
  // Only the listeners this switcher added: other components' listeners on the same buttons stay.
  std::map<const Button*, std::pair<Ref<Button>, ListenerId>> listeners_;
};

}  // namespace vel
