#pragma once

#include <string>
#include <vector>

#include "platform/core/asset.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/sprite.h"

namespace vel {

// A short picture-by-picture hint in one image, played on the first press of a button and never
// again on this device (one preference key remembers it).
class TutorialGifOneTime : public Component {
public:
  Ref<Button> botonActivador;
  Ref<Image> imagenGif;
  std::vector<Asset<Sprite>> framesGif;
  float velocidadFrame = 0.1f;
  float duracionTotal = 5;
  std::string claveGuardado = "TutorialMostrado";

  void MostrarTutorial();
  bool playing() const { return playing_; }

  void Visit(FieldVisitor& v) override;
  void Start() override;
  void OnDestroy() override;

private:
  Routine Play();

  bool playing_ = false;
};

}  // namespace vel
