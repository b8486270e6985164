#pragma once

#include <string>

#include "common/localized_text.h"
#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

namespace vel {

// A call-to-action: the free button pulses without end; pressing it pops a panel in, and the
// panel's close button shrinks it away. Its four labels follow one of four languages.
class AnimatedUIManager : public Component {
public:
  static constexpr float kPanelDuration = 0.3f;
  static constexpr float kPulseRest = 0.5f;

  Ref<Button> freeButton;
  Ref<Text> freeText;
  Ref<Text> freeCoinsText;
  Ref<GameObject> panel;
  Ref<Button> closeButton;
  Ref<Text> infoText;
  Ref<Text> closeText;
  float animationDuration = 1;
  float scaleMin = 0.8f;
  float scaleMax = 1.2f;
  SupportedLanguage currentLanguage = SupportedLanguage::English;
  bool autoDetectLanguage = true;
  bool showLanguageDebugInfo = true;
  LocalizedText freeButtonText{"Free!", "¡Gratis!", "Бесплатно!", "Grátis!"};
  LocalizedText freeCoinsLocalizedText{"Get free coins!", "¡Consigue monedas gratis!", "Получите бесплатные монеты!",
                                       "Obtenha moedas grátis!"};
  LocalizedText panelInfoText{
      "Panel Opened!\nThis is the panel content.", "¡Panel Abierto!\nEste es el contenido del panel.",
      "Панель Открыта!\nЭто содержимое панели.", "Painel Aberto!\nEste é o conteúdo do painel."};
  LocalizedText closeButtonText{"Close", "Cerrar", "Закрыть", "Fechar"};

  Event<SupportedLanguage> OnLanguageChanged;

  void OpenPanel();
  void ClosePanel();

  void SetLanguage(SupportedLanguage language);
  void SetLanguageToEnglish() { SetLanguage(SupportedLanguage::English); }
  void SetLanguageToSpanish() { SetLanguage(SupportedLanguage::Spanish); }
  void SetLanguageToRussian() { SetLanguage(SupportedLanguage::Russian); }
  void SetLanguageToPortuguese() { SetLanguage(SupportedLanguage::Portuguese); }
  SupportedLanguage GetCurrentLanguage() const { return currentLanguage; }
  static bool IsLanguageSupported(SystemLanguage systemLanguage);

  void SetFreeButtonText(SupportedLanguage language, const std::string& text);
  void SetFreeCoinsText(SupportedLanguage language, const std::string& text);
  void SetPanelInfoText(SupportedLanguage language, const std::string& text);
  void SetCloseButtonText(SupportedLanguage language, const std::string& text);

  void Visit(FieldVisitor& v) override;
  void Start() override;
  void OnDestroy() override;

private:
  void WriteTexts();
  void SetText(LocalizedText& texts, Text* label, SupportedLanguage language, const std::string& text);
  Routine Pulse();
  Routine PanelTo(float scale, bool hideAfter);
  Routine ScaleTo(Ref<GameObject> target, float scale, float duration);

  // The panel's pop-in or shrink still running: a new one stops it, or a close could still
  // hide a panel that was opened again meanwhile.
  RoutineId panelAnimation_ = 0;
};

}  // namespace vel
