/*
 * Checks the ground from two directions: a generated world whose heights are known by formula, and
 * small height files written to a temporary folder. The world tests compare height sampling, the
 * formula and physics rays, then cover detail cells, the water trigger, obstacles, height edits
 * and resting bodies. The file tests turn scene JSON into objects with BuildObjects and query the
 * resulting Terrain, or check the error when the data is broken. Sampled heights are relative to
 * the terrain's base, 40 m up in the generated world, while ray hits are in world space, so
 * comparisons add or subtract that base.
 */
#include <cmath>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "fixtures/test_world.h"
#include "physics_test_util.h"
#include "platform/core/scene_loader.h"
#include "platform/json/json_value.h"
#include "platform/log/log.h"
#include "platform/physics/terrain.h"
#include "platform/physics/terrain_collider.h"

namespace vel {
namespace {

// The PhysicsTest base is constructed before world, so the engine exists when BuildTestWorld fills
// it. GoogleTest makes a new fixture for each test, so a test may edit heights or switch the
// terrain off without affecting the next one.
class TestWorldTest : public PhysicsTest {
protected:
  TestWorldTest() : world(BuildTestWorld(engine)) {}
  TestWorld world;
};

struct HeightCase {
  const char* where;
  float x, z;
  // In world space: the plateau's 60 is a sampled height of 20 above the terrain's base.
  float worldY;  // known ground height
};

class KnownHeightTest : public TestWorldTest, public ::testing::WithParamInterface<HeightCase> {};

// Gets the same height three ways: from the terrain's sampler, from the generator's formula and
// from the collider's triangles through a ray. Which of the three disagrees tells where an error
// sits.
TEST_P(KnownHeightTest, SampleHeightAndRaysFindTheGeneratedGround) {
  const HeightCase& c = GetParam();
  const Terrain& t = *world.terrain;
  EXPECT_NEAR(t.SampleHeight({c.x, 0, c.z}), c.worldY - TestWorld::kTerrainPosition.y, 1e-3f) << c.where;
  EXPECT_NEAR(TestWorld::GroundHeight(c.x, c.z), c.worldY, 1e-3f) << c.where;
  // Starts above the highest listed ground (76) and is long enough to pass the lowest (50). The
  // mask admits layer 0 alone, which keeps colliders on other layers out of the answer.
  auto hit = physics.Raycast({c.x, 200, c.z}, Vector3::down, 500, LayerMask::Bit(0));
  ASSERT_TRUE(hit) << c.where;
  EXPECT_NEAR(hit->point.y, c.worldY, 1e-3f) << c.where;
  EXPECT_EQ(hit->collider, world.terrainObject->GetComponent<TerrainCollider>());
}

// Ramp heights are worked out from their planes. The slide ramp falls 4/3 m per metre, so 4.5 m
// past its edge at x 448 it is at 76 - 6 = 70. The diagonal ramp rises 0.25 m per metre on both
// axes, giving 60 + 0.25 * 39 = 69.75. Fractional coordinates fall between grid vertices, so
// interpolation is tested too.
INSTANTIATE_TEST_SUITE_P(
    Features, KnownHeightTest,
    ::testing::Values(HeightCase{"plateau", 256.3f, 240.7f, 60}, HeightCase{"shore", 70.5f, 330.2f, 54.5f},
                      HeightCase{"deep basin", 128.9f, 384.1f, 50}, HeightCase{"mesa", 420.4f, 250.6f, 76},
                      HeightCase{"ledge", 101.1f, 231.9f, 65},
                      HeightCase{"slide ramp", 452.5f, 220.3f, 76 - 4.0f / 3.0f * 4.5f},
                      HeightCase{"grip ramp", 452.7f, 270.1f, 76 - 0.7f / 0.71f * 4.7f - 0.07f / 0.71f * 14.1f},
                      HeightCase{"steep ramp", 420.0f, 195.3f, 76 - std::sqrt(3.0f) * 4.7f},
                      HeightCase{"diagonal ramp", 221.3f, 57.7f, 60 + 0.25f * (21.3f + 17.7f)},
                      HeightCase{"grid corner", 0, 0, 60}, HeightCase{"far corner", 511.5f, 510.5f, 60}));

struct NormalCase {
  const char* where;
  float x, z;
  // Need not have unit length, as the test normalizes it. A slope can therefore be written as
  // (-dy/dx, 1, -dy/dz), like the diagonal ramp below.
  Vector3 normal;
};

class KnownNormalTest : public TestWorldTest, public ::testing::WithParamInterface<NormalCase> {};

TEST_P(KnownNormalTest, NormalsOfTheRampsAreTheirPlanes) {
  const NormalCase& c = GetParam();
  const Vector3 expected = c.normal.normalized();
  const Vector3 size = TestWorld::kTerrainSize;
  // The normal is looked up by fractions of the terrain's size, not by metres: x 453 on the 512 m
  // side is about 0.885.
  const Vector3 n = world.terrain->GetInterpolatedNormal(c.x / size.x, c.z / size.z);
  EXPECT_NEAR((n - expected).magnitude(), 0, 1e-3f) << c.where << " " << n;
  auto hit = physics.Raycast({c.x, 200, c.z}, Vector3::down, 500, LayerMask::Bit(0));
  ASSERT_TRUE(hit);
  EXPECT_NEAR((hit->normal - expected).magnitude(), 0, 1e-3f) << c.where << " " << hit->normal;
}

// These agree with the slopes in the height table: (0.8, 0.6, 0) means a fall of 0.8 / 0.6 = 4/3 m
// per metre of x.
INSTANTIATE_TEST_SUITE_P(Ramps, KnownNormalTest,
                         ::testing::Values(NormalCase{"plateau", 250, 250, {0, 1, 0}},
                                           NormalCase{"slide ramp", 453, 221, {0.8f, 0.6f, 0}},
                                           NormalCase{"grip ramp", 453, 271, {0.7f, 0.71f, 0.07f}},
                                           NormalCase{"steep ramp", 421, 195, {0, 0.5f, -0.8660254f}},
                                           NormalCase{"diagonal ramp", 221, 57, {-0.25f, 1, -0.25f}}));

TEST_F(TestWorldTest, SamplingMatchesTheColliderOnUnevenGround) {
  // The seeded hills are not planar: sampling must cut each cell the way the collider does.
  Random r(7);
  int checked = 0;
  for (int i = 0; i < 200; ++i) {
    // kHills holds the area as min x, max x, min z, max z.
    const float x = r.Range(TestWorld::kHills[0], TestWorld::kHills[1]);
    const float z = r.Range(TestWorld::kHills[2], TestWorld::kHills[3]);
    auto hit = physics.Raycast({x, 200, z}, Vector3::down, 500, LayerMask::Bit(0));
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, 40 + world.terrain->SampleHeight({x, 0, z}), 2e-3f) << x << ", " << z;
    ++checked;
  }
  EXPECT_EQ(checked, 200);
  // Grid points carry the seed's heights.
  const float gx = 340, gz = 440;
  // Vertices are 512 / 256 = 2 m apart, so this point is exactly vertex (170, 220) and no
  // interpolation enters the comparison with the formula.
  EXPECT_NEAR(40 + world.terrain->SampleHeight({gx, 0, gz}), TestWorld::GroundHeight(gx, gz, 1), 1e-3f);
  // Without this, a generator that ignores its seed would pass the check above.
  EXPECT_NE(TestWorld::GroundHeight(gx, gz, 1), TestWorld::GroundHeight(gx, gz, 2));
}

TEST_F(TestWorldTest, TerrainDataDescribesTheGrid) {
  const Terrain& t = *world.terrain;
  EXPECT_EQ(t.position(), TestWorld::kTerrainPosition);
  EXPECT_EQ(t.size(), TestWorld::kTerrainSize);
  EXPECT_EQ(t.heightmapResolution(), 257);
  EXPECT_EQ(t.detailResolution(), 257);
  EXPECT_EQ(t.detailLayerCount(), 1);
  EXPECT_EQ(physics.activeTerrain(), world.terrain);
  // Index 128 is the middle vertex, at world (256, 256). The height comes back in metres above the
  // base, not as a fraction.
  EXPECT_NEAR(t.terrainData()->GetHeight(128, 128), 20, 1e-3f);
  // Outside the area the edge height holds.
  EXPECT_NEAR(t.SampleHeight({-50, 0, 256}), 20, 1e-3f);
  world.terrainObject->SetActive(false);
  EXPECT_EQ(physics.activeTerrain(), nullptr);
}

struct DensityCase {
  // x and y are cell indices in the detail grid, not metres.
  int layer, x, y, density;
};

class DetailDensityTest : public TestWorldTest, public ::testing::WithParamInterface<DensityCase> {};

TEST_P(DetailDensityTest, CellsInsideHoldTheirGrassAndOutsideHoldNone) {
  const DensityCase& c = GetParam();
  EXPECT_EQ(world.terrain->DetailDensity(c.layer, c.x, c.y), c.density) << c.layer << " " << c.x << " " << c.y;
}

// The last valid index is 256, so 257 is the first one past the edge. (0, 0) and (2, 1) lie inside
// the grid but hold no grass, and layers 1 and -1 do not exist because the terrain has a single
// layer.
INSTANTIATE_TEST_SUITE_P(Cells, DetailDensityTest,
                         ::testing::Values(DensityCase{0, 1, 1, 3}, DensityCase{0, 128, 128, 5},
                                           DensityCase{0, 61, 62, 2}, DensityCase{0, 0, 0, 0}, DensityCase{0, 2, 1, 0},
                                           DensityCase{0, -1, 1, 0}, DensityCase{0, 1, -1, 0},
                                           DensityCase{0, 257, 5, 0}, DensityCase{0, 5, 257, 0},
                                           DensityCase{0, -100000, 100000, 0}, DensityCase{1, 1, 1, 0},
                                           DensityCase{-1, 1, 1, 0}));

TEST_F(TestWorldTest, DetailBlocksReadZeroBeyondTheGrid) {
  // The block starts one cell before the grid, so its first row and first column lie outside. Of
  // the four cells left, (1, 1) holds 3 and comes last, at index 8.
  const auto block = world.terrain->terrainData()->GetDetailLayer(-1, -1, 3, 3, 0);
  EXPECT_EQ(block, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 3}));
}

// The same downward ray runs twice. The trigger mode alone decides whether it stops at the water
// surface or goes on to the basin floor.
TEST_F(TestWorldTest, WaterTriggerSitsAtTheWaterHeightOverTheBasin) {
  const Vector3 above{128, 70, 384};
  auto water = physics.Raycast(above, Vector3::down, 100, LayerMask::AllLayers, QueryTriggerInteraction::Collide);
  ASSERT_TRUE(water);
  EXPECT_EQ(water->name(), "Water");
  EXPECT_EQ(water->layer(), TestWorld::kWaterLayer);
  EXPECT_NEAR(water->point.y, TestWorld::kWaterHeight, 1e-3f);
  auto ground = physics.Raycast(above, Vector3::down, 100, LayerMask::AllLayers, QueryTriggerInteraction::Ignore);
  ASSERT_TRUE(ground);
  EXPECT_NEAR(ground->point.y, TestWorld::kDeep, 1e-3f);
  // A line test at withers height over the water stays clear of it.
  EXPECT_FALSE(physics.Linecast({70, 56, 384}, {190, 56, 384}));
}

TEST_F(TestWorldTest, WallAndTreesBlockLineTests) {
  auto wall = physics.Linecast({256, 62, 290}, {256, 62, 310});
  ASSERT_TRUE(wall);
  EXPECT_EQ(wall->name(), "Wall");
  EXPECT_NEAR(wall->point.z, 299.5f, 1e-3f);
  const Vector3 eye = TestWorld::kTreeReference + Vector3(0, 2, 0);
  auto tree = physics.Raycast(eye, Vector3::forward, 50, LayerMask::Bit(TestWorld::kTreeLayer));
  ASSERT_TRUE(tree);
  EXPECT_EQ(tree->name(), "Tree0");
  EXPECT_NEAR(tree->distance, 19.5f, 1e-3f);
  EXPECT_EQ(physics.OverlapSphere(eye, 30, LayerMask::Bit(TestWorld::kTreeLayer)).size(), 2u)
      << "the far tree is 60 m off";
  auto box = physics.Raycast({300, 70, 256}, Vector3::down, 100, LayerMask::Bit(0));
  ASSERT_TRUE(box);
  EXPECT_EQ(box->name(), "LowBox");
  EXPECT_NEAR(box->point.y, 60.5f, 1e-3f);
}

TEST_F(TestWorldTest, RaysFromUnderTheGroundDoNotSeeIt) {
  // The plateau is at 60, so both rays start 1 m below it.
  EXPECT_FALSE(physics.Raycast({250, 59, 250}, Vector3::up, 100, LayerMask::Bit(0))) << "back face";
  EXPECT_FALSE(physics.Raycast({250, 59, 250}, Vector3::down, 100, LayerMask::Bit(0))) << "starts inside";
  // With radius 0.5 the sphere reaches down to 59.8, which is 0.2 m into the plateau. A sweep does
  // not report a collider it overlaps at its start.
  auto sweep = physics.SphereCast({250, 60.3f, 250}, 0.5f, Vector3::down, 10, LayerMask::Bit(0));
  EXPECT_FALSE(sweep) << "the sphere already touches the ground where it starts";
}

TEST_F(TestWorldTest, EditedHeightsReachTheCollider) {
  TerrainData& data = *world.terrain->terrainData();
  // Heights are set as a fraction of the terrain's 60 m range: 0.5 is 30 m above the base. The
  // indices count vertices 2 m apart.
  data.SetHeight(125, 125, 0.5f);  // world (250, 70, 250)
  EXPECT_NEAR(world.terrain->SampleHeight({250, 0, 250}), 30, 1e-3f);
  // The sampler must show the edit at once, while the collider is given one physics step to take
  // it over.
  Steps(1);
  auto hit = physics.Raycast({250, 200, 250}, Vector3::down, 500, LayerMask::Bit(0));
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, 70, 1e-3f);
}

TEST_F(TestWorldTest, CapsulesRestOnTheGround) {
  Rigidbody& a = DropCapsule(engine, {250, 62, 250});
  // Frozen rotation keeps the capsule upright, so its centre rests half its height of 2 above the
  // ground: 61 on the plateau, and 51 for the one in the basin.
  a.constraints = RigidbodyConstraints::FreezeRotation;
  Rigidbody& b = DropCapsule(engine, {128, 52, 384}, 0.5f, 2, 1, TestWorld::kCreatureLayer, "Wader");
  b.constraints = RigidbodyConstraints::FreezeRotation;
  Steps(100);
  EXPECT_NEAR(a.transform().position().y, 61, 0.05f);
  EXPECT_NEAR(b.transform().position().y, 51, 0.05f) << "through the water trigger onto the basin floor";
}

// ---------------------------------------------------------------- scene data

class TerrainDataFileTest : public ::testing::Test {
protected:
  // Writes the input files anew for each test. The process id in the folder name keeps test
  // processes that run at the same time apart.
  TerrainDataFileTest() {
    root = std::filesystem::temp_directory_path() / ("veldarra_terrain_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Terrains");
    // Nine heights with full height in the middle and half height in the far corner, plus a 2 by 2
    // block of detail cells.
    std::ofstream(root / "Terrains/small.json")
        << R"({"resolution": 3, "heights": [0,0,0, 0,1,0, 0,0,0.5], "detailResolution": 2, "details": [[1,0,0,4]]})";
    std::ofstream raw(root / "Terrains/small.raw", std::ios::binary);
    for (int i = 0; i < 9; ++i) {
      // Index 4 is the middle of the nine samples, and 65535, the largest 16-bit value, means full
      // height.
      const unsigned v = i == 4 ? 65535u : 0u;
      raw.put(static_cast<char>(v & 0xff)).put(static_cast<char>(v >> 8));
    }
  }
  ~TerrainDataFileTest() override { std::filesystem::remove_all(root); }

  // Scene data names files relative to assetRoot, so an engine needs these settings to find them.
  EngineSettings Settings() const {
    EngineSettings s;
    s.assetRoot = root;
    return s;
  }

  // Builds objects from scene data and wakes them in the active scene.
  std::vector<GameObject*> Load(Engine& e, const nlohmann::json& scene) {
    SceneBuild b = BuildObjects(e, scene, "test.json");
    EXPECT_TRUE(b.ok()) << b.error;
    e.AdoptIntoScene(b.roots, e.activeScene());
    return b.roots;
  }
  // The type and size are written after the caller's fields and replace them, so a test that needs
  // another size patches the returned JSON. On 4 by 10 by 4 m, a grid of 3 by 3 heights has
  // vertices 2 m apart and full height is 10 m.
  static nlohmann::json Ground(const nlohmann::json& terrainFields) {
    nlohmann::json terrain = terrainFields;
    terrain["type"] = "Terrain";
    terrain["size"] = {4, 10, 4};
    return {{"objects", {{{"name", "Ground"}, {"components", {terrain, {{"type", "TerrainCollider"}}}}}}}};
  }

  std::filesystem::path root;
};

TEST_F(TerrainDataFileTest, HeightsComeFromAJsonGrid) {
  Engine e(Settings());
  PhysicsWorld& physics = RegisterPhysics(e);
  auto roots = Load(e, Ground({{"heights", "Terrains/small.json"}, {"heightmapResolution", 3}}));
  ASSERT_EQ(roots.size(), 1u);
  const Terrain* t = roots[0]->GetComponent<Terrain>();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->heightmapResolution(), 3);
  EXPECT_NEAR(t->SampleHeight({2, 0, 2}), 10, 1e-4f);
  // Halfway between the middle vertex (10) and the edge vertex (0). The next point is the far
  // corner, 0.5 * 10 = 5.
  EXPECT_NEAR(t->SampleHeight({3, 0, 2}), 5, 1e-4f);
  EXPECT_NEAR(t->SampleHeight({4, 0, 4}), 5, 1e-4f);
  // Cell (1, 1) is entry 1 * 2 + 1 = 3 of the details, which holds 4. An x of 2 is already past
  // the edge.
  EXPECT_EQ(t->DetailDensity(0, 1, 1), 4);
  EXPECT_EQ(t->DetailDensity(0, 2, 1), 0);
  auto hit = physics.Raycast({2, 50, 2}, Vector3::down);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, 10, 1e-3f);
}

TEST_F(TerrainDataFileTest, HeightsComeFromARaw16Grid) {
  Engine e(Settings());
  RegisterPhysics(e);
  // No resolution is given here: the file's 18 bytes are 9 samples of 2 bytes, which makes the
  // side 3.
  auto roots = Load(e, Ground({{"heights", "Terrains/small.raw"}}));
  const Terrain* t = roots[0]->GetComponent<Terrain>();
  EXPECT_EQ(t->heightmapResolution(), 3);
  EXPECT_NEAR(t->SampleHeight({2, 0, 2}), 10, 1e-4f);
  // Each cell is two triangles split from (x+1, z) to (x, z+1): under the diagonal the far
  // corner does not count, above it it does.
  EXPECT_NEAR(t->SampleHeight({0.5f, 0, 0.5f}), 0, 1e-4f);
  // At 0.75 of the cell on both axes the upper triangle gives 0.75 + 0.75 - 1 = 0.5 of full
  // height. Bilinear blending would give 0.5625, so this tells the two methods apart.
  EXPECT_NEAR(t->SampleHeight({1.5f, 0, 1.5f}), 5, 1e-4f);
}

TEST_F(TerrainDataFileTest, HeightsComeFromASeededGenerator) {
  Engine e(Settings());
  PhysicsWorld& physics = RegisterPhysics(e);
  // Must come before the load, because an unregistered generator name makes the build fail.
  RegisterTestWorldGenerator(physics);
  nlohmann::json scene = Ground({{"generator", "test-world"}, {"seed", 1}, {"heightmapResolution", 257}});
  scene["objects"][0]["position"] = {0, 40, 0};
  scene["objects"][0]["components"][0]["size"] = {512, 60, 512};
  auto roots = Load(e, scene);
  const Terrain* t = roots[0]->GetComponent<Terrain>();
  EXPECT_EQ(t->heightmapResolution(), 257);
  EXPECT_NEAR(t->SampleHeight({420, 0, 250}), 36, 1e-3f);
  EXPECT_NEAR(t->SampleHeight({340, 0, 440}) + 40, TestWorld::GroundHeight(340, 440, 1), 1e-3f);
}

// Ground data is read while the scene loads: a missing, truncated or unreasonable heights file
// fails the load, naming the file, instead of leaving a flat ground.
TEST_F(TerrainDataFileTest, BrokenDataFailsTheLoadAndSaysWhy) {
  // Two heights where resolution 3 needs nine. The 2 is out of range as well, but the count is
  // what gets reported.
  std::ofstream(root / "Terrains/bad.json") << R"({"resolution": 3, "heights": [0, 2]})";
  std::ofstream(root / "Terrains/cut.json") << R"({"resolution": 3, "heights": [0,0,0, 0,1)";
  std::ofstream(root / "Terrains/cut.raw") << "abc";
  // 1e400 is valid JSON syntax but too large for a double, so the parser itself refuses it.
  std::ofstream(root / "Terrains/overflow.json") << R"({"resolution": 3, "heights": [0,0,0, 0,1e400,0, 0,0,0]})";
  struct Case {
    nlohmann::json fields;
    std::vector<const char*> mentions;
  };
  // 100000 is an integer and fails the range check, while 1e9 is held as a floating-point number
  // and fails the type check.
  const Case cases[] = {
      {{{"heights", "Terrains/missing.raw"}}, {"Terrains/missing.raw", "cannot be read"}},
      {{{"heights", "Terrains/missing.json"}}, {"Terrains/missing.json", "cannot be read"}},
      {{{"heights", "Terrains/bad.json"}}, {"Terrains/bad.json", "'heights' must hold 9 numbers"}},
      {{{"heights", "Terrains/cut.json"}}, {"Terrains/cut.json", "parse error"}},
      {{{"heights", "Terrains/cut.raw"}}, {"Terrains/cut.raw", "3 bytes are not a square grid"}},
      {{{"heights", "Terrains/overflow.json"}}, {"Terrains/overflow.json", "out_of_range"}},
      {{{"heights", "../outside.json"}}, {"'../outside.json' is not a store path"}},
      {{{"generator", "nowhere"}}, {"no terrain generator named \"nowhere\""}},
      {{{"heightmapResolution", 100000}}, {"heightmapResolution 100000 is outside 2..4097"}},
      {{{"heightmapResolution", 1e9}}, {"'heightmapResolution'", "expected an integer"}},
      {{{"detailResolution", 100000}}, {"detailResolution 100000 is outside 0..4096"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields.dump());
    Engine e(Settings());
    RegisterPhysics(e);
    // Calls BuildObjects directly because Load expects the build to succeed.
    SceneBuild b = BuildObjects(e, Ground(c.fields), "test.json");
    EXPECT_FALSE(b.ok());
    // A failed build hands back no roots, so a half-built scene cannot be adopted by mistake.
    EXPECT_TRUE(b.roots.empty());
    for (const char* m : c.mentions) EXPECT_NE(b.error.find(m), std::string::npos) << b.error << " lacks " << m;
    EXPECT_NE(b.error.find("test.json: object 'Ground': component 'Terrain'"), std::string::npos) << b.error;
  }
}

// Built again while the game runs, broken data leaves a flat ground and one error line.
TEST_F(TerrainDataFileTest, ARebuildFromBrokenDataLeavesAFlatGround) {
  Engine e(Settings());
  RegisterPhysics(e);
  auto roots = Load(e, Ground({{"heights", "Terrains/small.json"}, {"heightmapResolution", 3}}));
  Terrain* t = roots[0]->GetComponent<Terrain>();
  t->heightsFile = "Terrains/missing.raw";
  LogCapture log(false);
  EXPECT_FALSE(t->Rebuild());
  EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, "Terrains/missing.raw: cannot be read"));
  // This spot was 10 m high before, so 0 shows that the old heights are dropped rather than kept.
  EXPECT_EQ(t->SampleHeight({2, 0, 2}), 0);
}

// On bad input the result tests false and the reason is in error. The single height matches a 1 by
// 1 grid and the four match 2 by 2, so the count is not at fault in either case. Seven bytes
// cannot be split into whole 16-bit samples.
TEST(TerrainDataTest, FromJsonChecksItsInput) {
  std::string error;
  EXPECT_FALSE(TerrainData::FromJson(nlohmann::json::parse(R"({"resolution": 1, "heights": [0]})"), {1, 1, 1}, &error));
  EXPECT_EQ(error, "'resolution' 1 is outside 2..4097");
  EXPECT_FALSE(TerrainData::FromJson(nlohmann::json::parse(R"({"resolution": 2, "heights": [0, 0, 0, 1.5]})"),
                                     {1, 1, 1}, &error));
  EXPECT_EQ(error, "height 1.5 is outside 0..1");
  EXPECT_FALSE(TerrainData::FromRaw16(std::string(7, '\0'), {1, 1, 1}, &error));
  EXPECT_EQ(error, "7 bytes are not a square grid of 16-bit heights");
}

}  // namespace
}  // namespace vel
