// Defaults, the fields scene data can name, and a template that overrides some of them.
#include <gtest/gtest.h>

#include <map>
#include <variant>

#include "creature_fixture.h"
#include "platform/core/resources.h"
#include "platform/json/json_value.h"
#include "platform/physics/physics_world.h"

namespace vel::test {
namespace {

using Value = std::variant<bool, int, float, std::string>;

// The plain values of a component's fields by the names scene data uses for them (top level).
class Snapshot final : public FieldVisitor {
public:
  // The transparent comparator lets `find` take the table's `const char*` without building a
  // string first.
  std::map<std::string, Value, std::less<>> values;
  // The four scalar callbacks funnel into `Take`, which stores the value under the variant
  // alternative of the same type. The type a field reports is therefore part of what the tables
  // check.
  void Bool(std::string_view n, bool& v) override { Take(n, v); }
  void Int(std::string_view n, int& v) override { Take(n, v); }
  void Float(std::string_view n, float& v) override { Take(n, v); }
  void String(std::string_view n, std::string& v) override { Take(n, v); }
  // Float arrays, references and assets leave no entry, so a table row naming such a field fails
  // with "no such field". The tests read those members directly instead.
  void Floats(std::string_view, float*, int, bool) override {}
  void Reference(std::string_view, RefBase&, const RefTarget&) override {}
  void AssetField(std::string_view, AssetRefBase&) override {}
  bool BeginRecord(std::string_view) override { return false; }
  void EndRecord() override {}
  // Raises the depth so that `Take` drops the values visited before the matching `EndList`.
  // Otherwise the `priority` of a path entry, say, could pass for a field of the component itself.
  size_t BeginList(std::string_view, size_t size) override {
    ++depth_;
    return size;
  }
  void EndList() override { --depth_; }

private:
  template <class T>
  void Take(std::string_view n, const T& v) {
    if (depth_ == 0) values.emplace(std::string(n), v);
  }
  // A counter rather than a flag, so that closing an inner list does not resume collection while
  // an outer one is still open.
  int depth_ = 0;
};

// One expected field. The literal's type picks the variant alternative, and variants with
// different alternatives are unequal: `4` matches an int field holding 4 but not a float field
// holding 4.
struct Expect {
  const char* field;
  Value value;
};

// Visits the component once, then looks up the rows in the snapshot. A failed `ASSERT_` returns
// from this function alone: the remaining rows are skipped, but the calling test goes on with its
// own checks.
void CheckFields(Component& c, const std::vector<Expect>& table) {
  Snapshot snap;
  c.Visit(snap);
  for (const Expect& e : table) {
    SCOPED_TRACE(e.field);
    auto it = snap.values.find(e.field);
    ASSERT_NE(it, snap.values.end()) << "no such field";
    if (std::holds_alternative<float>(e.value)) {
      // Has to come first, because `std::get<float>` throws when the field holds another type.
      ASSERT_TRUE(std::holds_alternative<float>(it->second));
      EXPECT_FLOAT_EQ(std::get<float>(it->second), std::get<float>(e.value));
    } else {
      EXPECT_EQ(it->second, e.value);
    }
  }
}

// Settings whose defaults the other operations depend on.
const std::vector<Expect> kDefaults = {
    {"isLocalPlayer", false},
    {"useIK", true},
    {"realtimeGame", false},
    {"timeAfterDead", 10000},
    {"useRaycast", true},
    {"waterLayer", 4},
    {"treeLayer", 0},
    {"MaxSlope", 0.75f},
    {"waterAlt", 55.0f},
    {"useAI", false},
    {"nextPath", 0},
    {"bodyTexture", 0},
    {"eyesTexture", 0},
    {"health", 100.0f},
    {"water", 100.0f},
    {"food", 100.0f},
    {"stamina", 100.0f},
    {"damageMultiplier", 1.0f},
    {"armorMultiplier", 1.0f},
    {"animSpeed", 1.0f},
    {"canSwim", false},
    {"herbivorous", false},
    {"baseMass", 1.0f},
    {"ang_T", 0.025f},
    {"runStaminaDrain", 1.0f},
    {"flyStaminaDrain", 1.5f},
    {"minStaminaToRun", 10.0f},
    {"staminaRegenRate", 0.5f},
    {"dashStaminaCost", 15.0f},
    {"dashForceMultiplier", 5.0f},
    {"dashCooldown", 2.0f},
    {"isDashing", false},
    {"dashTimer", 0.0f},
    {"dashCooldownTimer", 0.0f},
    {"behaviorCount", 0.0f},
    {"loop", 0},
    {"behavior", std::string()},
    {"specie", std::string()},
    {"useCameraPitchControl", false},
    {"cameraPitchSensitivity", 1.0f},
    {"cameraPitchDeadZone", 5.0f},
    {"customUnderwaterDensity", -1.0f},
    {"customVisibilityMultiplier", 1.0f},
    {"c4", 0.0f},
};

// Takes no step, so the component is seen before its start-up. That matters for `treeLayer`, which
// start-up would turn from layer 0 into mask 1, and for `loop`, which it draws at random.
TEST(CreatureData, NewComponentHasTheDefaults) {
  CreatureWorld w;
  GameObject& go = w.engine.CreateGameObject("Bare");
  Creature& c = go.AddComponent<Creature>();
  CheckFields(c, kDefaults);
  // Values the field finder does not reach (vectors, rotations).
  EXPECT_EQ(c.FR_Norm, Vector3::up);
  EXPECT_EQ(c.BL_Norm, Vector3::up);
  EXPECT_EQ(c.FR_HIT, Vector3::zero);
  EXPECT_EQ(c.posTGT, Vector3::zero);
  EXPECT_EQ(c.angTGT, Quaternion::identity);
  EXPECT_EQ(c.normAng, Quaternion::identity);
  EXPECT_TRUE(c.pathEditor.empty());
  EXPECT_TRUE(c.targetEditor.empty());
}

// A creature template in scene-data form: the settings it names override the defaults, the
// others keep them, and the start-up derives size, mass, species, head and tree mask from it.
constexpr const char* kTemplate = R"({
  "object": {
    "name": "Tric", "tag": "Creature", "scale": [0.7, 0.7, 0.7],
    "components": [
      { "type": "TestLP", "timeAfterDead": 50, "treeLayer": 8, "canSwim": true, "herbivorous": true,
        "baseMass": 200, "runStaminaDrain": 2.5, "bodyTexture": 2, "eyesTexture": 7, "waterAlt": 12,
        "pathEditor": [ { "waypoint": "Tric/Tric", "pathType": 1, "targetAction": 2, "priority": 40 } ],
        "targetEditor": [ { "_Target": ".", "_TargetType": 1, "MaxRange": 30 } ],
        "body": ".", "anm": ".",
        "source": [ { "ref": ".", "index": 0 }, { "ref": ".", "index": 1 } ],
        "rend": [ "Tric/Tric" ] },
      { "type": "Rigidbody", "useGravity": false, "isKinematic": true },
      { "type": "Animator", "controller": "TestRex" },
      { "type": "AudioSource" },
      { "type": "AudioSource" }
    ],
    "children": [
      { "name": "Tric",
        "components": [ { "type": "SkinnedMeshRenderer" } ],
        "children": [ { "name": "Spine0", "position": [0, 3, 0],
                        "children": [ { "name": "Neck" }, { "name": "Jaw_Head" } ] } ] }
    ]
  }
})";

// Follows one template from JSON to a running creature: overrides are checked on the fresh
// instance, derived values after the first step, and a copy of the started creature last.
TEST(CreatureData, TemplateOverridesAndStartUp) {
  CreatureWorld w;
  // The template names its component type and animator controller as strings, so both are
  // registered under those names before the load.
  w.engine.components().Register<TestLP>("TestLP");
  w.engine.resources().AddAsset<AnimatorController>("TestRex", MakeTestController());
  w.engine.resources().AddTemplateSource([](std::string_view path) -> std::optional<nlohmann::json> {
    if (path != "Dinosaurs/Tric") return std::nullopt;
    return nlohmann::json::parse(kTemplate);
  });
  const GameObject* tmpl = w.engine.resources().Load("Dinosaurs/Tric");
  ASSERT_NE(tmpl, nullptr) << w.engine.resources().lastError();
  GameObject& go = w.engine.Instantiate(*tmpl);
  TestLP* c = go.GetComponent<TestLP>();
  ASSERT_NE(c, nullptr);

  // Whole JSON numbers land in float fields as floats, so `200` is expected as `200.0f`.
  // `treeLayer` is left out here because its value is checked as a mask after the step.
  CheckFields(*c, {{"timeAfterDead", 50},
                   {"canSwim", true},
                   {"herbivorous", true},
                   {"baseMass", 200.0f},
                   {"runStaminaDrain", 2.5f},
                   {"bodyTexture", 2},
                   {"eyesTexture", 7},
                   {"waterAlt", 12.0f},
                   // Untouched by the template.
                   {"waterLayer", 4},
                   {"MaxSlope", 0.75f},
                   {"staminaRegenRate", 0.5f},
                   {"health", 100.0f}});
  ASSERT_EQ(c->pathEditor.size(), 1u);
  // The path "Tric/Tric" has to resolve to the child of this instance, not to the template's own
  // node.
  EXPECT_EQ(c->pathEditor[0].waypoint.get(), &go.transform().GetChild(0)->gameObject());
  EXPECT_EQ(c->pathEditor[0].pathType, Creature::PathType::Run);
  EXPECT_EQ(c->pathEditor[0].targetAction, Creature::TargetAction::Eat);
  EXPECT_EQ(c->pathEditor[0].priority, 40);
  ASSERT_EQ(c->targetEditor.size(), 1u);
  EXPECT_EQ(c->targetEditor[0]._Target.get(), &go);
  EXPECT_EQ(c->targetEditor[0]._TargetType, Creature::TargetType::Friend);
  EXPECT_EQ(c->targetEditor[0].MaxRange, 30);
  ASSERT_EQ(c->source.size(), 2u);
  // Both entries name the same object, so `index` alone tells its two audio sources apart.
  EXPECT_NE(c->source[0].get(), c->source[1].get());

  w.Step();  // starts
  EXPECT_FLOAT_EQ(c->size, 0.7f);
  // The base mass times the size: 200 * 0.7 = 140.
  EXPECT_FLOAT_EQ(c->body->mass(), 140.0f);
  // The first bone sits 3 units up in local space; the root's scale of 0.7 brings that to 2.1.
  EXPECT_NEAR(c->withersSize, 3 * 0.7f, 1e-5f);
  EXPECT_EQ(c->specie, "Tric");
  ASSERT_TRUE(c->Head);
  EXPECT_EQ(c->Head->gameObject().name(), "Jaw_Head");
  EXPECT_EQ(c->treeLayer, 256);
  // With size 0.7 the two sources reach 225 and 120 units.
  EXPECT_FLOAT_EQ(c->source[0]->maxDistance, 50 + 250 * 0.7f);
  EXPECT_FLOAT_EQ(c->source[1]->maxDistance, 50 + 100 * 0.7f);
  EXPECT_TRUE(w.registry().Contains(*c));

  // A copy of the started creature is made from the template's layer number, not the mask.
  GameObject& copy = w.engine.Instantiate(go);
  w.Step();
  // Shifting the mask again would not give 256: a shift count of 256 wraps to 0 modulo 32, which
  // would leave mask 1.
  EXPECT_EQ(copy.GetComponent<TestLP>()->treeLayer, 256);
  EXPECT_EQ(w.registry().count(), 2u);
}

}  // namespace
}  // namespace vel::test
