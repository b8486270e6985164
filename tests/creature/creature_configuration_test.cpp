// Spawn-time configuration, size and what follows from it, skins and eyes, autonomy.
#include <gtest/gtest.h>

#include <cmath>

#include "creature_fixture.h"
#include "platform/log/log.h"

namespace vel::test {
namespace {

// `material` must be a valid slot, as nothing checks it here; in the tests below slot 0 carries
// the body texture and slot 1 the eyes.
std::shared_ptr<const Texture> MainTexture(SkinnedMeshRenderer& r, int material) {
  return r.materials()[static_cast<size_t>(material)]->mainTexture();
}

// After the AI flag come random skin, then two flags for random size and vitals. With those three
// off, the call still resets size to 1 and the four vitals to 100.
TEST(CreatureConfiguration, ConfigureWithoutRandomSettings) {
  CreatureWorld w;
  TestLP& c = w.Make({.scale = 1.8f});
  c.health = 20;
  c.stamina = c.food = c.water = 3;
  LogCapture log(false);
  c.ConfigureNewCreature(true, false, false, false, 3, "Rex_Bot_1");
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Configurando dinosaurio: Rex_Bot_1, AI: True, RandomSkin: False"));
  EXPECT_EQ(c.gameObject().name(), "Rex_Bot_1");
  EXPECT_TRUE(c.useAI);
  EXPECT_FLOAT_EQ(c.size, 1.0f) << "size 1 whatever the template's scale";
  EXPECT_EQ(c.transform().localScale(), Vector3::one);
  EXPECT_FLOAT_EQ(c.health, 100.0f);
  EXPECT_FLOAT_EQ(c.stamina, 100.0f);
  EXPECT_FLOAT_EQ(c.food, 100.0f);
  EXPECT_FLOAT_EQ(c.water, 100.0f);
  EXPECT_EQ(c.bodyTexture, Creature::Skin::SkinA);
  EXPECT_EQ(MainTexture(*c.rend[0], 0), nullptr) << "textures untouched without a random skin";
}

// The engine's seeded generator decides everything random, in a fixed order of draws.
TEST(CreatureConfiguration, ConfigureWithRandomSettingsFollowsTheSeed) {
  for (unsigned seed : {1u, 77u, 4242u}) {
    SCOPED_TRACE(seed);
    CreatureWorld w(seed);
    TestLP& c = w.Make();
    LogCapture log(false);
    c.ConfigureNewCreature(false, true, true, true, 3, "Bot");
    EXPECT_TRUE(log.Contains("Configurando dinosaurio: Bot, AI: False, RandomSkin: True"));

    // A second generator with the same seed replays the draws. It matches only while building the
    // world and the creature draws nothing from the engine's generator, and while the order stays
    // body, eyes, size, stamina, food, water.
    Random expected(seed);
    const int body = expected.Range(0, 3);
    const int eyes = expected.Range(0, 16);
    // A span of 3 means 3 tenths either side of 0.5, so sizes run from 0.2 to 0.8.
    const float size = 0.5f + expected.Range(-0.3f, 0.3f);
    const float stamina = static_cast<float>(expected.Range(0, 100));
    const float food = static_cast<float>(expected.Range(0, 100));
    const float water = static_cast<float>(expected.Range(0, 100));

    EXPECT_EQ(static_cast<int>(c.bodyTexture), body);
    EXPECT_EQ(static_cast<int>(c.eyesTexture), eyes);
    EXPECT_EQ(MainTexture(*c.rend[0], 0), w.skinTextures[static_cast<size_t>(body)]);
    EXPECT_EQ(MainTexture(*c.rend[0], 1), w.eyeTextures[static_cast<size_t>(eyes)]);
    EXPECT_FLOAT_EQ(c.size, size);
    EXPECT_FLOAT_EQ(c.stamina, stamina);
    EXPECT_FLOAT_EQ(c.food, food);
    EXPECT_FLOAT_EQ(c.water, water);
    EXPECT_FLOAT_EQ(c.health, 100.0f);
  }
}

TEST(CreatureConfiguration, RandomSizeAndVitalsRanges) {
  struct Case {
    int span;
    float low, high;
  };
  // A spread of 6 could reach -0.1: sizes are held at the smallest positive size.
  const Case cases[] = {{0, 0.5f, 0.5f}, {3, 0.2f, 0.8f}, {6, Creature::kMinimumSize, 1.1f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.span);
    CreatureWorld w(99);
    TestLP& c = w.Make();
    float lowest = 10, highest = -10;
    // For span 6 the size is 0.5 plus or minus 0.6, and the part below zero is 0.1 of a 1.2 wide
    // spread, about one draw in twelve. Three hundred draws make it reach the held minimum; a
    // handful might not.
    for (int i = 0; i < 300; ++i) {
      c.ConfigureNewCreature(true, false, true, true, k.span, "Bot");
      lowest = std::min(lowest, c.size);
      highest = std::max(highest, c.size);
      for (float v : {c.stamina, c.food, c.water}) {
        ASSERT_EQ(v, std::floor(v));
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 99);
      }
      ASSERT_GT(c.body->mass(), 0);
    }
    EXPECT_GE(lowest, k.low - 1e-6f);
    EXPECT_LE(highest, k.high + 1e-6f);
    if (k.span == 0) {
      EXPECT_FLOAT_EQ(lowest, 0.5f);
    }
    if (k.span == 6) {
      EXPECT_FLOAT_EQ(lowest, Creature::kMinimumSize) << "the spread below zero is held";
    }
  }
}

// A single material leaves no slot 1 for eyes. The renderer is then passed over whole: slot 0
// exists, yet its body texture stays empty too.
TEST(CreatureConfiguration, RandomSkinSkipsRenderersWithoutEyesMaterial) {
  CreatureWorld w;
  TestLP& c = w.Make({.materials = 1});
  c.ConfigureNewCreature(false, true, false, false, 0, "One");
  EXPECT_EQ(c.rend[0]->materials()[0]->mainTexture(), nullptr);
}

TEST(CreatureConfiguration, RandomSkinSkippedWhenTheTemplateHasFewerTextures) {
  CreatureWorld w(5);
  TestLP& c = w.Make({.skins = 1, .eyes = 1});
  c.ConfigureNewCreature(false, true, false, false, 0, "Few");
  Random expected(5);
  const int body = expected.Range(0, 3);
  const int eyes = expected.Range(0, 16);
  // With one skin and one eye texture, only the picks 0 and 0 would fit the lists. A seed that
  // drew them would not exercise the skip, so the test stops here.
  ASSERT_FALSE(body == 0 && eyes == 0) << "pick another seed";
  EXPECT_EQ(MainTexture(*c.rend[0], 0), nullptr);
  EXPECT_EQ(MainTexture(*c.rend[0], 1), nullptr);
  // Its own start then reports the stored indexes instead of reading past the lists.
  LogCapture log(false);
  w.Step();
  // If the body pick is 0, the assertion above guarantees a nonzero eyes pick, so one list is
  // always overrun and its word is expected.
  EXPECT_TRUE(log.ContainsSubstring(LogLevel::Warning, body > 0 ? "skin" : "eyes"));
}

struct ScaleCase {
  float size;
  float voice, steps;  // hearing distances
};

TEST(CreatureConfiguration, SetScaleMassBoundsAndHearing) {
  // Voice distance follows 50 + 250 * size and steps 50 + 100 * size, with size capped at 1: 0.7
  // gives 50 + 175 = 225 and 50 + 70 = 120, while 2 gives the same 300 and 150 as 1.
  const ScaleCase cases[] = {{0.4f, 150, 90}, {1, 300, 150}, {2, 300, 150}, {0.7f, 225, 120}};
  for (const ScaleCase& k : cases) {
    SCOPED_TRACE(k.size);
    CreatureWorld w;
    TestLP& c = w.Make({.bonePosition = {0, 2, 0}, .boundsSize = {2, 2, 4}});
    c.baseMass = 500;
    c.SetScale(k.size);
    EXPECT_FLOAT_EQ(c.size, k.size);
    EXPECT_EQ(c.transform().localScale(), Vector3(k.size, k.size, k.size));
    EXPECT_FLOAT_EQ(c.body->mass(), 500 * k.size);
    // Withers height is the bone's height times size, and the box is half the renderer bounds
    // times size: at 0.4 that is 0.8 for the withers, 0.4 for x and 0.8 for z.
    EXPECT_NEAR(c.withersSize, 2 * k.size, 1e-5f);
    EXPECT_NEAR(c.boxscale.x, 1 * k.size, 1e-5f);
    EXPECT_NEAR(c.boxscale.z, 2 * k.size, 1e-5f);
    EXPECT_FLOAT_EQ(c.source[0]->maxDistance, k.voice);
    EXPECT_FLOAT_EQ(c.source[1]->maxDistance, k.steps);
  }
}

TEST(CreatureConfiguration, GrowthKeepsTheMass) {
  struct Case {
    const char* name;
    bool withGrowth, enabled, linked;
    bool massChanges;
  };
  // Growth that is on owns the mass even before it is linked to its creature.
  const Case cases[] = {{"no growth", false, false, false, true},
                        {"growth on", true, true, true, false},
                        {"growth on, no creature", true, true, false, false},
                        {"growth off", true, false, true, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CreatureWorld w;
    TestLP& c = w.Make();
    c.baseMass = 10;
    if (k.withGrowth) {
      TestGrowth& g = c.gameObject().AddComponent<TestGrowth>();
      g.enableGrowthSystem = k.enabled;
      if (k.linked) g.creature = &c;
    }
    // Differs from what a resize would write: base 10 at size 2 gives 20, so a surviving 3 shows
    // the mass was left alone.
    c.body->SetMass(3);
    // All three ways to resize must obey the same rule. Growth holds back the mass only; withers
    // and box still follow the size in each row.
    for (auto op : {&Creature::SetScale, &Creature::ChangeScale, &Creature::SetSizeWithScale}) {
      (c.*op)(2);
      EXPECT_FLOAT_EQ(c.body->mass(), k.massChanges ? 20.0f : 3.0f);
      EXPECT_NEAR(c.withersSize, 4, 1e-5f);
      EXPECT_NEAR(c.boxscale.z, 4, 1e-5f);
    }
  }
}

TEST(CreatureConfiguration, SizeWithScaleToleratesAStrippedTemplate) {
  CreatureWorld w;
  TestLP& c = w.Make({.withBody = false, .withRenderer = false, .withBone = false, .audioSources = 1});
  LogCapture log(false);
  c.SetSizeWithScale(0.5f);
  EXPECT_FLOAT_EQ(c.size, 0.5f);
  EXPECT_EQ(c.transform().localScale(), Vector3(0.5f, 0.5f, 0.5f));
  // No bone means no height to measure and no renderer means no bounds, so both measures come out
  // as zero while size and local scale are still applied.
  EXPECT_FLOAT_EQ(c.withersSize, 0);
  EXPECT_EQ(c.boxscale, Vector3::zero);
  EXPECT_FLOAT_EQ(c.source[0]->maxDistance, 500) << "one source: hearing distances untouched";
  EXPECT_EQ(log.Count(LogLevel::Warning), 0u) << "the tolerant form is quiet";
  c.SetScale(0.5f);
  EXPECT_GE(log.Count(LogLevel::Warning), 1u) << "the plain form reports what it lacks";
}

TEST(CreatureConfiguration, NonPositiveSizeIsHeldAtTheMinimum) {
  // NaN is included because ordered comparisons with it are false, so a plain `size <= 0` check
  // would let it through to the scale and mass.
  for (float bad : {0.0f, -1.0f, std::nanf("")}) {
    SCOPED_TRACE(bad);
    CreatureWorld w;
    TestLP& c = w.Make();
    c.baseMass = 100;
    LogCapture log(false);
    c.SetScale(bad);
    EXPECT_FLOAT_EQ(c.size, Creature::kMinimumSize);
    EXPECT_FLOAT_EQ(c.body->mass(), 100 * Creature::kMinimumSize);
    // The hearing formula must use the held size, not the value passed in: -1 would otherwise give
    // 50 - 250 = -200.
    EXPECT_FLOAT_EQ(c.source[0]->maxDistance, 50 + 250 * Creature::kMinimumSize);
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Warning, "size"));
  }
}

TEST(CreatureConfiguration, SetMaterialsAndItsIndexChecks) {
  CreatureWorld w;
  TestLP& c = w.Make();
  c.ChangeMaterials(2, 15);
  EXPECT_EQ(c.bodyTexture, Creature::Skin::SkinC);
  EXPECT_EQ(c.eyesTexture, Creature::Eyes::Type15);
  EXPECT_EQ(MainTexture(*c.rend[0], 0), w.skinTextures[2]);
  EXPECT_EQ(MainTexture(*c.rend[0], 1), w.eyeTextures[15]);
  // Per-creature copies: the shared materials keep no texture.
  EXPECT_TRUE(c.rend[0]->hasInstanceMaterials());

  LogCapture log(false);
  c.SetMaterials(3, 4);  // a skin the template does not have
  EXPECT_EQ(MainTexture(*c.rend[0], 0), w.skinTextures[2]) << "body texture kept";
  EXPECT_EQ(MainTexture(*c.rend[0], 1), w.eyeTextures[4]) << "eyes still set";
  EXPECT_TRUE(log.ContainsSubstring(LogLevel::Warning, "skin 3"));
  // One index below the range and one just past it: both are refused, and the textures of the
  // earlier calls, skin 2 and eyes 4, remain.
  c.SetMaterials(-1, 16);
  EXPECT_EQ(MainTexture(*c.rend[0], 0), w.skinTextures[2]);
  EXPECT_EQ(MainTexture(*c.rend[0], 1), w.eyeTextures[4]);
}

TEST(CreatureConfiguration, EachCreatureKeepsItsOwnLook) {
  CreatureWorld w;
  auto shared = std::vector<std::shared_ptr<Material>>{std::make_shared<Material>(), std::make_shared<Material>()};
  TestLP& a = w.Make({.name = "A"});
  TestLP& b = w.Make({.name = "B"});
  // Both renderers start on the same two Material objects. Each SetMaterials call has to write to
  // its own creature's copies; otherwise b's call would replace a's texture as well.
  a.rend[0]->SetSharedMaterials(shared);
  b.rend[0]->SetSharedMaterials(shared);
  a.SetMaterials(1, 1);
  b.SetMaterials(2, 2);
  EXPECT_EQ(MainTexture(*a.rend[0], 0), w.skinTextures[1]);
  EXPECT_EQ(MainTexture(*b.rend[0], 0), w.skinTextures[2]);
  EXPECT_EQ(shared[0]->mainTexture(), nullptr);
}

TEST(CreatureConfiguration, ChangeAIDropsTheGoalOnlyWhenSwitchedOff) {
  CreatureWorld w;
  TestLP& c = w.Make();
  TestLP& prey = w.Make({.name = "Prey"});
  auto hunting = [&] {
    c.useAI = true;
    c.behavior = "Hunt";
    c.objTGT = &prey.gameObject();
    c.objCOL = &prey.gameObject();
    c.posTGT = Vector3(5, 0, 5);
    c.behaviorCount = 4000;
  };
  hunting();
  c.ChangeAI(true);
  EXPECT_TRUE(c.objTGT);
  EXPECT_TRUE(c.objCOL);
  EXPECT_EQ(c.posTGT, Vector3(5, 0, 5));
  EXPECT_FLOAT_EQ(c.behaviorCount, 4000);

  // The call above changed nothing, so the goal from `hunting` is still in place to be dropped
  // here.
  c.ChangeAI(false);
  EXPECT_FALSE(c.useAI);
  EXPECT_FALSE(c.objTGT);
  EXPECT_FALSE(c.objCOL);
  EXPECT_EQ(c.posTGT, Vector3::zero);
  EXPECT_FLOAT_EQ(c.behaviorCount, 0);
  EXPECT_EQ(c.behavior, "Hunt") << "the behaviour name stays";
}

TEST(CreatureConfiguration, SceneWiredOperations) {
  CreatureWorld w;
  TestLP& c = w.Make();
  const ComponentRegistry& reg = w.engine.components();
  struct Wired {
    const char* method;
    CallArgument argument;
  };
  // 150 and -4 lie outside 0 to 100, so a clamp in either setter would show in the checks below.
  const Wired calls[] = {{"SetHealth", 150.0f},
                         {"SetFood", -4.0f},
                         {"SetWater", 30.0f},
                         {"SetStamina", 12.0f},
                         {"SetAnimSpeed", 0.0f},
                         {"SetArmorMultiplier", 2.0f},
                         {"SetDamageMultiplier", 3.0f},
                         {"ChangeCreatureName", std::string("Renamed")},
                         {"ChangeAI", true}};
  for (const Wired& call : calls) {
    // Methods are looked up by name at run time, so a name missing from the registry compiles and
    // only fails here. The assertion must come before the call, which dereferences the pointer.
    const ComponentRegistry::Method* m = reg.FindMethod(c, call.method);
    ASSERT_NE(m, nullptr) << call.method;
    (*m)(c, call.argument);
  }
  // The plain setters assign without clamping.
  EXPECT_FLOAT_EQ(c.health, 150);
  EXPECT_FLOAT_EQ(c.food, -4);
  EXPECT_FLOAT_EQ(c.water, 30);
  EXPECT_FLOAT_EQ(c.stamina, 12);
  EXPECT_FLOAT_EQ(c.animSpeed, 0);
  EXPECT_FLOAT_EQ(c.armorMultiplier, 2);
  EXPECT_FLOAT_EQ(c.damageMultiplier, 3);
  EXPECT_EQ(c.gameObject().name(), "Renamed");
  EXPECT_TRUE(c.useAI);
  EXPECT_TRUE(c.IsOwner());
}

}  // namespace
}  // namespace vel::test
