#pragma once

#include "kit/first_person/fp_input.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace vel {

// An example weapon that only writes its log lines: it fires at `shootRate` while the fire
// button is held, runs dry after its magazine, and reloads from the reload button.
class WeaponExample : public Component {
public:
  Ref<FP_Input> playerInput;
  float shootRate = 0.15f;
  float reloadTime = 1;
  int ammoCount = 15;  // rounds in the magazine
  int ammo = 0;        // the magazine's size, from ammoCount at start
  float delay = 0;     // game time of the next allowed shot
  bool reloading = false;

  void Shoot();
  void Reload();

  void Start() override;
  void Update() override;
  // A reload cut short (the weapon switched off) must not leave it reloading for ever.
  void OnDisable() override { reloading = false; }
  void Visit(FieldVisitor& v) override {
    v("playerInput", playerInput);
    v("shootRate", shootRate);
    v("reloadTime", reloadTime);
    v("ammoCount", ammoCount);
    v("ammo", ammo);
    v("delay", delay);
    v("reloading", reloading);
  }

private:
  Routine ReloadSequence();
};

}  // namespace vel
