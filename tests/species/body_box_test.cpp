#include <gtest/gtest.h>

#include "platform/core/transform.h"
#include "species_fixture.h"

namespace vel::test {
namespace {

void ExpectNear(const Vector3& got, const Vector3& want, float tolerance) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

// The body box (half width, height, length) does not depend on where the creature faces when
// it is configured: a creature spawned sideways still measures its length along z.
TEST(BodyBox, IsTheSameWhicheverWayTheCreatureFaces) {
  for (const char* species : {"PachyLP", "RexLP"}) {
    SCOPED_TRACE(species);
    SpeciesWorld w;
    SpeciesController* byYaw[4] = {};
    const float yaws[4] = {0, 90, 180, 270};
    for (int i = 0; i < 4; ++i) byYaw[i] = &w.Spawn(species, kPlateauSpot + Vector3(30.0f * i, 0, 0), yaws[i]);
    w.Step();
    const Vector3 facingZ = byYaw[0]->boxscale;
    EXPECT_GT(facingZ.z, 2 * facingZ.x) << "the length is along z";
    for (int i = 1; i < 4; ++i) {
      SCOPED_TRACE(yaws[i]);
      ExpectNear(byYaw[i]->boxscale, facingZ, 1e-3f);
    }

    // Resized while turned: the box scales with the size, and the root keeps its heading.
    SpeciesController& turned = *byYaw[1];
    const Quaternion heading = turned.transform().rotation();
    turned.SetScale(2);
    ExpectNear(turned.boxscale, facingZ * 2, 2e-3f);
    EXPECT_EQ(turned.transform().rotation(), heading);
  }
}

}  // namespace
}  // namespace vel::test
