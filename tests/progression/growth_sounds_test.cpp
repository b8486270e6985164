// The stage's step and splash clips written into the species controller's slots by name.
#include <gtest/gtest.h>

#include "growth_fixture.h"
#include "platform/log/log.h"

namespace vel::test {
namespace {

// Checks that a growth stage writes its step and splash clips into the controller slots that
// already hold a clip. The clips made here are separate objects, so comparing pointers tells which
// one a slot holds. Each test configures growth in the Make callback, fills the controller's
// slots, and only then steps the world, because the first step already applies the baby clips.
// Later stages are reached by setting the growth time.
struct Clips {
  std::shared_ptr<const AudioClip> templateStep = MakeClip("template-step"),
                                   templateSplash = MakeClip("template-splash"), roar = MakeClip("roar"),
                                   babyStep = MakeClip("baby-step"), babySplash = MakeClip("baby-splash"),
                                   juvenileStep = MakeClip("juvenile-step"), adultSplash = MakeClip("adult-splash");
};

// The controller as a template gives it: Smallstep, Largestep and Smallsplash hold clips,
// Bigstep and Largesplash are empty; it has no Medstep or Medsplash at all.
void FillTemplateSlots(SlotLP& c, const Clips& k) {
  // Both step slots share one clip, and a stage's single step clip is expected to replace it in
  // both.
  c.Smallstep = Asset<AudioClip>(k.templateStep, "Sounds/step");
  c.Largestep = Asset<AudioClip>(k.templateStep, "Sounds/step");
  c.Smallsplash = Asset<AudioClip>(k.templateSplash, "Sounds/splash");
  c.Roar = Asset<AudioClip>(k.roar, "Sounds/roar");
}

TEST(GrowthSounds, StageClipsReplaceFilledSlotsByName) {
  LogCapture log(false);
  Clips k;
  GrowthWorld w;
  auto [c, g] = w.Make([&](CreatureGrowthSystem& g) {
    g.babyStepSound = Asset<AudioClip>(k.babyStep, "Sounds/baby-step");
    g.babySplashSound = Asset<AudioClip>(k.babySplash, "Sounds/baby-splash");
    g.juvenileStepSound = Asset<AudioClip>(k.juvenileStep, "Sounds/juvenile-step");  // no juvenile splash
    g.adultSplashSound = Asset<AudioClip>(k.adultSplash, "Sounds/adult-splash");     // no adult step
  });
  FillTemplateSlots(*c, k);
  w.Step();

  struct Expect {
    const char* when;
    std::shared_ptr<const AudioClip> smallStep, largeStep, smallSplash;
  };
  // The slots left empty and Roar have the same expectation in every stage, so only the three
  // filled slots vary between calls.
  auto check = [&](const Expect& e) {
    SCOPED_TRACE(e.when);
    EXPECT_EQ(c->Smallstep.ptr, e.smallStep);
    EXPECT_EQ(c->Largestep.ptr, e.largeStep);
    EXPECT_EQ(c->Smallsplash.ptr, e.smallSplash);
    EXPECT_FALSE(c->Bigstep.loaded());  // empty slots stay empty
    EXPECT_FALSE(c->Largesplash.loaded());
    EXPECT_EQ(c->Roar.ptr, k.roar);  // not a step or splash slot
  };
  check({"baby, at start", k.babyStep, k.babyStep, k.babySplash});
  EXPECT_EQ(c->Smallstep.path, "Sounds/baby-step");
  // 30 of 60 seconds is progress 0.5, past the juvenile threshold of 0.4. A missing clip keeps
  // what the slot holds, here the baby splash, and does not bring back the template's.
  g->SetGrowthTime(30);
  check({"juvenile: step only", k.juvenileStep, k.juvenileStep, k.babySplash});
  // The adult has no step clip, so the juvenile one is carried over.
  g->SetGrowthTime(60);
  check({"adult: splash only", k.juvenileStep, k.juvenileStep, k.adultSplash});
}

TEST(GrowthSounds, NothingChangesWithoutClipsOrWhenSwitchedOff) {
  Clips k;
  {
    SCOPED_TRACE("stage without clips");
    LogCapture log(false);
    GrowthWorld w;
    auto [c, g] = w.Make([](CreatureGrowthSystem& g) { g.debugMode = true; });
    FillTemplateSlots(*c, k);
    w.Step();
    EXPECT_EQ(c->Smallstep.ptr, k.templateStep);
    EXPECT_EQ(c->Smallsplash.ptr, k.templateSplash);
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Warning, "[Growth] No hay sonidos configurados para la etapa Bebé"));
  }
  {
    SCOPED_TRACE("switched off");
    LogCapture log(false);
    GrowthWorld w;
    auto [c, g] = w.Make([&](CreatureGrowthSystem& g) {
      g.enableDynamicStepSounds = false;
      g.babyStepSound = Asset<AudioClip>(k.babyStep);
      g.juvenileStepSound = Asset<AudioClip>(k.juvenileStep);
    });
    FillTemplateSlots(*c, k);
    w.Step();
    // This is a real stage change with a juvenile clip at hand, so the unchanged slot shows that
    // the switch also holds after start.
    g->SetGrowthTime(30);
    EXPECT_EQ(c->Smallstep.ptr, k.templateStep);
    // An explicit call does not override the switch; it logs a warning and leaves the slot alone.
    g->ForceUpdateSounds();
    EXPECT_EQ(c->Smallstep.ptr, k.templateStep);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "[Growth] Sistema de sonidos dinámicos deshabilitado"));
  }
}

}  // namespace
}  // namespace vel::test
