/*
 * Three independent components for scene objects: one locks a list of buttons and unlocks them
 * after a delay, one moves an object out from under its parent, and one spins its own object. The
 * first two act from Start, the first through a routine that goes on after Start has returned,
 * while the third works in Update. They share no state.
 */
#include "frontend/screen_behaviours.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/log/log.h"

namespace vel {

void ActivarBotonesConDelay::Visit(FieldVisitor& v) {
  v("tiempoDelay", tiempoDelay);
  v("botones", botones);
}

void ActivarBotonesConDelay::Start() {
  for (const Ref<Button>& b : botones)
    if (b) b->SetInteractable(false);
  StartRoutine(EnableAfterDelay());
}

Routine ActivarBotonesConDelay::EnableAfterDelay() {
  co_await WaitForSeconds(tiempoDelay);
  // Enables whatever the list holds after the wait, including buttons that were already
  // non-interactable before Start.
  for (const Ref<Button>& b : botones)
    if (b) b->SetInteractable(true);
  Debug::Log(Format("Botones activados después de {0} segundos", tiempoDelay));
}

void UnparentOnStart::Visit(FieldVisitor& v) {
  v("objectToUnparent", objectToUnparent);
  v("keepWorldPosition", keepWorldPosition);
  v("keepWorldRotation", keepWorldRotation);
  v("keepWorldScale", keepWorldScale);
  v("showDebugMessage", showDebugMessage);
}

void UnparentOnStart::Start() {
  Transform* t = objectToUnparent.get();
  if (!t) {
    Debug::LogWarning("UnparentOnStart: No se asignó ningún objeto para desparentar!");
    return;
  }
  const std::string name = t->gameObject().name();
  if (!t->parent()) {
    if (showDebugMessage) Debug::Log("El objeto '" + name + "' ya no tiene padre.");
    return;
  }
  const std::string parentName = t->parent()->gameObject().name();
  // The world pose must be read before SetParent, since it depends on the parent about to be
  // dropped.
  const Vector3 worldPosition = t->position();
  const Quaternion worldRotation = t->rotation();
  const Vector3 worldScale = t->lossyScale();
  t->SetParent(nullptr, keepWorldPosition);
  if (keepWorldPosition) t->SetPosition(worldPosition);
  if (keepWorldRotation) t->SetRotation(worldRotation);
  // Without a parent, local scale is world scale: a child of scale 1 under a parent of scale 2 is
  // written back as 2.
  if (keepWorldScale) t->SetLocalScale(worldScale);
  if (showDebugMessage)
    Debug::Log("Objeto '" + name + "' desparentado de '" + parentName + "' y movido a la raíz de la escena.");
}

void GlobalSmoothRotation::Update() {
  // Scaling by deltaTime keeps the speed independent of frame rate: a 0.02 s frame turns 0.2
  // degrees, a full turn takes 36 s.
  transform().Rotate(Vector3(0, kDegreesPerSecond * engine().time().deltaTime, 0), /*worldSpace=*/true);
}

}  // namespace vel
