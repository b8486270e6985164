/*
 * Runs a tab bar in which clicking a button hides the panels of the list, shows the button's own
 * and recolours the tabs. Start sets up the sound source, language and translation map before it
 * writes labels, then opens the default tab through the same SwitchToPanel that clicks and lookups
 * by name use. currentActivePanel ties these together: it decides the tints, filters repeated
 * clicks and is -1 while no panel is shown. Pulses are merely started by a switch; Update advances
 * them frame by frame from state kept in each tab.
 */
#include "frontend/panels_shop.h"

#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/device/device_module.h"
#include "platform/log/log.h"
#include "platform/math/mathf.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

namespace vel {

// A language without its own case gets English, and so does one whose text was left empty: with
// russian empty, Russian returns the english string, which may itself be empty.
std::string ShopTranslation::GetText(SupportedLanguage language) const {
  const std::string* chosen = &english;
  switch (language) {
    case SupportedLanguage::Portuguese: chosen = &portuguese; break;
    case SupportedLanguage::Russian: chosen = &russian; break;
    case SupportedLanguage::Spanish: chosen = &spanish; break;
    default: break;
  }
  return chosen->empty() ? english : *chosen;
}

void PanelsShop::Visit(FieldVisitor& v) {
  v("panelButtons", panelButtons);
  v("translations", translations);
  v("pulseCurve", pulseCurve);
  v("enableButtonAnimation", enableButtonAnimation);
  v("buttonClickSound", buttonClickSound);
  v("soundVolume", soundVolume);
  v("debugMode", debugMode);
}

void PanelsShop::Start() {
  AudioSource* source = gameObject().GetComponent<AudioSource>();
  if (!source) source = &gameObject().AddComponent<AudioSource>();
  source->playOnAwake = false;
  source->volume = soundVolume;
  audioSource_ = source;
  currentLanguage = SupportedLanguageFor(DeviceOf(engine()).systemLanguage());
  BuildTranslations();
  BindButtons();
  UpdateTexts();
  for (PanelButton& tab : panelButtons)
    if (GameObject* p = tab.panel.get()) p->SetActive(false);
  // The first tab flagged as default wins: flags no, yes, yes give index 1. With no flag set tab 0
  // opens, and an empty list opens nothing.
  int first = -1;
  for (size_t i = 0; i < panelButtons.size() && first < 0; ++i)
    if (panelButtons[i].isDefaultActive) first = static_cast<int>(i);
  if (first < 0 && !panelButtons.empty()) first = 0;
  if (first >= 0) SwitchToPanel(first, false, true);
}

void PanelsShop::BuildTranslations() {
  translationDict_.clear();
  for (const ShopTranslation& t : translations) translationDict_[t.key] = t;
}

void PanelsShop::BindButtons() {
  for (size_t i = 0; i < panelButtons.size(); ++i) {
    PanelButton& tab = panelButtons[i];
    Button* b = tab.button.get();
    if (!b) {
      Debug::LogWarning("[PANELS SHOP] Botón no asignado para: " + tab.panelName);
      continue;
    }
    // Clearing first keeps a repeated binding from running the switch twice per click; listeners
    // added by others on this event go too.
    b->onClick.RemoveAllListeners();
    // The listener captures the position and not the tab, so reordering panelButtons afterwards
    // needs a new BindButtons.
    const int index = static_cast<int>(i);
    // Through a reference, so that a click after this component is gone does nothing.
    b->onClick.AddListener([self = Ref<PanelsShop>(this), index] {
      if (PanelsShop* shop = self.get()) shop->SwitchToPanel(index, true, true);
    });
  }
}

void PanelsShop::UpdateTexts() {
  for (PanelButton& tab : panelButtons)
    if (Text* t = tab.buttonText.get(); t && !tab.textKey.empty()) t->text = GetLocalizedText(tab.textKey);
}

std::string PanelsShop::GetLocalizedText(const std::string& key) const {
  // A missing key is returned as the label itself, which keeps the gap visible on screen.
  auto it = translationDict_.find(key);
  if (it == translationDict_.end()) {
    Debug::LogWarning("[PANELS SHOP] Clave de traducción no encontrada: " + key);
    return key;
  }
  return it->second.GetText(currentLanguage);
}

void PanelsShop::SetLanguage(SupportedLanguage language) {
  currentLanguage = language;
  UpdateTexts();
}

void PanelsShop::RefreshTranslations() {
  currentLanguage = SupportedLanguageFor(DeviceOf(engine()).systemLanguage());
  BuildTranslations();
  UpdateTexts();
}

std::string PanelsShop::GetActivePanelName() const {
  if (currentActivePanel < 0 || currentActivePanel >= static_cast<int>(panelButtons.size())) return "Ninguno";
  return panelButtons[static_cast<size_t>(currentActivePanel)].panelName;
}

void PanelsShop::SwitchToPanelByName(const std::string& panelName) {
  for (size_t i = 0; i < panelButtons.size(); ++i) {
    if (panelButtons[i].panelName == panelName) {
      SwitchToPanel(static_cast<int>(i), true, true);
      return;
    }
  }
  Debug::LogWarning("[PANELS SHOP] Panel no encontrado: " + panelName);
}

void PanelsShop::SwitchToPanel(int panelIndex, bool withAnimation, bool withSound) {
  if (panelIndex < 0 || panelIndex >= static_cast<int>(panelButtons.size())) {
    Debug::LogError("[PANELS SHOP] Índice de panel inválido: {0}", panelIndex);
    return;
  }
  // A click on the open tab stops here, without sound or pulse.
  if (panelIndex == currentActivePanel) return;
  for (PanelButton& tab : panelButtons)
    if (GameObject* p = tab.panel.get()) p->SetActive(false);
  // Stays -1 when the chosen tab has no panel: then every button gets its normal colour, and a
  // second click on that tab is not filtered out as a repeat.
  currentActivePanel = -1;
  PanelButton& chosen = panelButtons[static_cast<size_t>(panelIndex)];
  if (GameObject* p = chosen.panel.get()) {
    p->SetActive(true);
    currentActivePanel = panelIndex;
  }
  for (size_t i = 0; i < panelButtons.size(); ++i) {
    PanelButton& tab = panelButtons[i];
    Button* b = tab.button.get();
    if (!b) continue;
    const Color tint = static_cast<int>(i) == currentActivePanel ? tab.selectedColor : tab.normalColor;
    b->colors.normalColor = tint;
    b->colors.highlightedColor = tint;
    b->colors.selectedColor = tint;
  }
  if (withSound && audioSource_ && buttonClickSound) audioSource_->PlayOneShot(buttonClickSound, soundVolume);
  if (withAnimation && enableButtonAnimation && chosen.button) StartPulse(chosen);
  if (debugMode) Debug::Log("[PANELS SHOP] Panel activo: {0}", GetActivePanelName());
}

void PanelsShop::StartPulse(PanelButton& tab) {
  if (!tab.restScale) tab.restScale = tab.button->transform().localScale();
  tab.pulsePhase = 1;
  tab.pulseElapsed = 0;
}

void PanelsShop::Update() {
  const float dt = engine().time().deltaTime;
  for (PanelButton& tab : panelButtons) StepPulse(tab, dt);
}

void PanelsShop::StepPulse(PanelButton& tab, float deltaTime) {
  Button* b = tab.button.get();
  if (tab.pulsePhase == 0 || !b || !tab.restScale) return;
  const Vector3 s0 = *tab.restScale, s1 = s0 * tab.pulseScale;
  // Phases change on the step after the time ran out. With a duration of 0 both conditions hold in
  // one call, so the pulse ends at the rest scale with no enlarged step.
  if (tab.pulsePhase == 1 && tab.pulseElapsed >= tab.pulseDuration) {
    tab.pulsePhase = 2;
    tab.pulseElapsed = 0;
  }
  if (tab.pulsePhase == 2 && tab.pulseElapsed >= tab.pulseDuration) {
    b->transform().SetLocalScale(s0);
    tab.pulsePhase = 0;
    return;
  }
  tab.pulseElapsed += deltaTime;
  // A duration of 0 or less ends each phase at once instead of dividing by it.
  const float t = tab.pulseDuration > 0 ? tab.pulseElapsed / tab.pulseDuration : 1.0f;
  // The shrinking phase reads the same curve backwards. At rest scale 1 and pulseScale 1.1, a
  // curve value of 0.5 gives 1 + 0.1 * 0.5 = 1.05.
  const float k = Mathf::Clamp01(pulseCurve.Evaluate(tab.pulsePhase == 1 ? t : 1 - t));
  b->transform().SetLocalScale(s0 + (s1 - s0) * k);
}

}  // namespace vel
