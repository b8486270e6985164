#pragma once

namespace vel {

// What the creature core asks of the growth component. The growth component derives from
// Component and from this; the core looks it up on its own object each time
// (GetComponent<GrowthHook>()) and treats its absence as "no growth".
class GrowthHook {
public:
  virtual ~GrowthHook() = default;

  // Growth is switched on: the size operations then leave the body's mass alone.
  virtual bool IsGrowthSystemEnabled() const = 0;
  // Growth manages health: heals and damage go through it and it gives the maximum.
  virtual bool UseDynamicHealth() const = 0;
  // The maximum health of the current growth stage.
  virtual float GetCurrentMaxHealth() const = 0;
  // The creature's health as a fraction (0 to 1) of the stage's maximum.
  virtual float GetHealthPercentage() const = 0;
  // Lower or raise the creature's health, clamped to 0 and the stage's maximum.
  virtual void TakeDynamicDamage(float damage) = 0;
  virtual void HealDynamic(float healAmount) = 0;
};

}  // namespace vel
