/*
 * Turns two slider positions into shadow settings on the render module and grass settings on the
 * scene's terrains. Start sizes the sliders, restores the stored levels and only then attaches the
 * change listeners; from there a slider change runs its handler, which relabels, applies and
 * saves. The sliders themselves hold the current level, so labels and getters read it back from
 * them, and the reset and overall setters work by moving them. The length of an option list sets
 * its slider's top level, while what a level does is fixed in code.
 */
#include "frontend/graphics_settings_manager.h"

#include "backend/local_stores.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/math/mathf.h"
#include "platform/physics/terrain.h"
#include "platform/render/render_module.h"
#include "platform/storage/player_prefs.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace vel {

namespace {

// The highest level of an option list; an empty list still gives the one level 0, so that the
// slider's range and the label lookups stay valid.
int LastLevel(const std::vector<std::string>& options) {
  return options.empty() ? 0 : static_cast<int>(options.size()) - 1;
}

// A level outside the list gives an empty text, which also covers level 0 of an empty list.
std::string OptionText(const std::vector<std::string>& options, int level) {
  if (level < 0 || level >= static_cast<int>(options.size())) return "";
  return options[static_cast<size_t>(level)];
}

// Rounds the slider's value and holds it within the list: with four options 2.6 gives 3, and so
// does 7. A missing slider counts as level 0.
int LevelOf(const Slider* slider, const std::vector<std::string>& options) {
  if (!slider) return 0;
  return Mathf::Clamp(Mathf::RoundToInt(slider->value()), 0, LastLevel(options));
}

// Four options give the range 0 to 3 in whole steps.
void SetRange(Slider* slider, const std::vector<std::string>& options) {
  if (!slider) return;
  slider->SetMinValue(0);
  slider->SetMaxValue(static_cast<float>(LastLevel(options)));
  slider->SetWholeNumbers(true);
}

struct GrassLevel {
  float distance;
  float density;
};

// A level outside 0 to 4 gives zero distance and density, the same as level 0.
GrassLevel GrassLevelOf(int level) {
  switch (level) {
    case 0: return {0, 0};
    case 1: return {50, 0.3f};
    case 2: return {100, 0.6f};
    case 3: return {200, 0.8f};
    case 4: return {400, 1.0f};
    default: return {0, 0};
  }
}

}  // namespace

void GraphicsSettingsManager::Visit(FieldVisitor& v) {
  v("shadowSlider", shadowSlider);
  v("grassSlider", grassSlider);
  v("shadowText", shadowText);
  v("grassText", grassText);
  v("shadowOptions", shadowOptions);
  v("grassOptions", grassOptions);
}

// Null when the engine has no LocalStores module; the callers then fall back to DEFAULT_LEVEL and
// skip saving.
PlayerPrefs* GraphicsSettingsManager::prefs() const {
  LocalStores* stores = engine().GetModule<LocalStores>();
  return stores ? &stores->prefs() : nullptr;
}

void GraphicsSettingsManager::Start() {
  if (shadowOptions.empty()) Debug::LogWarning("La lista de opciones de sombras está vacía");
  if (grassOptions.empty()) Debug::LogWarning("La lista de opciones de hierba está vacía");
  // The ranges come before LoadSettings, so that a restored level is set on a slider that already
  // spans its list.
  SetRange(shadowSlider.get(), shadowOptions);
  SetRange(grassSlider.get(), grassOptions);
  LoadSettings();
  // Attached after loading, so that loading stores nothing.
  if (Slider* s = shadowSlider.get()) s->onValueChanged.AddListener(this, &GraphicsSettingsManager::OnShadowChanged);
  if (Slider* s = grassSlider.get()) s->onValueChanged.AddListener(this, &GraphicsSettingsManager::OnGrassChanged);
}

void GraphicsSettingsManager::LoadSettings() {
  PlayerPrefs* p = prefs();
  // A stored level can exceed the present list, so it is clamped: a stored 4 with four options
  // becomes 3. A missing key reads as DEFAULT_LEVEL.
  const int shadow =
      Mathf::Clamp(p ? p->GetInt(SHADOW_KEY, DEFAULT_LEVEL) : DEFAULT_LEVEL, 0, LastLevel(shadowOptions));
  const int grass = Mathf::Clamp(p ? p->GetInt(GRASS_KEY, DEFAULT_LEVEL) : DEFAULT_LEVEL, 0, LastLevel(grassOptions));
  if (Slider* s = shadowSlider.get()) s->SetValue(static_cast<float>(shadow));
  if (Slider* s = grassSlider.get()) s->SetValue(static_cast<float>(grass));
  // The labels take their level from the sliders, so this has to follow the two SetValue calls.
  UpdateLabels();
  // Applied directly, because during Start no listener is attached yet that would do it.
  ApplyShadowQuality(shadow);
  ApplyGrassQuality(grass);
}

void GraphicsSettingsManager::UpdateLabels() {
  if (Text* t = shadowText.get()) t->text = "Sombras: " + GetCurrentShadowQualityText();
  if (Text* t = grassText.get()) t->text = "Hierba: " + GetCurrentGrassQualityText();
}

void GraphicsSettingsManager::ApplyShadowQuality(int level) {
  RenderModule* render = engine().GetModule<RenderModule>();
  if (!render) return;
  QualitySettings& q = render->quality;
  switch (level) {
    case 0:
      // The shadow resolution keeps its previous value here, since no shadows are drawn at this
      // level.
      q.shadows = ShadowQuality::Disable;
      q.shadowDistance = 0;
      break;
    case 1:
      q.shadows = ShadowQuality::HardOnly;
      q.shadowDistance = 50;
      q.shadowResolution = ShadowResolution::Low;
      break;
    case 2:
      q.shadows = ShadowQuality::All;
      q.shadowDistance = 100;
      q.shadowResolution = ShadowResolution::Medium;
      break;
    case 3:
      q.shadows = ShadowQuality::All;
      q.shadowDistance = 200;
      q.shadowResolution = ShadowResolution::High;
      break;
    // A level above 3, possible with a longer option list, leaves the quality settings as they
    // were.
    default: break;
  }
}

void GraphicsSettingsManager::ApplyGrassQuality(int level) {
  const GrassLevel g = GrassLevelOf(level);
  int terrains = 0;
  // Reaches just the terrains found at this moment; one that appears later keeps its own values
  // until the next call.
  for (Terrain* t : engine().FindObjectsOfType<Terrain>()) {
    t->detailObjectDistance = g.distance;
    t->detailObjectDensity = g.density;
    ++terrains;
  }
  Debug::Log("Configuración de hierba aplicada: {0} - Distancia: {1}m, Densidad: {2} (Terrenos: {3})",
             OptionText(grassOptions, level), g.distance, g.density, terrains);
  if (terrains == 0) Debug::LogWarning("No se encontraron terrenos en la escena para aplicar configuración de hierba");
}

// The level to apply and store comes from the event's value, while UpdateLabels reads the slider
// again. Each change is saved at once.
void GraphicsSettingsManager::OnShadowChanged(float value) {
  const int level = Mathf::Clamp(Mathf::RoundToInt(value), 0, LastLevel(shadowOptions));
  UpdateLabels();
  ApplyShadowQuality(level);
  if (PlayerPrefs* p = prefs()) {
    p->SetInt(SHADOW_KEY, level);
    p->Save();
  }
}

void GraphicsSettingsManager::OnGrassChanged(float value) {
  const int level = Mathf::Clamp(Mathf::RoundToInt(value), 0, LastLevel(grassOptions));
  UpdateLabels();
  ApplyGrassQuality(level);
  if (PlayerPrefs* p = prefs()) {
    p->SetInt(GRASS_KEY, level);
    p->Save();
  }
}

int GraphicsSettingsManager::GetCurrentShadowQuality() const { return LevelOf(shadowSlider.get(), shadowOptions); }
int GraphicsSettingsManager::GetCurrentGrassQuality() const { return LevelOf(grassSlider.get(), grassOptions); }
std::string GraphicsSettingsManager::GetCurrentShadowQualityText() const {
  return OptionText(shadowOptions, GetCurrentShadowQuality());
}
std::string GraphicsSettingsManager::GetCurrentGrassQualityText() const {
  return OptionText(grassOptions, GetCurrentGrassQuality());
}

void GraphicsSettingsManager::ResetAllSettings() {
  // The sliders move before the keys are deleted, because their listeners store the new level. In
  // the reverse order the keys would be written again. A missing key later loads as the same
  // DEFAULT_LEVEL.
  if (Slider* s = shadowSlider.get()) s->SetValue(static_cast<float>(DEFAULT_LEVEL));
  if (Slider* s = grassSlider.get()) s->SetValue(static_cast<float>(DEFAULT_LEVEL));
  if (PlayerPrefs* p = prefs()) {
    p->DeleteKey(SHADOW_KEY);
    p->DeleteKey(GRASS_KEY);
    p->Save();
  }
  Debug::Log("Todas las configuraciones han sido reseteadas a Media");
}

void GraphicsSettingsManager::SetOverallQuality(int qualityLevel) {
  // Levels 0 to 3 exist in both default lists, so a request for 4 or more sets both sliders to 3.
  // Applying, labelling and saving are left to the slider listeners.
  const int level = Mathf::Clamp(qualityLevel, 0, 3);
  if (Slider* s = shadowSlider.get()) s->SetValue(static_cast<float>(level));
  if (Slider* s = grassSlider.get()) s->SetValue(static_cast<float>(level));
}

}  // namespace vel
