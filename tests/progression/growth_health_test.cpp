// Health through the growth hook: the creature core hands growth its damage and heals and takes
// the stage's maximum and the health fraction from it.
#include <gtest/gtest.h>

#include "growth_fixture.h"
#include "platform/log/log.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_module.h"

namespace vel::test {
namespace {

constexpr const char* kSavedTime = "CreatureGrowth_rex-test_TimeSeconds";

TEST(GrowthHealth, StartCutsHealthToTheStageMaximum) {
  struct Case {
    float health, wantHealth, wantFraction;
  };
  const Case cases[] = {{100, 50, 1}, {25, 25, 0.5f}, {0, 50, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.health);
    LogCapture log(false);
    GrowthWorld w;
    auto [c, g] = w.Make();
    c->health = k.health;
    w.Step(0.05f);
    EXPECT_EQ(c->health, k.wantHealth);
    EXPECT_EQ(g->healthPercentage, k.wantFraction);
    EXPECT_EQ(g->GetHealthPercentage(), k.wantFraction);
  }
}

TEST(GrowthHealth, StageChangeKeepsTheHealthFraction) {
  LogCapture log(false);
  GrowthWorld w;
  auto [c, g] = w.Make();
  w.Step();
  c->Hurt(25);
  ASSERT_EQ(c->health, 25);
  g->SetGrowthTime(30);
  EXPECT_EQ(g->currentStage, Stage::Juvenile);
  EXPECT_FLOAT_EQ(c->health, 37.5f);
  EXPECT_EQ(g->currentMaxHealth, 75);
  EXPECT_FLOAT_EQ(g->healthPercentage, 0.5f);
}

TEST(GrowthHealth, DamageAndHealsGoThroughGrowthAndStayInRange) {
  LogCapture log(false);
  GrowthWorld w;
  RegisterUI(w.engine());
  auto [c, g] = w.Make();
  c->healthBar = &w.engine().CreateGameObject("HealthBar").AddComponent<Image>();
  w.Step();
  ASSERT_TRUE(g->UseDynamicHealth());
  EXPECT_EQ(c->GetMaxHealthValue(), 50);

  // A hit of 10 % of the maximum or less is not saved; a heavier one is, at once.
  c->Hurt(5);
  EXPECT_EQ(c->health, 45);
  EXPECT_FALSE(w.prefs().HasKey(kSavedTime));
  c->Hurt(8);
  EXPECT_EQ(c->health, 37);
  EXPECT_TRUE(w.prefs().HasKey(kSavedTime));
  EXPECT_FLOAT_EQ(w.prefs().GetFloat("CreatureGrowth_rex-test_HealthPercentage"), 37.0f / 50);

  c->Heal(1000);
  EXPECT_EQ(c->health, 50);  // the stage maximum, not the core's 100
  EXPECT_EQ(g->healthPercentage, 1);
  c->Hurt(1000);
  EXPECT_EQ(c->health, 0);
  EXPECT_EQ(g->healthPercentage, 0);
  c->Heal(12.5f);
  c->UpdateUIBars();
  EXPECT_FLOAT_EQ(c->healthBar->fillAmount(), 0.25f);  // 12.5 of 50, not of 100
}

// The vitals tick of the creature core reaches the real growth component, which logs each damage
// and heal in debug mode; a heavy hit is saved before its line is written.
TEST(GrowthHealth, VitalsTickDamageAndHealsAreLoggedByGrowth) {
  LogCapture log(false);
  GrowthWorld w;
  auto [c, g] = w.Make([](CreatureGrowthSystem& growth) { growth.debugMode = true; });
  w.Step();
  ASSERT_TRUE(g->UseDynamicHealth());
  ASSERT_EQ(g->currentMaxHealth, 50);

  // A land creature standing under water: one point of damage, then the small heal.
  log.Clear();
  c->isInWater = true;
  c->health = 26;
  c->loop = 101;
  c->StatusUpdate();
  EXPECT_TRUE(log.Contains("[Growth] Daño recibido: 1, Vida restante: 25.0/50 (50.0%)"));
  EXPECT_TRUE(log.Contains("[Growth] Curación aplicada: 0.05, Vida actual: 25.1/50 (50.1%)"));

  // A swimmer resting in water heals 2 through growth; with a vital empty it takes 0.1.
  log.Clear();
  c->canSwim = true;
  c->health = 23;
  c->food = 0;
  c->loop = 101;
  c->StatusUpdate();
  EXPECT_TRUE(log.Contains("[Growth] Curación aplicada: 2, Vida actual: 25.0/50 (50.0%)"));
  EXPECT_TRUE(log.Contains("[Growth] Daño recibido: 0.1, Vida restante: 24.9/50 (49.8%)"));

  // A hit above a tenth of the maximum: the save, then the line.
  log.Clear();
  g->TakeDynamicDamage(10);
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_TRUE(log.lines()[0].text.starts_with("[Growth] Progreso guardado: ")) << log.lines()[0].text;
  EXPECT_EQ(log.lines()[1].text, "[Growth] Daño recibido: 10, Vida restante: 14.9/50 (29.8%)");
  EXPECT_TRUE(w.prefs().HasKey(kSavedTime));
}

TEST(GrowthHealth, GrowthSwitchedOffGivesHealthAndMassBackToTheCore) {
  LogCapture log(false);
  GrowthWorld w;
  auto [c, g] = w.Make();
  c->baseMass = 10;
  w.Step();
  g->enableGrowthSystem = false;
  EXPECT_FALSE(g->UseDynamicHealth());
  EXPECT_EQ(c->GetMaxHealthValue(), 100);
  c->Heal(1000);
  EXPECT_EQ(c->health, 100);
  c->Hurt(30);
  EXPECT_EQ(c->health, 70);
  EXPECT_FALSE(w.prefs().HasKey(kSavedTime));  // a heavy hit with growth off is the core's own
  c->ChangeScale(2);
  EXPECT_FLOAT_EQ(c->body->mass(), 20);

  g->enableGrowthSystem = true;
  c->ChangeScale(1);
  EXPECT_FLOAT_EQ(c->body->mass(), 20);  // growth owns the mass again
}

TEST(GrowthHealth, FillHealthCompletelyUsesTheStageMaximum) {
  LogCapture log(false);
  GrowthWorld w;
  auto [c, g] = w.Make();
  w.Step();
  g->SetGrowthTime(50);
  c->Hurt(90);
  g->FillHealthCompletely();
  EXPECT_EQ(c->health, 100);
  EXPECT_EQ(g->healthPercentage, 1);
  EXPECT_EQ(w.prefs().GetFloat("CreatureGrowth_rex-test_HealthPercentage"), 1.0f);
}

}  // namespace
}  // namespace vel::test
