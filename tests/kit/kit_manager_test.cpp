// The developer overlay: its lists and selection, the camera's follow distance, the frame-rate
// limit, placing the chosen dinosaur, deleting entries, and the panel it draws.
#include <gtest/gtest.h>

#include "creature/creature.h"
#include "creature/creature_registry.h"
#include "kit/kit_manager.h"
#include "kit/kit_registration.h"
#include "platform/core/engine.h"
#include "platform/gui/gui_module.h"
#include "platform/input/input_module.h"
#include "platform/log/log.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/render_module.h"

namespace vel {
namespace {

// Each test builds its own overlay, so objects, lists and input don't carry over between tests.
// Manager::selectedDinosaurName is static, though, and has to be cleared by hand.
struct Overlay {
  Engine engine;
  InputModule* input = nullptr;
  GuiModule* gui = nullptr;
  Rigidbody* rig = nullptr;
  GameObject* camera = nullptr;

  Overlay() {
    input = &RegisterInput(engine);
    RegisterPhysics(engine);
    RegisterRender(engine);
    gui = &RegisterGui(engine);
    // The height matters to the tests that click: they subtract a control's y from 720 to get the
    // mouse's y.
    gui->SetScreenSize(1280, 720);
    RegisterCreature(engine);
    RegisterKit(engine);
  }
  // The manager fills its list when it wakes, so creatures meant to be listed are made before
  // MakeManager. The tag gets an object listed and the component makes it controllable.
  Creature& MakeCreature(const std::string& name, Vector3 at = {}) {
    GameObject& g = engine.CreateGameObject(name);
    g.SetTag("Creature");
    g.transform().SetPosition(at);
    return g.AddComponent<Creature>();
  }
  GameObject& MakeTagged(const std::string& name) {
    GameObject& g = engine.CreateGameObject(name);
    g.SetTag("Creature");
    return g;
  }
  // The camera under its rig; the manager wakes (and lists) when added.
  Manager& MakeManager(std::function<void(Manager&)> before = {}) {
    GameObject& r = engine.CreateGameObject("CameraRig");
    rig = &r.AddComponent<Rigidbody>();
    rig->useGravity = false;
    camera = &engine.CreateGameObject("Main Camera", &r.transform());
    camera->SetTag("MainCamera");
    camera->AddComponent<Camera>();
    // The camera stays inactive while the component is added, which holds back the manager's
    // waking until `before` has run. Fields read on waking, such as treeLayer, collectionList and
    // spawnPoints, would otherwise be set too late.
    camera->SetActive(false);
    Manager& m = camera->AddComponent<Manager>();
    // The default argument is an empty std::function, and calling one throws, hence the test.
    if (before) before(m);
    camera->SetActive(true);
    return m;
  }
  void Step() { engine.Step(0.02f); }
};

// A non-owning asset of an object made in the test's engine.
Asset<GameObject> TemplateAsset(const GameObject& g) {
  // The aliasing constructor pairs an empty owner with the address, so no count is kept and
  // nothing is deleted. The object has to outlive the asset.
  return Asset<GameObject>(std::shared_ptr<const GameObject>(std::shared_ptr<void>(), &g), g.name());
}

// With three entries the valid indices are 0 to 2, so 3 falls back to 0. Once the list is empty
// there is no valid index and the selection becomes -1.
TEST(KitManager, RefreshKeepsTheSelectionInsideTheList) {
  Overlay o;
  for (const char* n : {"A", "B", "C"}) o.MakeCreature(n);
  Manager& m = o.MakeManager();
  ASSERT_EQ(m.creaturesList.size(), 3u);
  m.selected = 3;
  m.RefreshCreaturesList();
  EXPECT_EQ(m.selected, 0);
  for (auto& e : m.creaturesList) o.engine.Destroy(e.get());
  // The step lets the destruction take effect before the list is rebuilt; the old list still holds
  // its three entries until then.
  o.Step();
  m.selected = 2;
  m.RefreshCreaturesList();
  EXPECT_EQ(m.selected, -1);
}

// Entries follow the order of creation: A is 0, B is 1, the rock is 2 and D is 3. Both searches
// move the selection to the next entry that can be controlled, in their own direction.
TEST(KitManager, TheSearchesWrapAndPassOverWhatCannotBeControlled) {
  Overlay o;
  o.MakeCreature("A");
  o.MakeCreature("B");
  GameObject& rock = o.MakeTagged("Rock");  // tagged, but no creature: never selected
  Creature& d = o.MakeCreature("D");
  Manager& m = o.MakeManager();
  ASSERT_EQ(m.creaturesList.size(), 4u);
  EXPECT_FALSE(m.CanControlCreature(2));
  m.selected = 0;
  m.SelectPrevious();
  EXPECT_EQ(m.selected, 3) << "X wraps from 0 to the last entry";
  m.SelectNext();
  EXPECT_EQ(m.selected, 0) << "Y wraps from the last to 0";
  m.selected = 1;
  m.SelectNext();
  EXPECT_EQ(m.selected, 3) << "the rock is passed over";
  // No refresh follows, so entry 3 stays in the list as a dead handle. Going back from 0 the
  // search meets 3 (destroyed), then 2 (the rock), and settles on 1.
  o.engine.Destroy(&d.gameObject());
  o.Step();
  m.selected = 0;
  m.SelectPrevious();
  EXPECT_EQ(m.selected, 1) << "a destroyed entry is passed over";
  // D's handle already tests false, so this destroys A and B and leaves the rock as the one live
  // entry. The search then goes all the way round without a match.
  for (auto& e : m.creaturesList)
    if (e && e.get() != &rock) o.engine.Destroy(e.get());
  o.Step();
  m.selected = 2;
  m.SelectNext();
  EXPECT_EQ(m.selected, 2) << "nothing qualifies: it stays";
}

// Mode 1 follows the selected creature and mode 0 is free. The rock is a valid selection by index
// but yields no creature, so the step has to leave follow mode.
TEST(KitManager, ASelectedTaggedObjectWithoutACreatureFreesTheCamera) {
  Overlay o;
  o.MakeTagged("Rock");
  Manager& m = o.MakeManager();
  m.selected = 0;
  m.cameraMode = 1;
  o.Step();
  EXPECT_EQ(m.cameraMode, 0);
  EXPECT_EQ(m.SelectedCreature(), nullptr);
  // Setting the cursor state directly opens the panel without going through the Escape key. Tab 1
  // is the creature tab, and `browser` unfolds its rows.
  o.input->input().cursor = {CursorLockMode::None, true};
  m.toolBarTab = 1;
  m.browser = true;
  o.Step();  // the panel draws the row without reading a creature
  EXPECT_NE(o.gui->FindControl(GuiControlKind::Box, "None"), nullptr);
}

TEST(KitManager, ANegativeTreeLayerBecomesAOneBitMask) {
  // The layer is reduced to its low five bits before the shift: 33 gives bit 1 (mask 2), -1 gives
  // bit 31 and -32 gives bit 0 (mask 1).
  const std::vector<std::pair<int, unsigned>> cases = {{0, 1u}, {4, 16u}, {33, 2u}, {-1, 1u << 31}, {-32, 1u}};
  for (auto [layer, mask] : cases) {
    SCOPED_TRACE(layer);
    Overlay o;
    // The field holds a layer number before the manager wakes and a mask afterwards, so it is set
    // in the callback and each case needs a fresh manager.
    Manager& m = o.MakeManager([&](Manager& k) { k.treeLayer = layer; });
    // Bit 31 is the sign bit of an int, so the comparison is made unsigned.
    EXPECT_EQ(static_cast<unsigned>(m.treeLayer), mask);
  }
}

// For a withers size of 2 the distance is held between 2 and 64. A positive wheel value brings the
// camera closer and a negative one moves it away.
TEST(KitManager, TheWheelKeepsTheFollowDistanceWithinTheWithers) {
  Overlay o;
  Creature& c = o.MakeCreature("A", {0, 0, 10});
  Manager& m = o.MakeManager();
  o.Step();
  c.withersSize = 2;
  m.selected = 0;
  m.cameraMode = 1;
  m.vz = 25;
  for (float wheel : {10.0f, -100.0f}) {
    m.wheel = wheel;
    // The direct call gives one update for each wheel value. The distance isn't reset in between,
    // so the second pass starts from 2 and has to reach 64 at once.
    m.FixedUpdate();
    EXPECT_EQ(m.vz, wheel > 0 ? 2 : 64);
  }
  EXPECT_EQ(o.rig->mass(), 1);
  EXPECT_EQ(o.rig->drag, 10);
}

TEST(KitManager, TheFrameRateLimitIsTheEnginesTarget) {
  Overlay o;
  Manager& m = o.MakeManager();
  m.FPS_Limit = 30;
  o.Step();
  EXPECT_EQ(o.engine.targetFrameRate(), 30);
}

// Placing happens while the manager wakes, so the template, the other creature, the spawn point
// and the wanted name are all arranged before MakeManager.
TEST(KitManager, SpawnSelectedDinosaurPlacesOnlyWhatItMay) {
  struct Case {
    const char* name;
    std::string wanted;
    bool playerListed, spawnPoint;
    bool placed;
    std::string line;
    bool nameKept;
  };
  // An unknown template leaves the wanted name in place. The other outcomes, refused or placed,
  // clear it, so the request isn't repeated.
  const std::vector<Case> cases = {
      {"no such template", "Nope", false, true, false, "Error: No se encontró un prefab para el dinosaurio: Nope",
       true},
      {"a player is there", "Rex", true, true, false, "El jugador ya tiene un dinosaurio. No se instanciará otro.",
       false},
      {"no spawn point", "Rex", false, false, false, "Error: No hay puntos de spawn configurados en el Manager.",
       false},
      {"placed", "Rex", false, true, true, "Intentando instanciar dinosaurio: Rex", false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Overlay o;
    GameObject& tpl = o.engine.CreateGameObject("Rex");
    // The template is inactive and run by AI, so the later checks show that placing switches the
    // copy on and hands it to the player.
    tpl.SetActive(false);
    tpl.AddComponent<Creature>().useAI = true;
    Creature& other = o.MakeCreature("Other", {50, 0, 0});
    // A listed creature with useAI off counts as the player's, which blocks the placing.
    other.useAI = !k.playerListed;
    GameObject& point = o.engine.CreateGameObject("Spawn");
    point.transform().SetPosition({10, 0, 10});
    Manager::selectedDinosaurName = k.wanted;
    // The capture starts before the manager is made because the expected lines are logged as it
    // wakes.
    LogCapture log(false);
    Manager& m = o.MakeManager([&](Manager& mm) {
      mm.collectionList.push_back(TemplateAsset(tpl));
      if (k.spawnPoint) mm.spawnPoints.emplace_back(&point);
    });
    EXPECT_TRUE(log.Contains(k.line));
    EXPECT_EQ(m.creaturesList.size(), k.placed ? 2u : 1u);
    EXPECT_EQ(Manager::selectedDinosaurName.empty(), !k.nameKept);
    if (k.placed) {
      GameObject& made = *m.creaturesList.back();
      // Other holds index 0; the new creature is appended at 1 and selected.
      EXPECT_EQ(m.selected, 1);
      EXPECT_TRUE(made.activeSelf());
      EXPECT_LE(Vector3::Distance(made.transform().position(), {10, 0, 10}), 2.9f);
      Creature* c = made.GetComponent<Creature>();
      ASSERT_NE(c, nullptr);
      EXPECT_FALSE(c->useAI) << "configured as the player";
      bool named = false;
      // rfind from position 0 is a prefix test. The copy's name ends in a four-digit number, so
      // the last four characters are parsed and checked for range.
      for (const LogLine& l : log.lines())
        if (l.text.rfind("Dinosaurio instanciado correctamente: Rex_", 0) == 0) {
          const int number = std::stoi(l.text.substr(l.text.size() - 4));
          named = number >= 1000 && number <= 9998;
        }
      EXPECT_TRUE(named);
    }
    // A name left here would be taken up by the next manager to wake, even in another test.
    Manager::selectedDinosaurName.clear();
  }
}

TEST(KitManager, DeletingFromTheListMovesTheSelectionBack) {
  struct Case {
    int count, selected, row, after;
  };
  // Deleting a row at or before the selection moves it back by one, as 2 becomes 1 when row 1
  // goes. A later row leaves it alone, index 0 stays while entries remain, and an empty list gives
  // -1.
  const std::vector<Case> cases = {{3, 2, 1, 1}, {3, 1, 1, 0}, {3, 0, 2, 0}, {3, 0, 0, 0}, {1, 0, 0, -1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.count << " entries, selected " << k.selected << ", row " << k.row);
    Overlay o;
    for (int i = 0; i < k.count; ++i) o.MakeCreature("C" + std::to_string(i));
    Manager& m = o.MakeManager();
    o.input->input().cursor = {CursorLockMode::None, true};
    m.toolBarTab = 1;
    m.browser = true;
    m.selected = k.selected;
    // The buttons exist only after a pass has drawn the panel.
    o.Step();
    // The row's delete button: the second "X" of its row, after the editor's own.
    const std::string target = "C" + std::to_string(k.row);
    // The address is kept for comparison only; the object is gone by the time it is used.
    GameObject* victim = m.creaturesList[static_cast<size_t>(k.row)].get();
    const GuiControl* button = nullptr;
    // Several buttons read "X", so the place decides: rows start at y 130 and are 40 apart, which
    // puts row 2 at 210. The last match is kept.
    for (const GuiControl& c : o.gui->controls())
      if (c.kind == GuiControlKind::Button && c.text == "X" && c.rect.x == 30 &&
          std::abs(c.rect.y - (130 + 40.0f * k.row)) < 1)
        button = &c;
    ASSERT_NE(button, nullptr);
    // GUI y runs down from the top and mouse y runs up from the bottom. For row 1, at y 170, a
    // point 5 pixels inside is 720 - 175 = 545.
    const Vector2 at{button->rect.x + 5, 720 - (button->rect.y + 5)};
    o.input->queue().QueueMouseMove(at);
    // Press and release go into separate steps so that the panel sees both halves of the click.
    o.input->queue().QueueMouseButton(0, true);
    o.Step();
    o.input->queue().QueueMouseButton(0, false);
    o.Step();
    EXPECT_EQ(m.selected, k.after);
    EXPECT_EQ(m.creaturesList.size(), static_cast<size_t>(k.count - 1));
    for (auto& e : m.creaturesList) EXPECT_NE(e.get(), victim);
  }
}

TEST(KitManager, ThePanelShowsOnlyWhileTheCursorIsFree) {
  Overlay o;
  o.MakeCreature("Rex");
  Manager& m = o.MakeManager();
  o.Step();
  EXPECT_EQ(o.input->input().cursor.lockState, CursorLockMode::Locked);
  EXPECT_EQ(o.gui->FindControl(GuiControlKind::ToolbarButton, "Creatures"), nullptr);
  EXPECT_NE(o.gui->FindControl(GuiControlKind::Label, "Fps : 0"), nullptr) << "the counter shows either way";
  // Escape frees the cursor that the first step locked, and the panel's controls appear in a later
  // pass.
  o.input->queue().QueueKey(KeyCode::Escape, true);
  o.Step();
  o.input->queue().QueueKey(KeyCode::Escape, false);
  o.Step();
  ASSERT_NE(o.gui->FindControl(GuiControlKind::ToolbarButton, "Creatures"), nullptr);
  EXPECT_NE(o.gui->FindControl(GuiControlKind::Button, "Follow"), nullptr);
  EXPECT_NE(o.gui->FindControl(GuiControlKind::Box, "Rex"), nullptr) << "the title in follow mode";
  // The press is acted on in the next step's pass, so the tab index is read only after that.
  ASSERT_TRUE(o.gui->PressButton("Creatures"));
  o.Step();
  EXPECT_EQ(m.toolBarTab, 1);
  EXPECT_NE(o.gui->FindControl(GuiControlKind::Box, "Health : 100"), nullptr);
  // The button counts from one: selection 0 of a single entry reads 1/1.
  EXPECT_NE(o.gui->FindControl(GuiControlKind::Button, "Browse : 1/1"), nullptr);
  EXPECT_NE(o.gui->FindControl(GuiControlKind::Box, "Add a new creature"), nullptr);
}

// The span starts at 1, climbs to 5 and wraps to 1, so five presses visit every value once.
TEST(KitManager, TheSpanButtonCyclesOnlyWhileRandomSizeIsOn) {
  Overlay o;
  o.MakeCreature("Rex");
  Manager& m = o.MakeManager();
  o.input->input().cursor = {CursorLockMode::None, true};
  m.toolBarTab = 1;
  m.addCreatureTab = -1;
  o.Step();
  std::vector<int> spans;
  for (int i = 0; i < 5; ++i) {
    // The button is found by its current label, which has to have been drawn in the step before.
    ASSERT_TRUE(o.gui->PressButton("Span : " + std::to_string(m.rndSizeSpan)));
    o.Step();
    spans.push_back(m.rndSizeSpan);
    o.Step();  // a pass that draws the new label
  }
  EXPECT_EQ(spans, (std::vector<int>{2, 3, 4, 5, 1}));
  // The span is back at 1 here, so the label looked for is the one the button would carry if it
  // were still drawn.
  m.rndSize = false;
  o.Step();
  EXPECT_EQ(o.gui->FindControl(GuiControlKind::Button, "Span : 1"), nullptr);
}

}  // namespace
}  // namespace vel
