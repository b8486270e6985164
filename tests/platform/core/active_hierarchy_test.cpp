/*
 * Checks that an object counts as active only while it and all its ancestors are switched on,
 * through activation, reparenting, creation and copying. The first test drives one small hierarchy
 * through a table of steps and compares four objects after each, along with the enable and disable
 * calls a component on the leaf received. The second creates and copies objects under an inactive
 * parent, then switches the parent back on.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "platform/core/engine.h"

namespace vel {
namespace {

// Counts OnEnable / OnDisable so that the engine's view of activity can be checked beside the flag.
class Toggles : public Component {
public:
  int enables = 0;
  int disables = 0;
  void OnEnable() override { ++enables; }
  void OnDisable() override { ++disables; }
};

// root > mid > leaf, and a separate root "other". Every step is followed by a query of all
// four objects, so a stale remembered value would show in the step after.
struct Hierarchy {
  Engine engine;
  // Members are initialised in the order declared: the engine has to come first, and each parent
  // before its child, since the references are used at once.
  GameObject& root = engine.CreateGameObject("root");
  GameObject& mid = engine.CreateGameObject("mid", &root.transform());
  GameObject& leaf = engine.CreateGameObject("leaf", &mid.transform());
  GameObject& other = engine.CreateGameObject("other");
  Toggles& leafToggles = leaf.AddComponent<Toggles>();

  std::array<bool, 4> Active() const {
    return {root.activeInHierarchy(), mid.activeInHierarchy(), leaf.activeInHierarchy(), other.activeInHierarchy()};
  }
};

struct StepCase {
  const char* label;
  // Changes the hierarchy as the previous step left it, so an expected row depends on all the rows
  // before it; inserting or moving a step can alter later ones.
  std::function<void(Hierarchy&)> act;
  std::array<bool, 4> active;  // root, mid, leaf, other
};

TEST(ActiveInHierarchy, FollowsActivationAndReparenting) {
  const StepCase steps[] = {
      {"all active", [](Hierarchy&) {}, {true, true, true, true}},
      {"root deactivated", [](Hierarchy& h) { h.root.SetActive(false); }, {false, false, false, true}},
      {"root reactivated", [](Hierarchy& h) { h.root.SetActive(true); }, {true, true, true, true}},
      {"other deactivated", [](Hierarchy& h) { h.other.SetActive(false); }, {true, true, true, false}},
      {"leaf moved under inactive other",
       [](Hierarchy& h) { h.leaf.transform().SetParent(&h.other.transform()); },
       {true, true, false, false}},
      {"other reactivated", [](Hierarchy& h) { h.other.SetActive(true); }, {true, true, true, true}},
      {"mid deactivated, leaf not under it", [](Hierarchy& h) { h.mid.SetActive(false); }, {true, false, true, true}},
      {"leaf back under inactive mid, local pose kept",
       [](Hierarchy& h) { h.leaf.transform().SetParent(&h.mid.transform(), false); },
       {true, false, false, true}},
      {"root deactivated over inactive mid",
       [](Hierarchy& h) { h.root.SetActive(false); },
       {false, false, false, true}},
      {"mid reactivated, root still inactive",
       [](Hierarchy& h) { h.mid.SetActive(true); },
       {false, false, false, true}},
      {"root reactivated", [](Hierarchy& h) { h.root.SetActive(true); }, {true, true, true, true}},
      {"mid moved to the top", [](Hierarchy& h) { h.mid.transform().SetParent(nullptr); }, {true, true, true, true}},
      {"root deactivated, mid no longer under it",
       [](Hierarchy& h) { h.root.SetActive(false); },
       {false, true, true, true}},
      {"mid moved under inactive root",
       [](Hierarchy& h) { h.mid.transform().SetParent(&h.root.transform()); },
       {false, false, false, true}},
      {"leaf deactivated, then root reactivated",
       [](Hierarchy& h) {
         // The leaf is already inactive through root here, so this changes only its own flag. That
         // flag must then keep it off when root comes back.
         h.leaf.SetActive(false);
         h.root.SetActive(true);
       },
       {true, true, false, true}},
      {"leaf reactivated", [](Hierarchy& h) { h.leaf.SetActive(true); }, {true, true, true, true}},
  };
  // One hierarchy serves all the steps. With a fresh one per step, "root reactivated" would start
  // from an active root and prove nothing.
  Hierarchy h;
  for (const StepCase& s : steps) {
    SCOPED_TRACE(s.label);
    s.act(h);
    EXPECT_EQ(h.Active(), s.active);
    // The components were told as often as the flag flipped, and agree with it now.
    EXPECT_EQ(h.leafToggles.enables - h.leafToggles.disables, s.active[2] ? 1 : 0);
    // Checks the component's own answer too, which has to follow the whole chain above the leaf
    // and not just the leaf's flag.
    EXPECT_EQ(h.leafToggles.isActiveAndEnabled(), s.active[2]);
  }
}

TEST(ActiveInHierarchy, NewObjectsUnderAnInactiveParentAreInactive) {
  Engine e;
  GameObject& parent = e.CreateGameObject("parent");
  GameObject& original = e.CreateGameObject("original");
  e.CreateGameObject("child of original", &original.transform());
  // These queries come before the parent is switched off, so an answer remembered from here would
  // show up as wrong below.
  ASSERT_TRUE(parent.activeInHierarchy());
  ASSERT_TRUE(original.activeInHierarchy());
  parent.SetActive(false);

  GameObject& made = e.CreateGameObject("made", &parent.transform());
  EXPECT_FALSE(made.activeInHierarchy());
  // The original is active and at the top level; the copy is inactive only because of where it is
  // placed, and so is its child.
  GameObject& copy = e.Instantiate(original, {1, 2, 3}, Quaternion::identity, &parent.transform());
  EXPECT_FALSE(copy.activeInHierarchy());
  ASSERT_EQ(copy.transform().childCount(), 1);
  EXPECT_FALSE(copy.transform().GetChild(0)->gameObject().activeInHierarchy());

  // Only the parent's flag is changed. The objects below become active because their own flags
  // were on all along.
  parent.SetActive(true);
  EXPECT_TRUE(made.activeInHierarchy());
  EXPECT_TRUE(copy.transform().GetChild(0)->gameObject().activeInHierarchy());

  // A copy of an inactive original stays inactive wherever it goes.
  original.SetActive(false);
  // The copy has no parent, so its inactivity comes from the flag copied with the original. The
  // child is inactive through the copy, not through a flag of its own.
  GameObject& loose = e.Instantiate(original);
  EXPECT_FALSE(loose.activeInHierarchy());
  EXPECT_FALSE(loose.transform().GetChild(0)->gameObject().activeInHierarchy());
}

}  // namespace
}  // namespace vel
