// Every generated species template: its shape (root, prefix node, skeleton for its leg rig,
// Head -> jaw -> tip, colliders, audio sources, renderer, fields) under "Dinosaurs/", and a few
// seconds of life on the test world without a warning or an error.
#include <gtest/gtest.h>

#include <cmath>

#include "fixtures/creature_rigs.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "species/species_templates.h"
#include "species_fixture.h"

namespace vel::test {

namespace {

// The species whose tables pass `wanted`, so a species joins a test as soon as its table says
// the test applies to it.
std::vector<std::string> ClassNames(bool (*wanted)(const SpeciesTable&)) {
  std::vector<std::string> out;
  for (const SpeciesTable* t : AllSpecies())
    if (wanted(*t)) out.emplace_back(t->className);
  return out;
}
bool Any(const SpeciesTable&) { return true; }
bool OnLand(const SpeciesTable& t) { return t.medium == Medium::Land || t.medium == Medium::Amphibious; }
bool MovesByItsStates(const SpeciesTable& t) { return t.dispatchBuilt; }

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Spawned on the plateau in view of a camera, then three seconds with the stick pushed forward.
SpeciesController& WalkInView(SpeciesWorld& w, const std::string& className) {
  SpeciesController& c = w.Spawn(className);
  MakeWatchCamera(w.engine, kPlateauSpot + Vector3(0, 5, -30), kPlateauSpot);
  w.Steps(30);
  w.stick().inputVector = {0, 1};
  w.Steps(150);
  return c;
}

class SpeciesTemplate : public testing::TestWithParam<std::string> {};

TEST_P(SpeciesTemplate, HasTheShapeTheControllerNeeds) {
  SpeciesWorld w(false);
  // The top of the store is the player templates' (they start from this one): the species
  // source must not shadow them.
  EXPECT_FALSE(w.engine.resources().Exists(GetParam()));
  {
    const std::string path = "Dinosaurs/" + GetParam();
    const GameObject* t = w.engine.resources().Load(path);
    ASSERT_NE(t, nullptr) << path << ": " << w.engine.resources().lastError();
    const auto* c = t->GetComponent<SpeciesController>();
    ASSERT_NE(c, nullptr);
    const SpeciesTable& table = c->table();
    EXPECT_EQ(c->typeName(), GetParam());
    EXPECT_EQ(t->name(), GetParam());
    EXPECT_TRUE(t->CompareTag("Creature"));
    EXPECT_EQ(t->layer(), kCreatureLayer);
    ASSERT_GT(t->transform().childCount(), 0);
    EXPECT_EQ(t->transform().GetChild(0)->gameObject().name(), table.prefix);

    // Skeleton: every bone field set, the head with jaw and snout tip, and the leg rig's bones.
    for (const std::string& b : table.bones) EXPECT_NE(c->bone(b), nullptr) << b;
    ASSERT_TRUE(c->Head);
    ASSERT_GT(c->Head->childCount(), 0);
    EXPECT_GT(c->Head->GetChild(0)->childCount(), 0);
    Transform* leg[12];
    for (size_t i = 0; i < 12; ++i) leg[i] = table.legs[i].empty() ? nullptr : c->bone(table.legs[i]);
    EXPECT_TRUE(Creature::HasRigBones(table.ikType, leg[0], leg[1], leg[2], leg[3], leg[4], leg[5], leg[6], leg[7],
                                      leg[8], leg[9], leg[10], leg[11]));

    // Colliders: the body, a head and a bite collider.
    std::set<std::string> colliders;
    for (const Collider* k : t->GetComponentsInChildren<Collider>(true)) colliders.insert(k->name());
    EXPECT_TRUE(colliders.count("jaw")) << path;
    EXPECT_TRUE(colliders.count("head")) << path;
    EXPECT_TRUE(colliders.count(GetParam())) << "body collider on the root";

    // Parts.
    EXPECT_TRUE(c->body);
    EXPECT_TRUE(c->anm);
    ASSERT_TRUE(c->anm->controller);
    EXPECT_EQ(static_cast<int>(c->source.size()), table.body.audioSources);
    for (const Ref<AudioSource>& s : c->source) EXPECT_TRUE(s);
    ASSERT_EQ(c->rend.size(), 1u);
    EXPECT_EQ(c->rend[0]->materialCount(), 2);
    EXPECT_EQ(c->skin.size(), 3u);
    EXPECT_EQ(c->eyes.size(), 16u);
    for (const std::string& clip : table.clips) EXPECT_TRUE(c->clip(clip)) << clip;
    EXPECT_EQ(c->canFly, table.medium == Medium::Air);
    EXPECT_EQ(c->yaw_Max, table.body.yawMax);
  }
}

TEST_P(SpeciesTemplate, StandsAndStepsWithoutComplaint) {
  LogCapture log(false);
  SpeciesWorld w;
  const SpeciesTable* table = FindSpecies(GetParam());
  ASSERT_NE(table, nullptr);
  const Vector3 at = table->body.aquatic ? kDeepWaterSpot + Vector3(0, 2, 0) : kPlateauSpot;
  SpeciesController& c = w.Spawn(GetParam(), at);
  w.Steps(150);
  EXPECT_TRUE(c.isActive);
  EXPECT_FALSE(c.isDead);
  EXPECT_GT(c.withersSize, 0);
  EXPECT_TRUE(Finite(c.transform().position()));
  EXPECT_TRUE(Finite(c.transform().eulerAngles()));
  EXPECT_EQ(c.OnAnm.name.rfind(std::string(table->prefix) + "|", 0), 0u) << c.OnAnm.name;
  for (const LogLine& l : log.lines()) {
    EXPECT_EQ(l.level, LogLevel::Info) << l.text;
  }
}

// Seen by a camera, the leg rig of its body type poses its legs every frame.
TEST_P(SpeciesTemplate, WalksInViewWithItsLegsRigged) {
  LogCapture log(false);
  SpeciesWorld w;
  const SpeciesTable* table = FindSpecies(GetParam());
  ASSERT_NE(table, nullptr);
  SpeciesController& c = WalkInView(w, GetParam());
  EXPECT_TRUE(c.isVisible);
  EXPECT_TRUE(c.isOnGround);
  for (float v : {c.BR1, c.BR2, c.BR3, c.BL1, c.BL2, c.BL3, c.FR1, c.FL1, c.alt1, c.alt2, c.b1, c.c1})
    EXPECT_TRUE(std::isfinite(v));
  for (const std::string& b : table->bones) {
    const Vector3 p = c.bone(b)->position();
    EXPECT_TRUE(Finite(p)) << b;
    EXPECT_LT(Vector3::Distance(p, c.transform().position()), table->body.length + table->body.width)
        << b << " flew off";
  }
  for (const LogLine& l : log.lines()) {
    EXPECT_EQ(l.level, LogLevel::Info) << l.text;
  }
}

INSTANTIATE_TEST_SUITE_P(All, SpeciesTemplate, testing::ValuesIn(ClassNames(Any)),
                         [](const auto& info) { return info.param; });

// A species of the land held on the plateau where it is put.
class LandSpeciesTemplate : public testing::TestWithParam<std::string> {};

TEST_P(LandSpeciesTemplate, StandsOnTheGround) {
  LogCapture log(false);
  SpeciesWorld w;
  SpeciesController& c = w.Spawn(GetParam(), kPlateauSpot);
  w.Steps(150);
  EXPECT_TRUE(c.isOnGround) << "held on the plateau";
}

INSTANTIATE_TEST_SUITE_P(OnLand, LandSpeciesTemplate, testing::ValuesIn(ClassNames(OnLand)),
                         [](const auto& info) { return info.param; });

// A species whose own states are built walks forward by the stick.
class MovingSpeciesTemplate : public testing::TestWithParam<std::string> {};

TEST_P(MovingSpeciesTemplate, WalksForwardByTheStick) {
  LogCapture log(false);
  SpeciesWorld w;
  const SpeciesTable* table = FindSpecies(GetParam());
  ASSERT_NE(table, nullptr);
  SpeciesController& c = WalkInView(w, GetParam());
  // Metres, not centimetres: the slowest walkers cover about six in these three seconds;
  // stranded swimmers crawl and fliers walk with small pushes, slower still.
  const bool footSlow = table->medium == Medium::Swim || table->medium == Medium::Air;
  EXPECT_GT(c.transform().position().z, kPlateauSpot.z + (footSlow ? 2.0f : 5.0f)) << "walked forward";
  for (const LogLine& l : log.lines()) {
    EXPECT_EQ(l.level, LogLevel::Info) << l.text;
  }
}

INSTANTIATE_TEST_SUITE_P(ByItsStates, MovingSpeciesTemplate, testing::ValuesIn(ClassNames(MovesByItsStates)),
                         [](const auto& info) { return info.param; });

// The skin and eye texture lists are the species' one list in every creature until a creature's
// own list is changed, and that change is seen by no other creature nor by the template.
TEST(SpeciesTemplates, CreaturesShareTheTextureListsUntilOneIsChanged) {
  SpeciesWorld w(false);
  const SpeciesController* t = w.engine.resources().Load("Dinosaurs/RexLP")->GetComponent<SpeciesController>();
  ASSERT_NE(t, nullptr);
  SpeciesController& a = w.Spawn("RexLP");
  SpeciesController& b = w.Spawn("RexLP");
  ASSERT_EQ(t->eyes.size(), 16u);
  const auto eyesTexture = [](const SpeciesController& c) { return c.rend[0]->materials()[1]->mainTexture(); };

  a.SetMaterials(2, 5);
  EXPECT_EQ(eyesTexture(a), t->eyes[5].ptr);
  for (const SpeciesController* c : {&a, &b}) {
    EXPECT_TRUE(c->skin.SharesStorageWith(t->skin));
    EXPECT_TRUE(c->eyes.SharesStorageWith(t->eyes));
  }

  a.eyes.Write()[0] = t->eyes[7];
  a.SetMaterials(0, 0);
  b.SetMaterials(0, 0);
  EXPECT_EQ(eyesTexture(a), t->eyes[7].ptr);
  EXPECT_EQ(eyesTexture(b), t->eyes[0].ptr);
  EXPECT_EQ(a.eyes[0].path, t->eyes[7].path);
  EXPECT_NE(t->eyes[0].path, t->eyes[7].path);
  EXPECT_EQ(b.eyes[0].path, t->eyes[0].path);
  EXPECT_TRUE(b.eyes.SharesStorageWith(t->eyes));
  EXPECT_TRUE(a.skin.SharesStorageWith(t->skin)) << "only the changed list is copied";
}

TEST(SpeciesTemplates, UnknownPathsAreNotSpecies) {
  for (const char* path : {"Rex", "Dinosaurs/Rex", "RexLPX", "Other/RexLP", "RexLP", ""})
    EXPECT_EQ(SpeciesOfTemplatePath(path), nullptr) << path;
  EXPECT_EQ(SpeciesOfTemplatePath("Dinosaurs/QuetLP"), FindSpecies("QuetLP"));
}

}  // namespace

}  // namespace vel::test
