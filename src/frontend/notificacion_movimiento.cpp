/*
 * Shifts a rect along x by speed times frame time, so the pace does not depend on the frame rate,
 * and destroys its game object past the limit.
 */
#include "frontend/notificacion_movimiento.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/log/log.h"

namespace vel {

void NotificacionMovimiento::Visit(FieldVisitor& v) {
  v("velocidad", velocidad);
  v("distanciaMax", distanciaMax);
  v("posicionInicial", posicionInicial);
  v("debug", debug);
}

void NotificacionMovimiento::Awake() { rectTransform = gameObject().GetComponent<RectTransform>(); }

void NotificacionMovimiento::Inicializar(float vel, float dist, float posInicial, bool mostrarDebug) {
  velocidad = vel;
  distanciaMax = dist;
  posicionInicial = posInicial;
  debug = mostrarDebug;
}

void NotificacionMovimiento::Update() {
  RectTransform* rect = rectTransform.get();
  // Without a RectTransform the object neither moves nor gets destroyed.
  if (!rect) return;
  Vector2 position = rect->anchoredPosition();
  position.x += velocidad * engine().time().deltaTime;
  rect->SetAnchoredPosition(position);
  // With a start of 100 and a distance of 300, the object goes once x exceeds 400.
  if (position.x > posicionInicial + distanciaMax) {
    if (debug) Debug::Log(Format("Notificación destruida en x = {0}", position.x));
    engine().Destroy(&gameObject());
  }
}

}  // namespace vel
