/*
 * Binds buttons to pairs of panels: a press shows one panel, hides the other, and can add a sound
 * and a short squeeze of the button. SetUp prepares each configuration by finding its label,
 * recording the button's resting look and attaching a click listener. That listener carries only
 * the configuration's name, and Press looks the entry up when the click comes. The current
 * language is shared state from which the labels are written. OnDestroy detaches the listeners,
 * which refer back to this component.
 */
#include "frontend/panel_switcher.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/device/device_module.h"
#include "platform/log/log.h"
#include "platform/math/mathf.h"
#include "platform/ui/image.h"

namespace vel {

void PanelSwitcher::Visit(FieldVisitor& v) {
  v("currentLanguage", currentLanguage);
  v("autoDetectLanguage", autoDetectLanguage);
  v("showLanguageDebugInfo", showLanguageDebugInfo);
  v("buttonPanelConfigs", buttonPanelConfigs);
  v("setInitialPanelStates", setInitialPanelStates);
  v("enablePressEffects", enablePressEffects);
  v("pressScale", pressScale);
  v("effectDuration", effectDuration);
  v("enableColorEffect", enableColorEffect);
  v("pressColor", pressColor);
  v("enableSound", enableSound);
  v("pressSound", pressSound);
}

void PanelSwitcher::Start() {
  // Runs before SetUp, so that labels found there are written in the detected language straight
  // away.
  if (autoDetectLanguage) DetectLanguage();
  if (enableSound) {
    audioSource_ = gameObject().GetComponent<AudioSource>();
    // A source is added only if there is a clip to play; automatic play is turned off so that it
    // sounds on presses alone.
    if (!audioSource_ && pressSound) {
      audioSource_ = &gameObject().AddComponent<AudioSource>();
      audioSource_->playOnAwake = false;
    }
  }
  for (ButtonPanelConfig& config : buttonPanelConfigs) SetUp(config);
  // The state before any press, the opposite of what Press sets. Entries are applied in list
  // order, so a panel named in several of them ends as the last one leaves it.
  if (setInitialPanelStates)
    for (ButtonPanelConfig& config : buttonPanelConfigs) {
      if (config.panelToActivate) config.panelToActivate->SetActive(false);
      if (config.panelToDeactivate) config.panelToDeactivate->SetActive(true);
    }
}

void PanelSwitcher::OnDestroy() {
  // The listeners capture this component, so one left on a surviving button would call into a
  // destroyed object. The Ref beside each id shows whether the button still exists.
  for (auto& [button, listener] : listeners_)
    if (listener.first) listener.first->onClick.RemoveListener(listener.second);
  listeners_.clear();
  originalScales_.clear();
  originalColors_.clear();
}

// ------------------------------------------------------------------ language

bool PanelSwitcher::IsLanguageSupported(SystemLanguage systemLanguage) {
  return IsSupportedDeviceLanguage(systemLanguage);
}

void PanelSwitcher::DetectLanguage() {
  const SystemLanguage device = DeviceOf(engine()).systemLanguage();
  const SupportedLanguage chosen = SupportedLanguageFor(device);
  if (showLanguageDebugInfo)
    Debug::Log(Format("[PanelSwitcher] Idioma del sistema detectado: {0}, idioma elegido: {1}", ToString(device),
                      ToString(chosen)));
  SetLanguage(chosen);
}

void PanelSwitcher::ToggleAutoDetectLanguage(bool enable) {
  autoDetectLanguage = enable;
  if (enable) DetectLanguage();
}

// Stores the language before anything else, then rewrites the known labels. OnLanguageChanged
// comes last, so its listeners find the new texts in place; it also fires when the language is the
// same as before.
void PanelSwitcher::SetLanguage(SupportedLanguage language) {
  currentLanguage = language;
  for (ButtonPanelConfig& config : buttonPanelConfigs)
    if (config.buttonText) config.buttonText->text = config.localizedDisplayText.GetText(language);
  if (showLanguageDebugInfo) Debug::Log("[PanelSwitcher] Idioma cambiado a: " + ToString(language));
  OnLanguageChanged.Invoke(language);
}

// ------------------------------------------------------------------ configurations

PanelSwitcher::ButtonPanelConfig* PanelSwitcher::Find(const std::string& configName) {
  for (ButtonPanelConfig& config : buttonPanelConfigs)
    if (config.configName == configName) return &config;
  Debug::LogWarning("No se encontró ninguna configuración con el nombre '" + configName + "'");
  return nullptr;
}

void PanelSwitcher::AddButtonPanelConfig(const std::string& configName, Button* button, GameObject* activatePanel,
                                         GameObject* deactivatePanel, std::optional<LocalizedText> buttonText) {
  ButtonPanelConfig config;
  config.configName = configName;
  config.triggerButton = button;
  config.panelToActivate = activatePanel;
  config.panelToDeactivate = deactivatePanel;
  if (buttonText) config.localizedDisplayText = *buttonText;
  buttonPanelConfigs.push_back(std::move(config));
  // SetUp gets the stored element, not the local one, because it writes the label it finds into
  // the configuration. The panels keep their present state here.
  SetUp(buttonPanelConfigs.back());
}

void PanelSwitcher::SetUp(ButtonPanelConfig& config) {
  const std::string& name = config.configName;
  Button* button = config.triggerButton.get();
  // The entry stays in the list without a button, so TriggerPanelSwitch can still switch its
  // panels by name.
  if (!button) {
    Debug::LogError("Configuración '" + name + "': Botón no asignado.");
    return;
  }
  if (!config.panelToActivate) Debug::LogWarning("Configuración '" + name + "': Panel a activar no asignado.");
  if (!config.panelToDeactivate) Debug::LogWarning("Configuración '" + name + "': Panel a desactivar no asignado.");
  // A label assigned in the scene wins; otherwise the button's own object is searched, then its
  // children.
  if (!config.buttonText) {
    Text* label = button->gameObject().GetComponent<Text>();
    if (!label) label = button->gameObject().GetComponentInChildren<Text>(true);
    config.buttonText = label;
  }
  if (config.buttonText)
    config.buttonText->text = config.localizedDisplayText.GetText(currentLanguage);
  else
    Debug::LogWarning("Configuración '" + name + "': el botón '" + button->gameObject().name() +
                      "' no tiene un texto; asigna uno en buttonText.");
  // An existing entry is kept, so setting up the same button again, perhaps in mid-squeeze, does
  // not record a shrunken scale or a tint as its resting look.
  originalScales_.try_emplace(button, button->transform().localScale());
  if (Image* image = button->gameObject().GetComponent<Image>()) originalColors_.try_emplace(button, image->color);
  // One listener of ours per button: a second configuration on the same button replaces the first.
  ForgetListener(button);
  // Captures a copy of the name, not the configuration's address, since the vector moves its
  // elements when it grows or loses one.
  const ListenerId id = button->onClick.AddListener([this, name] { Press(name); });
  listeners_[button] = {Ref<Button>(button), id};
}

void PanelSwitcher::ForgetListener(Button* button) {
  auto it = listeners_.find(button);
  if (it == listeners_.end()) return;
  if (it->second.first) it->second.first->onClick.RemoveListener(it->second.second);
  listeners_.erase(it);
}

void PanelSwitcher::WriteLabel(ButtonPanelConfig& config) {
  if (config.buttonText) config.buttonText->text = config.localizedDisplayText.GetText(currentLanguage);
}

void PanelSwitcher::SetButtonLocalizedText(const std::string& configName, const LocalizedText& newLocalizedText) {
  ButtonPanelConfig* config = Find(configName);
  if (!config) return;
  config->localizedDisplayText = newLocalizedText;
  WriteLabel(*config);
}

void PanelSwitcher::SetButtonTextForLanguage(const std::string& configName, SupportedLanguage language,
                                             const std::string& text) {
  ButtonPanelConfig* config = Find(configName);
  if (!config) return;
  std::string* slot = config->localizedDisplayText.TextFor(language);
  // A language with no text slot changes nothing.
  if (!slot) return;
  *slot = text;
  // The label is touched only when the edited language is the one on display; other languages show
  // up at the next SetLanguage.
  if (language == currentLanguage && config->buttonText) config->buttonText->text = text;
}

std::string PanelSwitcher::GetButtonText(const std::string& configName) {
  ButtonPanelConfig* config = Find(configName);
  return config ? config->localizedDisplayText.GetText(currentLanguage) : std::string();
}

void PanelSwitcher::RemoveConfig(const std::string& configName) {
  ButtonPanelConfig* config = Find(configName);
  if (!config) return;
  // The button's records go before the entry is erased, because config points into the vector and
  // is not valid afterwards.
  if (Button* button = config->triggerButton.get()) {
    ForgetListener(button);
    originalScales_.erase(button);
    originalColors_.erase(button);
  }
  // The pointer's distance from the start of the data is the element's index, which gives the
  // iterator to erase.
  buttonPanelConfigs.erase(buttonPanelConfigs.begin() + (config - buttonPanelConfigs.data()));
}

void PanelSwitcher::TriggerPanelSwitch(const std::string& configName) { Press(configName); }

// ------------------------------------------------------------------ presses

void PanelSwitcher::Press(const std::string& configName) {
  if (ButtonPanelConfig* config = Find(configName)) Press(*config);
}

void PanelSwitcher::Press(ButtonPanelConfig& config) {
  // The squeeze runs as a routine over later frames and gets its own Ref, so it does not depend on
  // the configuration staying in the list.
  if (enablePressEffects && config.triggerButton) StartRoutine(Squeeze(config.triggerButton));
  if (enableSound && audioSource_ && pressSound) audioSource_->PlayOneShot(pressSound);
  // The panels switch at once; they do not wait for the squeeze.
  if (config.panelToActivate) config.panelToActivate->SetActive(true);
  if (config.panelToDeactivate) config.panelToDeactivate->SetActive(false);
}

// Keeps the scale between 0.8 and 1: 0.5 becomes 0.8. Values loaded through Visit do not pass
// through here.
void PanelSwitcher::SetPressScale(float scale) { pressScale = Mathf::Clamp(scale, 0.8f, 1.0f); }
void PanelSwitcher::SetEffectDuration(float duration) { effectDuration = Mathf::Clamp(duration, 0.1f, 1.0f); }

Routine PanelSwitcher::Squeeze(Ref<Button> button) {
  Transform& t = button->transform();
  Image* image = button->gameObject().GetComponent<Image>();
  auto scaleIt = originalScales_.find(button.get());
  // The recorded scale is preferred to the present one, so a press during an earlier squeeze still
  // returns to the true resting size and repeated presses do not shrink the button.
  const Vector3 restScale = scaleIt != originalScales_.end() ? scaleIt->second : t.localScale();
  auto colorIt = originalColors_.find(button.get());
  const Color restColor = colorIt != originalColors_.end() ? colorIt->second : image ? image->color : Color::white;
  const Vector3 pressedScale = restScale * pressScale;
  // A zero duration from scene data would divide by zero: the setter's floor.
  const float half = std::max(0.1f, effectDuration) / 2;
  const bool tint = enableColorEffect && image;
  // Leg 0 goes from rest to pressed, leg 1 back again, each taking half of the duration.
  for (int leg = 0; leg < 2; ++leg) {
    const Vector3 fromScale = leg == 0 ? restScale : pressedScale, toScale = leg == 0 ? pressedScale : restScale;
    const Color fromColor = leg == 0 ? restColor : pressColor, toColor = leg == 0 ? pressColor : restColor;
    float elapsed = 0;
    while (elapsed < half) {
      elapsed += engine().time().deltaTime;
      // With a duration of 0.2 each leg lasts 0.1; frames of 0.04 seconds give k = 0.4, 0.8 and
      // then 1, clamped from 1.2.
      const float k = Mathf::Clamp01(elapsed / half);
      // The button can be destroyed while the routine waits for the next frame, and t and image
      // belong to its object, so this check has to come before either is used.
      if (!button) co_return;
      t.SetLocalScale(Vector3::Lerp(fromScale, toScale, k));
      if (tint) image->color = Color::Lerp(fromColor, toColor, k);
      co_await NextFrame();
    }
  }
  if (!button) co_return;
  // Sets the exact resting values, so no rounding from the interpolation remains.
  t.SetLocalScale(restScale);
  if (tint) image->color = restColor;
}

}  // namespace vel
