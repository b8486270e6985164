// Every quadruped, small biped and sprawling walker as a player's creature from its template,
// side by side on the test world, all driven by the one stick: ten seconds of walking forward
// (the last four running), each covering metres, staying on the terrain, with no value that is
// not a number, each stepping by its own step clip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/log/log.h"
#include "platform/physics/rigidbody.h"
#include "species_fixture.h"

namespace vel::test {

namespace {

// Every species that walks the land by its own states, as the tables say, so a group built later
// joins by its table alone; the large bipeds, too big for this row, have their own states test.
// Widest first, so the small, fast runners get the east lanes, where their whole run is clear.
std::vector<std::string> LandWalkers() {
  std::vector<const SpeciesTable*> walkers;
  for (const SpeciesTable* t : AllSpecies())
    if (t->dispatchBuilt && (t->medium == Medium::Land || t->medium == Medium::Amphibious) &&
        t->group != "large bipeds")
      walkers.push_back(t);
  std::stable_sort(walkers.begin(), walkers.end(),
                   [](const SpeciesTable* a, const SpeciesTable* b) { return a->body.width > b->body.width; });
  std::vector<std::string> out;
  for (const SpeciesTable* t : walkers) out.emplace_back(t->className);
  return out;
}

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

TEST(LandSpeciesPlayer, EachWalksAndRunsByTheStickForTenSeconds) {
  LogCapture log(false);
  SpeciesWorld w;
  std::vector<Ref<SpeciesController>> creatures;
  std::vector<Vector3> starts;
  const std::vector<std::string> kLandSpecies = LandWalkers();
  ASSERT_FALSE(kLandSpecies.empty());
  int i = 0;
  for (const std::string& species : kLandSpecies) {
    // In a row 10 m apart across the plateau, all facing +z, the way the camera-less stick points.
    const Vector3 at{195 + 10.0f * static_cast<float>(i++), 60, 95};
    creatures.emplace_back(&w.Spawn(species, at));
    starts.push_back(at);
  }
  w.Steps(10);
  w.stick().inputVector = {0, 1};
  std::vector<bool> faulty(creatures.size(), false);
  for (int step = 0; step < 500; ++step) {
    if (step == 300)
      for (const Ref<SpeciesController>& c : creatures) c->ToggleRun();
    w.Step();
    for (size_t k = 0; k < creatures.size(); ++k) {
      const SpeciesController& c = *creatures[k];
      const Vector3 p = c.transform().position();
      const bool ok = Finite(p) && Finite(c.body->velocity()) && std::isfinite(c.roll) && std::isfinite(c.headX) &&
                      p.y > TestWorld::GroundHeight(p.x, p.z) - 1.5f && p.y < TestWorld::GroundHeight(p.x, p.z) + 3;
      if (!ok && !faulty[k]) {
        faulty[k] = true;
        ADD_FAILURE() << kLandSpecies[k] << " at step " << step << " is at " << p.x << ", " << p.y << ", " << p.z;
      }
    }
  }
  for (size_t k = 0; k < creatures.size(); ++k) {
    const SpeciesController& c = *creatures[k];
    const Vector3 p = c.transform().position();
    EXPECT_GT(p.z - starts[k].z, 15) << kLandSpecies[k] << " walked only " << p.z - starts[k].z << " m";
    EXPECT_LT(std::fabs(p.x - starts[k].x), 5) << kLandSpecies[k] << " strayed sideways";
    EXPECT_EQ(StateOf(c), "Run") << kLandSpecies[k];
    EXPECT_FALSE(c.isDead) << kLandSpecies[k];
  }
  // Their steps sound on the body source, by the clip each species steps with on the ground.
  for (const char* clip : {"Common/Medstep", "Common/Smallstep", "Common/Largestep"})
    EXPECT_FALSE(w.HeardClip(clip).empty()) << clip;
  for (const LogLine& l : log.lines()) EXPECT_EQ(l.level, LogLevel::Info) << l.text;
}

}  // namespace

}  // namespace vel::test
