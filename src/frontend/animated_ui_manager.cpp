/*
 * Runs a pulsing button and a panel that grows in and shrinks away, with four labels kept in the
 * current language. Start settles the language, wires both buttons, starts the pulse and hides the
 * panel; presses then arrive at OpenPanel and ClosePanel. Those two share one routine id, so a new
 * press replaces the panel animation still under way. Pulse and PanelTo both await ScaleTo, which
 * does the frame-by-frame work. The public text setters pass through SetText, which edits the
 * stored table and touches a label just when its language is showing.
 */
#include "frontend/animated_ui_manager.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/device/device_module.h"
#include "platform/log/log.h"
#include "platform/math/mathf.h"

namespace vel {

void AnimatedUIManager::Visit(FieldVisitor& v) {
  v("freeButton", freeButton);
  v("freeText", freeText);
  v("freeCoinsText", freeCoinsText);
  v("panel", panel);
  v("closeButton", closeButton);
  v("infoText", infoText);
  v("closeText", closeText);
  v("animationDuration", animationDuration);
  v("scaleMin", scaleMin);
  v("scaleMax", scaleMax);
  v("currentLanguage", currentLanguage);
  v("autoDetectLanguage", autoDetectLanguage);
  v("showLanguageDebugInfo", showLanguageDebugInfo);
  v("freeButtonText", freeButtonText);
  v("freeCoinsLocalizedText", freeCoinsLocalizedText);
  v("panelInfoText", panelInfoText);
  v("closeButtonText", closeButtonText);
}

void AnimatedUIManager::Start() {
  // With detection on, the device's language replaces whatever currentLanguage held; with it off,
  // the field's own value is used by WriteTexts below.
  if (autoDetectLanguage) {
    const SystemLanguage device = DeviceOf(engine()).systemLanguage();
    const SupportedLanguage chosen = SupportedLanguageFor(device);
    if (showLanguageDebugInfo)
      Debug::Log(Format("[AnimatedUIManager] Idioma del sistema detectado: {0}, idioma elegido: {1}", ToString(device),
                        ToString(chosen)));
    // This raises OnLanguageChanged during Start, so a listener added later does not hear of the
    // first choice.
    SetLanguage(chosen);
  }
  // Listeners wired in the scene data stay; only those added by code are cleared.
  if (Button* b = freeButton.get()) {
    b->onClick.RemoveAllListeners();
    b->onClick.AddListener(this, &AnimatedUIManager::OpenPanel);
  }
  if (Button* b = closeButton.get()) {
    b->onClick.RemoveAllListeners();
    b->onClick.AddListener(this, &AnimatedUIManager::ClosePanel);
  }
  WriteTexts();
  // Pulse dereferences freeButton in its first line, so it may be started only with a button
  // present.
  if (freeButton) StartRoutine(Pulse());
  if (panel) panel->SetActive(false);
}

void AnimatedUIManager::OnDestroy() {
  // The buttons may outlive this component; they must not call into a destroyed one.
  if (Button* b = freeButton.get()) b->onClick.RemoveListener(this, &AnimatedUIManager::OpenPanel);
  if (Button* b = closeButton.get()) b->onClick.RemoveListener(this, &AnimatedUIManager::ClosePanel);
}

// ------------------------------------------------------------------ language

bool AnimatedUIManager::IsLanguageSupported(SystemLanguage systemLanguage) {
  return IsSupportedDeviceLanguage(systemLanguage);
}

// The field is stored before WriteTexts reads it, and listeners come last so that they find the
// new language and labels in place. Setting the current language again still raises the event.
void AnimatedUIManager::SetLanguage(SupportedLanguage language) {
  currentLanguage = language;
  WriteTexts();
  if (showLanguageDebugInfo) Debug::Log("[AnimatedUIManager] Idioma cambiado a: " + ToString(language));
  OnLanguageChanged.Invoke(language);
}

void AnimatedUIManager::WriteTexts() {
  if (freeText) freeText->text = freeButtonText.GetText(currentLanguage);
  if (freeCoinsText) freeCoinsText->text = freeCoinsLocalizedText.GetText(currentLanguage);
  if (infoText) infoText->text = panelInfoText.GetText(currentLanguage);
  if (closeText) closeText->text = closeButtonText.GetText(currentLanguage);
}

// A language without a slot changes nothing. A text for a language not on screen is just stored
// and appears once SetLanguage selects it.
void AnimatedUIManager::SetText(LocalizedText& texts, Text* label, SupportedLanguage language,
                                const std::string& text) {
  std::string* slot = texts.TextFor(language);
  if (!slot) return;
  *slot = text;
  if (language == currentLanguage && label) label->text = texts.GetText(language);
}

// The four setters pair each table with the label WriteTexts fills from it; keep both lists of
// pairs the same.
void AnimatedUIManager::SetFreeButtonText(SupportedLanguage language, const std::string& text) {
  SetText(freeButtonText, freeText.get(), language, text);
}
void AnimatedUIManager::SetFreeCoinsText(SupportedLanguage language, const std::string& text) {
  SetText(freeCoinsLocalizedText, freeCoinsText.get(), language, text);
}
void AnimatedUIManager::SetPanelInfoText(SupportedLanguage language, const std::string& text) {
  SetText(panelInfoText, infoText.get(), language, text);
}
void AnimatedUIManager::SetCloseButtonText(SupportedLanguage language, const std::string& text) {
  SetText(closeButtonText, closeText.get(), language, text);
}

// ------------------------------------------------------------------ animations

void AnimatedUIManager::OpenPanel() {
  if (!panel) return;
  StopRoutine(panelAnimation_);
  panel->SetActive(true);
  // The zero must be set before the routine starts, because ScaleTo takes the current scale as its
  // start.
  panel->transform().SetLocalScale(Vector3::zero);
  panelAnimation_ = StartRoutine(PanelTo(1, /*hideAfter=*/false));
}

void AnimatedUIManager::ClosePanel() {
  if (!panel) return;
  StopRoutine(panelAnimation_);
  // Closing begins at the present scale: a panel caught at 0.5 shrinks from 0.5, still over the
  // full duration.
  panelAnimation_ = StartRoutine(PanelTo(0, /*hideAfter=*/true));
}

Routine AnimatedUIManager::PanelTo(float scale, bool hideAfter) {
  co_await ScaleTo(panel, scale, kPanelDuration);
  if (hideAfter && panel) panel->SetActive(false);
}

// With animationDuration 1, three legs of 0.5 s and the 0.5 s rest make a round of about 2 s. The
// duration is read anew each round, and the rest keeps the loop yielding even when the legs take
// no time.
Routine AnimatedUIManager::Pulse() {
  Ref<GameObject> button(&freeButton->gameObject());
  while (button) {
    const float half = animationDuration / 2;
    co_await ScaleTo(button, scaleMin, half);
    co_await ScaleTo(button, scaleMax, half);
    co_await ScaleTo(button, 1, half);
    co_await WaitForSeconds(kPulseRest);
  }
}

// The target is held by value because the routine lives on across frames, and it is tested after
// each wait since the object may be gone by then.
Routine AnimatedUIManager::ScaleTo(Ref<GameObject> target, float scale, float duration) {
  if (!target) co_return;
  const Vector3 start = target->transform().localScale();
  const Vector3 end(scale, scale, scale);
  // The division happens only inside the loop, which a duration of 0 or less (or NaN) never
  // enters: such a scaling ends at once in its end state instead of dividing by zero.
  float elapsed = 0;
  while (elapsed < duration) {
    elapsed += engine().time().deltaTime;
    const float t = Mathf::Clamp01(elapsed / duration);
    // Smoothstep eases both ends: t 0.25 gives about 0.16, 0.5 gives 0.5.
    const float u = t * t * (3 - 2 * t);
    target->transform().SetLocalScale(start + (end - start) * u);
    co_await NextFrame();
    if (!target) co_return;
  }
  target->transform().SetLocalScale(end);
}

}  // namespace vel
