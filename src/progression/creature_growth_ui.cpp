/*
 * Shows the growth component's progress, stage and time on a panel that two buttons open and
 * close. Start finds that component on the same object, connects the buttons, picks the language
 * and hides the panel. After that the reads and the drawing go through UpdateGrowthUI, called from
 * Update while the panel is open, on opening, and on a language change even while it is closed.
 * Widgets left unassigned are skipped one by one, so a partly wired panel still shows the rest.
 */
#include "progression/creature_growth_ui.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/device/device_module.h"
#include "platform/log/format.h"
#include "platform/log/log.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace vel {

using Stage = CreatureGrowthSystem::GrowthStage;

// Pairs a name with each setup field. The growth component found in Start, the open flag, the last
// refresh time and the language event are run state and stay out.
void CreatureGrowthUI::Visit(FieldVisitor& v) {
  v("currentLanguage", currentLanguage);
  v("autoDetectLanguage", autoDetectLanguage);
  v("showLanguageDebugInfo", showLanguageDebugInfo);
  v("panelTitleText", panelTitleText);
  v("panelTitleLocalizedText", panelTitleLocalizedText);
  v("babyStageLocalizedText", babyStageLocalizedText);
  v("juvenileStageLocalizedText", juvenileStageLocalizedText);
  v("subAdultStageLocalizedText", subAdultStageLocalizedText);
  v("adultStageLocalizedText", adultStageLocalizedText);
  v("openPanelButton", openPanelButton);
  v("growthPanel", growthPanel);
  v("closePanelButton", closePanelButton);
  v("progressFillImage", progressFillImage);
  v("progressText", progressText);
  v("IMGstageBaby", IMGstageBaby);
  v("IMGstageJuvenile", IMGstageJuvenile);
  v("IMGstageSubAdult", IMGstageSubAdult);
  v("IMGstageAdult", IMGstageAdult);
  v("updateInterval", updateInterval);
  v("debugMode", debugMode);
}

void CreatureGrowthUI::Start() {
  growthSystem = gameObject().GetComponent<CreatureGrowthSystem>();
  if (!growthSystem) {
    Debug::LogError("[GrowthUI] No se encontró CreatureGrowthSystem en este GameObject!");
    SetEnabled(false);
    return;
  }
  if (openPanelButton)
    openPanelButton->onClick.AddListener(this, &CreatureGrowthUI::OpenGrowthPanel);
  else
    Debug::LogWarning("[GrowthUI] openPanelButton no está asignado!");
  if (closePanelButton)
    closePanelButton->onClick.AddListener(this, &CreatureGrowthUI::CloseGrowthPanel);
  else
    Debug::LogWarning("[GrowthUI] closePanelButton no está asignado!");
  if (!progressFillImage) {
    Debug::LogWarning("[GrowthUI] progressFillImage no está asignado. La barra de progreso no funcionará.");
  } else if (progressFillImage->type != Image::Type::Filled) {
    progressFillImage->type = Image::Type::Filled;
    progressFillImage->fillMethod = Image::FillMethod::Horizontal;
  }
  if (!progressText) Debug::LogWarning("[GrowthUI] progressText no está asignado. El texto de progreso no funcionará.");
  // This has to come after the growth component is found, since the redraw inside SetLanguage
  // returns without it. SetLanguage also writes the title; the title and redraw at the end of
  // Start cover the case where detection is off.
  if (autoDetectLanguage) SetLanguage(SupportedLanguageFor(DeviceOf(engine()).systemLanguage()));
  if (growthPanel) growthPanel->SetActive(false);
  isPanelOpen = false;
  if (panelTitleText) panelTitleText->text = panelTitleLocalizedText.GetText(currentLanguage);
  UpdateGrowthUI();
}

void CreatureGrowthUI::Update() {
  // With an interval of 0.5 and a last refresh at 10.0, a frame at 10.4 returns here and one at
  // 10.5 redraws.
  if (!isPanelOpen || engine().time().time - lastUpdateTime < updateInterval) return;
  UpdateGrowthUI();
  lastUpdateTime = engine().time().time;
}

void CreatureGrowthUI::OnDestroy() {
  if (openPanelButton) openPanelButton->onClick.RemoveListener(this, &CreatureGrowthUI::OpenGrowthPanel);
  if (closePanelButton) closePanelButton->onClick.RemoveListener(this, &CreatureGrowthUI::CloseGrowthPanel);
}

// Redraws at once because Update leaves a closed panel alone and its contents may be old. Without
// a panel the open flag stays false, so Update keeps idle.
void CreatureGrowthUI::OpenGrowthPanel() {
  if (!growthPanel) return;
  growthPanel->SetActive(true);
  isPanelOpen = true;
  UpdateGrowthUI();
}

void CreatureGrowthUI::CloseGrowthPanel() {
  if (!growthPanel) return;
  growthPanel->SetActive(false);
  isPanelOpen = false;
}

// The language is stored first because the title and StageName read it, and listeners are told
// last, when this panel already shows the new one. Setting the same language again still fires the
// event.
void CreatureGrowthUI::SetLanguage(SupportedLanguage language) {
  currentLanguage = language;
  if (showLanguageDebugInfo) Debug::Log("[GrowthUI] Idioma: " + ToString(language));
  if (panelTitleText) panelTitleText->text = panelTitleLocalizedText.GetText(currentLanguage);
  UpdateGrowthUI();
  OnLanguageChanged.Invoke(language);
}

// Limits the interval to 0.1 to 5 seconds: 0.02 becomes 0.1 and 60 becomes 5. A value written
// straight to the field does not pass through here.
void CreatureGrowthUI::SetUpdateInterval(float seconds) { updateInterval = std::clamp(seconds, 0.1f, 5.0f); }

std::string CreatureGrowthUI::StageName(Stage stage) const {
  switch (stage) {
    case Stage::Baby: return babyStageLocalizedText.GetText(currentLanguage);
    case Stage::Juvenile: return juvenileStageLocalizedText.GetText(currentLanguage);
    case Stage::SubAdult: return subAdultStageLocalizedText.GetText(currentLanguage);
    case Stage::Adult: return adultStageLocalizedText.GetText(currentLanguage);
  }
  return "Unknown";
}

void CreatureGrowthUI::UpdateGrowthUI() {
  if (!growthSystem) return;
  const CreatureGrowthSystem& g = *growthSystem;
  if (progressFillImage) progressFillImage->SetFillAmount(g.growthProgress);
  if (progressText) {
    char line[64];
    // Progress is a fraction, so 0.375 fills the bar to 0.375 and prints "37.5%". The buffer is
    // used again for the seconds, which works because the percentage has been copied into `text`
    // by then.
    std::snprintf(line, sizeof line, "%.1f%%", g.growthProgress * 100.0);
    std::string text = StageName(g.currentStage) + "\n" + line;
    if (debugMode) {
      std::snprintf(line, sizeof line, "\n%.0fs / %.0fs", g.currentTimeSeconds, g.totalTimeSeconds);
      text += line;
    }
    progressText->text = text;
  }
  const std::pair<Stage, GameObject*> pictures[] = {{Stage::Baby, IMGstageBaby.get()},
                                                    {Stage::Juvenile, IMGstageJuvenile.get()},
                                                    {Stage::SubAdult, IMGstageSubAdult.get()},
                                                    {Stage::Adult, IMGstageAdult.get()}};
  // Turns on the picture of the current stage and turns off the others. One object assigned to two
  // stages ends up as the later row sets it.
  for (const auto& [stage, picture] : pictures)
    if (picture) picture->SetActive(stage == g.currentStage);
}

// UpdateGrowthUI leaves the colour alone, so this one holds until it is set again here or by
// UpdateProgressBarColorByStage.
void CreatureGrowthUI::SetProgressBarColor(float r, float g, float b, float a) {
  if (progressFillImage) progressFillImage->color = Color(r, g, b, a);
}

std::string CreatureGrowthUI::GetUIStatus() const {
  std::string status = std::string("Panel: ") + (isPanelOpen ? "Abierto" : "Cerrado");
  if (growthSystem)
    status += Format(" | Progreso: {0:P1}", growthSystem->growthProgress) +
              " | Etapa: " + StageName(growthSystem->currentStage);
  return status;
}

// Channels run from 0 to 1, so 235.0f / 255 is about 0.92. The periodic redraw does not call this:
// a stage change recolours the bar when a caller asks for it.
void CreatureGrowthUI::UpdateProgressBarColorByStage() {
  if (!progressFillImage || !growthSystem) return;
  switch (growthSystem->currentStage) {
    case Stage::Baby: progressFillImage->color = Color(0, 1, 0, 1); break;
    case Stage::Juvenile: progressFillImage->color = Color(1, 235.0f / 255, 4.0f / 255, 1); break;
    case Stage::SubAdult: progressFillImage->color = Color(0, 1, 1, 1); break;
    case Stage::Adult: progressFillImage->color = Color(1, 0, 0, 1); break;
    default: progressFillImage->color = Color(1, 1, 1, 1);
  }
}

}  // namespace vel
