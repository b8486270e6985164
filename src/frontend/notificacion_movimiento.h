#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/ui/rect_transform.h"

namespace vel {

// Moves one line of the activity feed to the right and destroys it after its distance.
class NotificacionMovimiento : public Component {
public:
  float velocidad = 0;
  float distanciaMax = 0;
  float posicionInicial = 0;
  Ref<RectTransform> rectTransform;
  bool debug = false;

  void Inicializar(float vel, float dist, float posInicial, bool mostrarDebug);

  void Visit(FieldVisitor& v) override;
  void Awake() override;
  void Update() override;
};

}  // namespace vel
