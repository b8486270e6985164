#include "frontend/tutorial_gif_one_time.h"

#include "backend/local_stores.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/log/log.h"

namespace vel {

namespace {

void ShowImage(Image* image, bool shown) {
  if (image) image->gameObject().SetActive(shown);
}

}  // namespace

void TutorialGifOneTime::Visit(FieldVisitor& v) {
  v("botonActivador", botonActivador);
  v("imagenGif", imagenGif);
  v("framesGif", framesGif);
  v("velocidadFrame", velocidadFrame);
  v("duracionTotal", duracionTotal);
  v("claveGuardado", claveGuardado);
}

void TutorialGifOneTime::Start() {
  ShowImage(imagenGif.get(), false);
  PlayerPrefs* prefs = PrefsOf(engine());
  const bool shown = prefs && prefs->GetInt(claveGuardado, 0) == 1;
  if (!shown && botonActivador) botonActivador->onClick.AddListener(this, &TutorialGifOneTime::MostrarTutorial);
}

void TutorialGifOneTime::OnDestroy() {
  // The button may outlive this hint; it must not call into a destroyed one.
  if (botonActivador) botonActivador->onClick.RemoveListener(this, &TutorialGifOneTime::MostrarTutorial);
}

void TutorialGifOneTime::MostrarTutorial() {
  PlayerPrefs* prefs = PrefsOf(engine());
  if (!prefs || prefs->GetInt(claveGuardado, 0) == 1) return;
  // Stored before playing: leaving the screen mid-hint does not bring it back.
  prefs->SetInt(claveGuardado, 1);
  prefs->Save();
  StartRoutine(Play());
}

Routine TutorialGifOneTime::Play() {
  // A frame time of 0 or less would never add up to the duration: the hint would never end.
  float step = velocidadFrame;
  if (!(step > 0)) {
    Debug::LogWarning(Format("TutorialGifOneTime: velocidadFrame {0} no es positivo; se usa 0.1", velocidadFrame));
    step = 0.1f;
  }
  playing_ = true;
  ShowImage(imagenGif.get(), true);
  float elapsed = 0;
  size_t frame = 0;
  while (elapsed < duracionTotal) {
    if (!framesGif.empty() && imagenGif) {
      imagenGif->sprite = framesGif[frame];
      frame = (frame + 1) % framesGif.size();
    }
    co_await WaitForSeconds(step);
    elapsed += step;
  }
  ShowImage(imagenGif.get(), false);
  playing_ = false;
}

}  // namespace vel
