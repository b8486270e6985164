/*
 * Launches projectile copies from the mouse button or from the screen's handlers, both through
 * Fire, so canFire and a missing projectile stop either route. The canvas handlers change the
 * shooter's fields, which take effect from the next ball.
 */
#include "kit/deformation/nask_shooter.h"

#include "kit/deformation/nask_deformation.h"
#include "platform/core/engine.h"
#include "platform/input/input_module.h"
#include "platform/physics/rigidbody.h"

namespace vel {

void Nask_Shooter::Update() {
  if (mobileController) return;
  InputModule* module = engine().GetModule<InputModule>();
  if (!module) return;
  Input& in = module->input();
  if (in.GetMouseButtonDown(0)) Fire();
  if (in.GetKeyDown(KeyCode::Space))
    in.cursor = in.cursor.lockState == CursorLockMode::Locked ? CursorState{CursorLockMode::None, true}
                                                              : CursorState{CursorLockMode::Locked, false};
}

void Nask_Shooter::Fire() {
  if (!canFire || !projectile) return;
  GameObject& ball = engine().Instantiate(*projectile.get(), transform().position(), transform().rotation());
  ball.SetActive(true);
  // The radius is a factor on the projectile's own scale, not a length: 1 keeps its size, 2
  // doubles it.
  ball.transform().SetLocalScale(ball.transform().localScale() * radius);
  if (Rigidbody* body = ball.GetComponent<Rigidbody>()) {
    body->SetMass(static_cast<float>(mass));
    // A velocity change does not depend on mass, so a heavier ball leaves just as fast.
    body->AddForce(ball.transform().forward() * force, ForceMode::VelocityChange);
  }
  engine().Destroy(&ball, lifeTime);
}

Nask_Shooter* Nask_Canvas::Shooter() {
  if (!shooter) shooter = engine().FindObjectOfType<Nask_Shooter>();
  return shooter.get();
}

void Nask_Canvas::SetRadius(float value) {
  if (Nask_Shooter* s = Shooter()) s->SetRadius(value);
}

void Nask_Canvas::SetMass(float value) {
  // The fraction is dropped: 1000.9 gives a mass of 1000.
  if (Nask_Shooter* s = Shooter()) s->SetMass(static_cast<int>(value));
}

void Nask_Canvas::Shoot() {
  if (Nask_Shooter* s = Shooter()) s->Fire();
}

void Nask_Canvas::RepairAll() {
  for (Nask_Deformation* d : engine().FindObjectsOfType<Nask_Deformation>()) d->Repair();
}

}  // namespace vel
