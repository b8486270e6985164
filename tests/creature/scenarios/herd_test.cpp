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

float MeanDistanceToCentroid(const std::vector<SpeciesController*>& herd) {
  Vector3 centroid;
  for (const SpeciesController* c : herd) centroid += c->transform().position();
  centroid = centroid / static_cast<float>(herd.size());
  float sum = 0;
  for (const SpeciesController* c : herd) sum += FlatDistance(c->transform().position(), centroid);
  return sum / static_cast<float>(herd.size());
}

TEST(Herd, ScatteredMatesDrawTogether) {
  LogCapture log(false);
  ScenarioWorld w(41);
  std::vector<SpeciesController*> herd;
  const Vector3 places[] = {{270, 60, 90}, {330, 60, 90}, {270, 60, 150}, {330, 60, 150}};
  for (size_t i = 0; i < 4; ++i)
    herd.push_back(&w.Spawn("Dinosaurs/PachyLP", places[i], 0, {}, "Pachy" + std::to_string(i)));
  w.Step();
  const float startSpread = MeanDistanceToCentroid(herd);

  // Each walk to a mate: the distance to it when it began and when it ended.
  struct Approach {
    float from = 0, to = 0;
  };
  std::map<const Creature*, Approach> open;
  std::vector<Approach> approaches;
  constexpr int kSteps = 4000, kLate = 1000;
  float lateSpread = 0;
  for (int step = 0; step < kSteps; ++step) {
    w.Step();
    for (SpeciesController* c : herd) {
      auto it = open.find(c);
      const GameObject* mate = it != open.end() ? nullptr : c->objTGT.get();
      if (it == open.end() && c->behavior == "ToHerd" && mate) {
        const float d = Vector3::Distance(c->transform().position(), c->posTGT);
        open[c] = {d, d};
      } else if (it != open.end() && c->behavior != "ToHerd") {
        approaches.push_back(it->second);
        open.erase(it);
      } else if (it != open.end()) {
        it->second.to = Vector3::Distance(c->transform().position(), c->posTGT);
      }
    }
    if (step >= kSteps - kLate) lateSpread += MeanDistanceToCentroid(herd) / kLate;
  }

  std::string all;
  for (const SpeciesController* c : herd) all += c->gameObject().name() + ": " + w.Describe(*c) + "\n";
  for (const SpeciesController* c : herd) EXPECT_TRUE(w.Saw(*c, "ToHerd")) << all;
  ASSERT_GE(approaches.size(), 4u) << all;
  int closedIn = 0;
  for (const Approach& a : approaches)
    if (a.to < a.from) ++closedIn;
  EXPECT_GE(closedIn * 4, static_cast<int>(approaches.size()) * 3) << closedIn << " of " << approaches.size();
  EXPECT_LT(lateSpread, 0.6f * startSpread) << "spread from " << startSpread << " m to " << lateSpread << " m\n" << all;
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

}  // namespace

}  // namespace vel::test
