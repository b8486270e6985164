// The species data: the roster of 41, the tables' own consistency, the clip table and the
// animator families every template's controller is made from.
#include <gtest/gtest.h>

#include <map>
#include <queue>
#include <set>

#include "platform/animation/animator_controller.h"
#include "platform/json/json_value.h"
#include "species/species_classes.h"
#include "species/species_templates.h"
#include "species_fixture.h"

namespace vel::test {

namespace {

// Puts each problem on a line of its own for the failure message; with no problems the result is
// an empty string.
std::string Join(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

TEST(SpeciesData, RosterHoldsEveryControllerOnce) {
  SpeciesWorld w(false);
  std::set<std::string_view> prefixes;
  ASSERT_EQ(AllSpecies().size(), 41u);
  for (const SpeciesTable* t : AllSpecies()) {
    EXPECT_EQ(t->className, std::string(t->prefix) + "LP");
    // insert reports false for a prefix already in the set, which is how a duplicate shows.
    EXPECT_TRUE(prefixes.insert(t->prefix).second) << t->prefix;
    EXPECT_FALSE(t->group.empty()) << t->className;
    // The registered type is the controller with this table.
    std::unique_ptr<Component> made = w.engine.components().Create(t->className);
    // A registered type that is no species controller gives null here. The object still belongs to
    // made, so c is good only within this round of the loop.
    auto* c = dynamic_cast<SpeciesController*>(made.get());
    ASSERT_NE(c, nullptr) << t->className;
    // Compares addresses: the controller must use this very table, not an equal copy.
    EXPECT_EQ(&c->table(), t);
    // typeid on the dereferenced pointer gives the concrete class, so this checks the way back
    // from type to name.
    EXPECT_EQ(w.engine.components().NameOf(typeid(*c)), t->className);
  }
}

// Gathers the problems of all tables before failing, so one run shows the whole list.
TEST(SpeciesData, TablesNameOnlyWhatTheyDeclare) {
  std::vector<std::string> problems;
  for (const SpeciesTable* t : AllSpecies())
    for (std::string& p : t->Problems()) problems.push_back(std::move(p));
  EXPECT_TRUE(problems.empty()) << Join(problems);
}

TEST(SpeciesData, ProblemsAreFound) {
  // A copy, so the faults planted below do not reach the table that the other tests use.
  SpeciesTable t = *FindSpecies("RexLP");
  // One row plants three faults: a sound the table does not have, a frame of 16, and a wish to
  // ease roll, which becomes a fault once t.roll is cleared below.
  t.dispatch.push_back({{"Walk"}, kAlways, Push::None, 0, RowFlag::EaseRoll, {{"Roar", 3}, {"Step", 16}}});
  // The range {1, 0.5} has its low end above its high end, and Rex9 is not among the table's
  // clips.
  t.sounds.push_back({"Hum", false, {1, 0.5f}, {1, 1}, OneOf({"Rex9"}), 0});
  t.bends.push_back({{"Tail9"}, BendStep::Turn::Euler, nullptr});
  t.clips.push_back("Bite");
  t.roll = {};
  const std::string p = Join(t.Problems());
  // Each fragment only has to occur somewhere in the joined text, so the order of the problems and
  // any further ones do not matter.
  for (const char* fragment :
       {"unknown sound 'Roar'", "frame 16", "'Rex9', not a clip field", "upside down", "'Tail9' is not a bone field",
        "no angles", "'Bite' is declared twice", "no roll easing"})
    EXPECT_NE(p.find(fragment), std::string::npos) << fragment << " in\n" << p;
}

// A dash between two numbers is a range, so "Tail2-4" gives three names. A dash at the end belongs
// to the name, as in "Step1-", and "Neck16" is one name. Spaces and commas separate, and blank
// input gives an empty list.
TEST(SpeciesData, CompactNamesExpand) {
  struct {
    const char* specifier;
    std::vector<std::string> names;
  } cases[] = {
      {"Spine0-2 Neck0", {"Spine0", "Spine1", "Spine2", "Neck0"}},
      {"Tail2-4, Left_Hips", {"Tail2", "Tail3", "Tail4", "Left_Hips"}},
      {"Right0-1 Step1- Neck16", {"Right0", "Right1", "Step1-", "Neck16"}},
      {"  ", {}},
  };
  for (const auto& k : cases) EXPECT_EQ(ExpandNames(k.specifier), k.names) << k.specifier;
}

TEST(SpeciesData, EveryClipIsInTheClipTable) {
  SpeciesWorld w(false);
  std::string error;
  const std::optional<nlohmann::json> table = w.engine.resources().ReadJson("Audio/clips.json", &error);
  ASSERT_TRUE(table) << error;
  for (const SpeciesTable* t : AllSpecies())
    for (const std::string& clip : t->clips) {
      const std::string path = SpeciesClipPath(clip);
      // This has to stop the test, because reading a missing key from a const JSON object is
      // undefined.
      ASSERT_TRUE(table->contains(path)) << t->className << " " << clip << " as " << path;
      // An entry without a length reads as 0 and fails as well.
      EXPECT_GT((*table)[path].value("length", 0.0f), 0) << path;
    }
  // A closing digit does not decide the folder: Rex1 lies under its prefix, while Sniff1 lies
  // under Common.
  EXPECT_EQ(SpeciesClipPath("Rex1"), "Rex/Rex1");
  EXPECT_EQ(SpeciesClipPath("Ammo2"), "Ammo/Ammo2");  // CameLP and MegaLP borrow them
  EXPECT_EQ(SpeciesClipPath("Sniff1"), "Common/Sniff1");
  EXPECT_EQ(SpeciesClipPath("Bigstep"), "Common/Bigstep");
}

// States reachable from the default state through the transitions.
std::set<std::string> Reachable(const AnimatorController& c) {
  const AnimatorControllerLayer& layer = c.layers.front();
  std::set<std::string> seen;
  std::queue<int> next;
  next.push(layer.defaultStateIndex);
  while (!next.empty()) {
    const int i = next.front();
    next.pop();
    const AnimatorState& s = layer.states[static_cast<size_t>(i)];
    // A state already seen is skipped, which ends the walk on cycles. States are told apart by
    // name, so names have to be unique in the layer.
    if (!seen.insert(s.name).second) continue;
    for (const AnimatorStateTransition& t : s.transitions) next.push(t.destinationIndex);
    // These transitions can fire from whichever state is current, so their targets count as
    // reachable from each one visited.
    for (const AnimatorStateTransition& t : layer.anyStateTransitions) next.push(t.destinationIndex);
  }
  return seen;
}

TEST(SpeciesData, EveryFamilyMakesAControllerForItsSpecies) {
  SpeciesWorld w(false);
  for (const SpeciesTable* t : AllSpecies()) {
    std::string error;
    std::shared_ptr<AnimatorController> c = MakeSpeciesAnimator(w.engine.resources(), *t, &error);
    ASSERT_NE(c, nullptr) << t->className << ": " << error;
    const std::string prefix = std::string(t->prefix) + "|";
    for (const char* p : {"Move", "Idle", "Turn", "Pitch", "Attack", "OnGround"})
      EXPECT_GE(c->FindParameter(p), 0) << t->className << " lacks " << p;
    std::set<std::string> states;
    for (const AnimatorState& s : c->layers.front().states) {
      // rfind with position 0 can match only at the start, so this is a "starts with" test.
      EXPECT_EQ(s.name.rfind(prefix, 0), 0u) << s.name;
      states.insert(s.name);
    }
    // Every state the species dispatches on is there, and every state can be reached.
    for (const StateRow& row : t->dispatch)
      for (std::string_view s : row.states)
        EXPECT_TRUE(states.count(prefix + std::string(s))) << t->className << " " << s;
    const std::set<std::string> reached = Reachable(*c);
    for (const std::string& s : states) EXPECT_TRUE(reached.count(s)) << t->className << ": " << s << " is unreachable";
    // The large bipeds' animators hold exactly the states their dispatch names.
    if (t->group == "large bipeds") {
      // For this group the match must hold both ways, so a state that no dispatch row names fails
      // too. Other groups may have such extra states.
      std::set<std::string> named;
      for (const StateRow& row : t->dispatch)
        for (std::string_view s : row.states) named.insert(prefix + std::string(s));
      EXPECT_EQ(states, named) << t->className;
    }
  }
}

TEST(SpeciesData, MissingFamilyIsAClearError) {
  SpeciesWorld w(false);
  SpeciesTable t = *FindSpecies("RexLP");
  t.body.family = "NoSuchFamily";
  std::string error;
  // The failure must come back as null with the missing file named in the error text.
  EXPECT_EQ(MakeSpeciesAnimator(w.engine.resources(), t, &error), nullptr);
  EXPECT_NE(error.find("NoSuchFamily.json"), std::string::npos) << error;
}

}  // namespace

}  // namespace vel::test
