// A creature given a designer path of four waypoints that it always takes: it goes round them
// in list order, twice, with the gait each waypoint asks for on the way to it.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/core/game_object.h"
#include "platform/log/log.h"
#include "scenario_world.h"

namespace vel::test {

namespace {

TEST(Waypoints, CreatureGoesRoundTheDesignerPathInOrder) {
  LogCapture log(false);
  ScenarioWorld w(31);
  // A diamond on open plateau, 40 m from its middle; the way to the second is run.
  const Vector3 middle{300, 60, 120};
  const Vector3 offsets[] = {{0, 0, -40}, {40, 0, 0}, {0, 0, 40}, {-40, 0, 0}};
  const Creature::PathType gaits[] = {Creature::PathType::Walk, Creature::PathType::Run, Creature::PathType::Walk,
                                      Creature::PathType::Walk};
  std::vector<GameObject*> marks;
  SpeciesController& pachy = w.Spawn("Dinosaurs/PachyLP", middle, 0, {}, "Pachy");
  for (int i = 0; i < 4; ++i) {
    marks.push_back(&w.AddMarker("Waypoint" + std::to_string(i), middle + offsets[i]));
    Creature::PathEditor e;
    e.waypoint = marks.back();
    e.pathType = gaits[i];
    e.targetAction = Creature::TargetAction::None;
    e.priority = 100;
    pachy.pathEditor.push_back(e);
  }

  // Which waypoint it has come near, each time that changes, and the gaits it used toward each.
  std::vector<int> visits;
  int runSteps[4] = {}, walkSteps[4] = {};
  int heading = -1;  // the waypoint it was last seen going to
  auto towardWhich = [&]() {
    for (int i = 0; i < 4; ++i)
      if (pachy.objTGT.get() == marks[static_cast<size_t>(i)]) return i;
    return -1;
  };
  for (int step = 0; step < 4000 && visits.size() < 9; ++step) {
    w.Step();
    const Vector3 at = pachy.transform().position();
    for (int i = 0; i < 4; ++i)
      if (FlatDistance(at, marks[static_cast<size_t>(i)]->transform().position()) < 3 * pachy.actionDist + 1 &&
          (visits.empty() || visits.back() != i))
        visits.push_back(i);
    if (pachy.behavior == "ToWaypoint" && (heading = towardWhich()) >= 0) {
      if (StateOf(pachy) == "Run") ++runSteps[heading];
      if (StateOf(pachy) == "Walk") ++walkSteps[heading];
    }
  }

  std::ostringstream seen;
  for (int v : visits) seen << v << " ";
  ASSERT_GE(visits.size(), 9u) << "visited " << seen.str() << "; " << w.Describe(pachy);
  for (size_t i = 0; i < visits.size(); ++i) EXPECT_EQ(visits[i], static_cast<int>(i % 4)) << "visited " << seen.str();
  // A waypoint taken at every goal choice leaves no room for goals of its own.
  for (const BehaviourChange& b : w.history(pachy)) EXPECT_EQ(b.behavior, "ToWaypoint") << w.Describe(pachy);
  // Gaits: a run toward the one that asks for it; elsewhere a walk, after at most the few steps
  // the animation takes to leave a run.
  EXPECT_GT(runSteps[1], walkSteps[1]) << "runs to waypoint 1";
  for (int i : {0, 2, 3}) {
    EXPECT_GT(walkSteps[i], 0) << "walks to waypoint " << i;
    EXPECT_LT(runSteps[i], 25) << "does not run to waypoint " << i;
  }
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

}  // namespace

}  // namespace vel::test
