// A body that starts (or is put) with its centre below the terrain surface comes back out on the
// side the surface faces, whatever its shape, the slope under it or how deep it sits.
#include <algorithm>
#include <ostream>
#include <string>

#include "fixtures/test_world.h"
#include "physics_test_util.h"
#include "platform/physics/terrain.h"

namespace vel {
namespace {

enum class Shape { Sphere, Box, Capsule };

struct SunkCase {
  const char* name;
  Shape shape;
  float x, z;
  float sink;  // how far the centre starts below the surface, along the surface normal
  bool gravity;
};

void PrintTo(const SunkCase& c, std::ostream* os) { *os << c.name; }

class TerrainPushOutTest : public PhysicsTest, public ::testing::WithParamInterface<SunkCase> {
protected:
  TerrainPushOutTest() : world(BuildTestWorld(engine)) {}

  // A body of half height 0.5 along the surface normal (each shape stands on its flat or round end).
  Rigidbody& Body(const SunkCase& c, const Vector3& at, const Quaternion& facing) {
    GameObject& go = engine.CreateGameObject(c.name);
    go.transform().SetPosition(at);
    go.transform().SetRotation(facing);
    switch (c.shape) {
      case Shape::Sphere: go.AddComponent<SphereCollider>().radius = 0.5f; break;
      case Shape::Box: go.AddComponent<BoxCollider>().size = {1.6f, 1, 1.2f}; break;
      case Shape::Capsule: {
        auto& cap = go.AddComponent<CapsuleCollider>();
        cap.radius = 0.3f;
        cap.height = 1;
        break;
      }
    }
    Rigidbody& b = go.AddComponent<Rigidbody>();
    b.SetMass(50);
    b.useGravity = c.gravity;
    b.constraints = RigidbodyConstraints::FreezeRotation;
    return b;
  }

  TestWorld world;
};

TEST_P(TerrainPushOutTest, ComesOutAlongTheSurfaceNormalNeverFurtherIn) {
  const SunkCase& c = GetParam();
  const Vector3 size = TestWorld::kTerrainSize;
  const float u = c.x / size.x, v = c.z / size.z;
  const Vector3 normal = world.terrain->GetInterpolatedNormal(u, v);
  const Vector3 onSurface{c.x, world.terrain->SampleHeight({c.x, 0, c.z}) + TestWorld::kTerrainPosition.y, c.z};
  Rigidbody& b = Body(c, onSurface - normal * c.sink, Quaternion::FromToRotation(Vector3::up, normal));
  auto height = [&] { return Vector3::Dot(b.position() - onSurface, normal); };  // above the surface plane
  float lowest = height();
  for (int i = 0; i < 50; ++i) {
    Steps(1);
    lowest = std::min(lowest, height());
  }
  EXPECT_GE(lowest, -c.sink - 0.02f) << c.name << ": pushed further into the ground";
  EXPECT_GT(height(), 0.5f - 0.08f) << c.name << ": still in the ground";
  EXPECT_LT(height(), 0.5f + 0.5f) << c.name << ": thrown off";
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, TerrainPushOutTest,
    ::testing::Values(SunkCase{"SphereJustUnder", Shape::Sphere, 256.3f, 160.7f, 0.05f, true},
                      SunkCase{"SphereHalfSunk", Shape::Sphere, 256.3f, 160.7f, 0.25f, true},
                      SunkCase{"SphereAlmostBuried", Shape::Sphere, 256.3f, 160.7f, 0.45f, true},
                      SunkCase{"SphereWithoutGravity", Shape::Sphere, 256.3f, 160.7f, 0.25f, false},
                      SunkCase{"BoxJustUnder", Shape::Box, 250.9f, 170.2f, 0.05f, true},
                      SunkCase{"BoxHalfSunk", Shape::Box, 250.9f, 170.2f, 0.3f, true},
                      SunkCase{"CapsuleHalfSunk", Shape::Capsule, 260.5f, 150.5f, 0.3f, true},
                      SunkCase{"SphereOnTheDiagonalRamp", Shape::Sphere, 221.3f, 57.7f, 0.25f, false},
                      SunkCase{"BoxOnTheDiagonalRamp", Shape::Box, 221.3f, 57.7f, 0.25f, false},
                      SunkCase{"SphereOnTheGripRamp", Shape::Sphere, 460.7f, 275.1f, 0.25f, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vel
