// Vitals, stamina and death: the per-step status update with its culling and animation
// bookkeeping, the vitals tick every 102 steps, stamina by the second, and whether food is near.
#include <cmath>

#include "creature/creature.h"
#include "creature/creature_params.h"
#include "creature/creature_registry.h"
#include "creature/growth_hook.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/terrain.h"
#include "platform/render/camera.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"

namespace vel {

namespace {

// Beyond this distance from the camera an unseen creature is culled.
constexpr float kCullDistance = 100;
// The vitals tick runs when the step counter has reached this value.
constexpr int kTickAt = 101;

float Clamp100(float v) { return Mathf::Clamp(v, 0.0f, 100.0f); }

}  // namespace

void Creature::StatusUpdate() {
  // 1. Visibility to any camera.
  isVisible = false;
  for (const Ref<SkinnedMeshRenderer>& r : rend)
    if (r && r->isVisible()) {
      isVisible = true;
      break;
    }

  // 2. Culling by distance, unless this creature always runs.
  if (!realtimeGame && mainCamera) {
    const float distance = Vector3::Distance(transform().position(), mainCamera->transform().position());
    if (distance > kCullDistance && !isVisible) {
      isActive = false;
      if (anm) anm->cullingMode = AnimatorCullingMode::CullCompletely;
      return;
    }
  }

  // 3. Animate.
  isActive = true;
  if (anm) {
    anm->cullingMode = AnimatorCullingMode::AlwaysAnimate;
    anm->speed = animSpeed;

    // 4. The state record: the next state while a transition runs, else the current one; only
    //    states with a clip count.
    if (anm->StateHasClip(0, anm->GetNextStateIndex(0)))
      anm->GetNextAnimatorStateInfo(0, OnAnm);
    else if (anm->StateHasClip(0, anm->GetCurrentStateIndex(0)))
      anm->GetCurrentAnimatorStateInfo(0, OnAnm);

    // 5. Attack phase.
    if (canAttack) onAttack = anm->GetBool(CreatureParam::Attack);

    // 6. Frame of the animation cycle, 0 to 15.
    if (currframe == 15 || anm->GetTransitionProgress(0) > 0.5f) {
      currframe = 0;
      lastframe = -1;
    } else {
      currframe = Mathf::Round(Mathf::Fmod(OnAnm.normalizedTime, 1.0f) * 15.0f);
    }
  } else {
    Debug::LogWarningOnce(this, "animator",
                          Format("[Creature] {0}: no animator; animation bookkeeping skipped", gameObject().name()));
  }

  // 7. Death and the removal countdown (kept in the behaviour timer).
  if (!(health > 0)) {
    isDead = true;
    food = stamina = water = 0;
    behavior = "Dead";
    if (timeAfterDead == 0) return;
    if (behaviorCount > 0) {
      behaviorCount = 0;
    } else if (behaviorCount > -static_cast<float>(timeAfterDead)) {
      // Counting down to the removal threshold rather than to an exact value: a fractional or
      // overshot timer still ends.
      behaviorCount -= 1;
    } else if (!gameObject().destroyRequested()) {
      if (CreatureRegistry* registry = CreatureRegistry::Find(engine())) registry->Remove(*this);
      engine().Destroy(&gameObject());
    }
    return;
  }

  // 8. The vitals tick, once every 102 steps.
  if (loop < kTickAt) {
    ++loop;
    return;
  }
  VitalsTick();
  loop = 0;
}

void Creature::VitalsTick() {
  const int m = MoveParameter();
  const bool fast = m == 2 || (canFly && !isOnGround && m != 0);
  const float e = fast ? 25.5f : (m != 0 ? 12.2f : 1.0f);  // water rate
  const float g = fast ? 30.0f : (m != 0 ? 15.5f : 1.0f);  // food rate
  const float p = m == 2 ? 0.02f : 0.01f;                  // stamina cost
  const bool wet = isInWater || isOnWater;

  if (canSwim) {
    if (m != 0) food = Clamp100(food - g * 0.01f);
    if (wet) {
      stamina = Clamp100(stamina + 1);
      water = Clamp100(water + 1);
    } else if (canWalk) {
      stamina = Clamp100(stamina - p);
      water = Clamp100(water - e * 0.01f);
    } else {
      // Stranded out of water.
      stamina = Clamp100(stamina - 0.3f);
      water = Clamp100(water - 0.3f);
    }
    if (m == 0) {
      if (GrowthHook* growthHook = growth(); growthHook && growthHook->UseDynamicHealth())
        growthHook->HealDynamic(wet ? 2.0f : 0.5f);
      else
        health = Mathf::Clamp(health + (wet ? 1.0f : 0.5f), 0.0f, GetMaxHealthValue());
    }
  } else {
    if (m != 0) {
      stamina = Clamp100(stamina - p);
      water = Clamp100(water - e * 0.025f);
      food = Clamp100(food - g * 0.015f);
    }
    if (isInWater) {
      stamina = Clamp100(stamina - 1);
      Hurt(1);
    }
  }

  if (stamina == 0 || food == 0 || water == 0)
    Hurt(0.1f);
  else
    Heal(0.05f);
}

void Creature::ProcessStaminaConsumption() {
  if (isDead) return;
  const float dt = engine().time().deltaTime;
  const int m = MoveParameter();
  const bool airborne = canFly && !isOnGround;
  const bool flying = airborne && m > 0;
  const bool hovering = airborne && m == 0;

  // Sleeping and sitting regain fast and stop the clocks for this frame.
  if (OnAnmIs("Sleep") || OnAnmIs("SitIdle")) {
    stamina = Clamp100(stamina + staminaRegenRate * 8 * dt);
    UpdateDashButton();
    if (runButton) runButton->SetInteractable(stamina >= minStaminaToRun);
    return;
  }

  if (isDashing) {
    dashTimer -= dt;
    if (dashTimer <= 0) {
      isDashing = false;
      dashCooldownTimer = dashCooldown;
      Debug::Log("DASH TERMINADO");
    }
  }
  if (dashCooldownTimer > 0) dashCooldownTimer -= dt;

  if ((flying || hovering) && !isDashing) {
    stamina -= dt * flyStaminaDrain * (flying ? 1.5f : 0.8f);
    if (stamina <= 0) {
      stamina = 0;
      if (anm) {
        anm->SetInteger(CreatureParam::Move, 0);
        anm->SetBool(CreatureParam::OnGround, false);
      }
    } else if (stamina > 100) {
      stamina = 100;
    }
  } else if (m == 2 && !isDashing) {
    stamina -= runStaminaDrain * dt;
    if (stamina <= 0) {
      stamina = 0;
      if (anm) anm->SetInteger(CreatureParam::Move, 1);
    } else if (stamina > 100) {
      stamina = 100;
    }
  } else {
    float rate = 0;
    if (m == 0)
      rate = isOnGround ? staminaRegenRate * 1.5f : staminaRegenRate;
    else if (m == 1)
      rate = staminaRegenRate * 1.2f;
    stamina = Clamp100(stamina + rate * dt);
  }

  if (runButton) {
    runButton->SetInteractable(stamina >= minStaminaToRun);
    if (stamina < minStaminaToRun && isRunToggled) {
      isRunToggled = false;
      ColorBlock colors = runButton->colors;
      colors.normalColor = Color::white;
      runButton->colors = colors;
    }
  }

  UpdateDashButton();

  // Low stamina in the air: the bar blinks between red and yellow.
  if (canFly && stamina <= 5 && !isOnGround && staminaBar) {
    const float time = static_cast<float>(engine().time().time);
    const float k = 1 - std::fabs(Mathf::Fmod(3 * time, 2) - 1);
    staminaBar->color = Color::red + (Color::yellow - Color::red) * k;
  }
}

bool Creature::CanEat() const {
  if (herbivorous) return CanEatPlants();
  // A meat eater eats a carcass lying within its own half-depth of its head.
  if (!Head) return false;
  const Vector3 head = Head->position();
  bool found = false;
  if (const CreatureRegistry* registry = CreatureRegistry::Find(engine()))
    registry->ForEachOther(this, [&](Creature& other) {
      if (other.isDead && Vector3::Distance(other.transform().position(), head) <= boxscale.z) found = true;
      return !found;
    });
  return found;
}

bool Creature::CanEatPlants() const {
  if (!t || !tdata) return false;
  if (withersSize > 8) {
    // Tall browsers eat from trees around the head.
    if (!Head) return false;
    const PhysicsWorld* physics = engine().GetModule<PhysicsWorld>();
    return physics && physics->CheckSphere(Head->position(), withersSize, treeLayer);
  }
  // Grass in the terrain cell under the root.
  const Vector3 size3 = tdata->size();
  if (!(size3.x > 0) || !(size3.z > 0)) return false;
  const Vector3 root = transform().position();
  const float u = (root.x - tpos.x) / size3.x;
  const float w = (root.z - tpos.z) / size3.z;
  // Off the terrain there is no grass (truncation alone would fold the strip just outside onto
  // the first cells).
  if (u < 0 || w < 0 || u > 1 || w > 1) return false;
  const int x = Mathf::TruncToInt(tres * u);
  const int z = Mathf::TruncToInt(tres * w);
  for (int layer = 0; layer < tdata->detailLayerCount(); ++layer)
    if (tdata->DetailDensity(layer, x, z) >= 1) return true;
  return false;
}

}  // namespace vel
