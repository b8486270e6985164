// The player's vitals bars and the eat, drink and dash buttons. Autonomous creatures have no
// bar or button references, so all of this does nothing for them.
#include "creature/creature.h"
#include "creature/growth_hook.h"
#include "platform/core/game_object.h"
#include "platform/log/format.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace vel {

namespace {

constexpr Color kGreen{0, 1, 0, 1};
constexpr Color kYellow{1, 0.92156863f, 0.015686275f, 1};
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kOrange{1, 0.5f, 0, 1};
constexpr Color kCyan{0, 1, 1, 1};
constexpr Color kBlue{0, 0, 1, 1};
constexpr Color kGrey{0.5f, 0.5f, 0.5f, 1};
constexpr Color kWhite{1, 1, 1, 1};

// High colour above `high`, middle above `low`, else red; the thresholds are strict.
Color Tint(float value, float high, float low, Color highColor, Color middleColor) {
  if (value > high) return highColor;
  if (value > low) return middleColor;
  return kRed;
}

void Fill(Image& bar, float fill, Color color) {
  bar.SetFillAmount(fill);
  bar.color = color;
}

// Sets a button's normal and disabled colours, keeping the others.
void SetNormalAndDisabled(Button& button, Color c) {
  ColorBlock colors = button.colors;
  colors.normalColor = c;
  colors.disabledColor = c;
  button.colors = colors;
}

}  // namespace

void Creature::UpdateUIBars() {
  if (healthBar) {
    const GrowthHook* g = growth();
    const float fill = g && g->UseDynamicHealth() ? g->GetHealthPercentage() : health / 100;
    Fill(*healthBar, fill, Tint(fill, 0.6f, 0.3f, kGreen, kYellow));
  }
  if (foodBar) Fill(*foodBar, food / 100, Tint(food, 60, 30, kOrange, kYellow));
  if (waterBar) Fill(*waterBar, water / 100, Tint(water, 60, 30, kCyan, kBlue));
  if (staminaBar) Fill(*staminaBar, stamina / 100, Tint(stamina, 60, 30, kGreen, kYellow));
}

void Creature::UpdateFoodDrinkButtons() {
  if (eatButton) {
    // The food test probes physics or the terrain; only a creature with the button needs it.
    const bool canEat = !isDead && food < 100 && CanEat();
    eatButton->SetInteractable(canEat);
    SetNormalAndDisabled(*eatButton, canEat ? kGreen : kGrey);
  }
  if (drinkButton) {
    const bool canDrink = isOnWater && water < 100 && !isDead;
    drinkButton->SetInteractable(canDrink);
    SetNormalAndDisabled(*drinkButton, canDrink ? kCyan : kGrey);
  }
}

void Creature::UpdateDashButton() {
  if (!dashButton) return;
  const bool ready = canSwim && (isInWater || isOnWater) && stamina >= dashStaminaCost && dashCooldownTimer <= 0 &&
                     !isDead && !isDashing;
  dashButton->SetInteractable(ready);

  ColorBlock colors = dashButton->colors;
  if (isDashing)
    colors.normalColor = kRed;
  else if (dashCooldownTimer > 0)
    colors.normalColor = kGrey;
  else if (ready)
    colors.normalColor = kCyan;
  else
    colors.normalColor = kWhite;
  dashButton->colors = colors;

  if (Text* label = dashButton->gameObject().GetComponentInChildren<Text>())
    label->text = dashCooldownTimer > 0 ? Format("DASH\n{0:F1}s", dashCooldownTimer) : std::string("DASH");
}

}  // namespace vel
