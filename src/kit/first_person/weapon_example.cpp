/*
 * Polls the fire and reload controls each frame and keeps the round count. Shoot moves delay on
 * even when the magazine is empty, so the "Empty" line is paced by shootRate too.
 */
#include "kit/first_person/weapon_example.h"

#include "kit/first_person/fp_input.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"

namespace vel {

void WeaponExample::Start() { ammo = ammoCount; }

void WeaponExample::Update() {
  if (!playerInput) return;
  if (playerInput->Shoot() && engine().time().time > delay) Shoot();
  if (playerInput->Reload()) Reload();
}

void WeaponExample::Shoot() {
  if (ammoCount >= 1) {
    Debug::Log("Shoot");
    ammoCount -= 1;
  } else {
    Debug::Log("Empty");
  }
  delay = static_cast<float>(engine().time().time) + shootRate;
}

void WeaponExample::Reload() {
  if (reloading || ammoCount >= ammo) return;
  StartRoutine(ReloadSequence());
}

Routine WeaponExample::ReloadSequence() {
  reloading = true;
  Debug::Log("Reloading");
  // The rounds come back only after the wait; until then ammoCount is not refilled.
  co_await WaitForSeconds(reloadTime);
  ammoCount = ammo;
  Debug::Log("Reloading Complete");
  reloading = false;
}

}  // namespace vel
