// Four herbivores of one species scattered over open plateau with nothing to need: between
// their wanders they seek out a herd mate, walk up to it, and the group draws together.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "platform/core/game_object.h"
#include "platform/log/log.h"
#include "scenario_world.h"

namespace vel::test {

namespace {

float MeanNearestMate(const std::vector<SpeciesController*>& herd) {
  float sum = 0;
  for (const SpeciesController* c : herd) {
    float nearest = Mathf::Infinity;
    for (const SpeciesController* m : herd)
      if (m != c) nearest = std::min(nearest, FlatDistance(c->transform().position(), m->transform().position()));
    sum += nearest;
  }
  return sum / static_cast<float>(herd.size());
}

TEST(Herd, ScatteredMatesDrawTogether) {
  LogCapture log(false);
  ScenarioWorld w(41);
  std::vector<SpeciesController*> herd;
  // Corners of a 60 m square: every mate is at least 60 m from the others.
  const Vector3 places[] = {{270, 60, 90}, {330, 60, 90}, {270, 60, 150}, {330, 60, 150}};
  for (size_t i = 0; i < 4; ++i)
    herd.push_back(&w.Spawn("Dinosaurs/PachyLP", places[i], 0, {}, "Pachy" + std::to_string(i)));
  w.Step();
  const float startNearest = MeanNearestMate(herd);

  // Each walk to a mate: the distance to it when it began and at its last step. A walk lasts
  // while the goal is "ToHerd" toward one mate with a target set.
  struct Approach {
    const GameObject* mate = nullptr;
    float from = 0, to = 0;
    int steps = 0;
  };
  std::map<const Creature*, Approach> open;
  std::vector<Approach> approaches;
  // How close the herd keeps, averaged over blocks of two seconds; the closest block.
  constexpr int kSteps = 4000, kBlock = 100;
  float block = 0, closestBlock = Mathf::Infinity;
  for (int step = 0; step < kSteps; ++step) {
    w.Step();
    for (SpeciesController* c : herd) {
      const bool herding = c->behavior == "ToHerd" && c->HasTarget() && c->objTGT;
      auto it = open.find(c);
      if (it != open.end() && (!herding || it->second.mate != c->objTGT.get())) {
        approaches.push_back(it->second);
        open.erase(it);
        it = open.end();
      }
      if (!herding) continue;
      const float d = Vector3::Distance(c->transform().position(), c->posTGT);
      if (it == open.end()) {
        open[c] = {c->objTGT.get(), d, d, 0};
      } else {
        it->second.to = d;
        ++it->second.steps;
      }
    }
    block += MeanNearestMate(herd) / kBlock;
    if ((step + 1) % kBlock == 0) {
      closestBlock = std::min(closestBlock, block);
      block = 0;
    }
  }

  std::string all;
  for (const SpeciesController* c : herd) all += c->gameObject().name() + ": " + w.Describe(*c) + "\n";
  for (const SpeciesController* c : herd) EXPECT_TRUE(w.Saw(*c, "ToHerd")) << all;
  // Walks of a second or more (shorter ones are mostly herd goals that turn into a flight from
  // a mate in a contest at once) end nearer the mate than they began.
  int walks = 0, closedIn = 0;
  for (const Approach& a : approaches)
    if (a.steps >= 50) {
      ++walks;
      if (a.to < a.from) ++closedIn;
    }
  ASSERT_GE(walks, 4) << all;
  EXPECT_GE(closedIn * 100, walks * 85) << closedIn << " of " << walks << " walks closed in\n" << all;
  // The herd draws together: for a while each one keeps within a quarter of the starting
  // distance of its nearest mate.
  EXPECT_LT(closestBlock, 0.25f * startNearest)
      << "nearest mate " << startNearest << " m at the start, " << closestBlock << " m at the closest\n"
      << all;
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

}  // namespace

}  // namespace vel::test
