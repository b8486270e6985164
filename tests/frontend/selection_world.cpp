/*
 * Builds in code the engine, widgets and roster on which the selection screen is tested.
 * Constructing a SelectionWorld writes a small scene file, makes an engine over it, attaches the
 * local stores and then registers the modules. AddClient and AddScreen put their objects into that
 * engine, and stepping it lets their Start run. ScreenParts receives raw pointers to objects in
 * that engine, so it must be dropped together with the world.
 */
#include "selection_world.h"

#include <fstream>

#include "backend/backend_registration.h"
#include "frontend/frontend_registration.h"
#include "platform/device/device_module.h"
#include "platform/ui/canvas.h"

namespace vel::test {

std::vector<PlayerInfo> TestRoster() {
  // The cost decides both purchase flags: Rex at 40 gets requiresPurchase true and
  // unlockedByDefault false, while Raptor at 0 gets the reverse.
  auto entry = [](std::string prefab, std::string name, int health, int attack, bool aquatic, int cost,
                  CurrencyType currency) {
    PlayerInfo e;
    e.prefabName = std::move(prefab);
    e.playerName = std::move(name);
    e.health = health;
    e.attack = attack;
    e.isAquatic = aquatic;
    e.requiresPurchase = cost > 0;
    e.unlockedByDefault = cost == 0;
    e.cost = cost;
    e.currencyType = currency;
    return e;
  };
  // The entries must stay in the order of RosterIndex, because the enumerators are used as indexes
  // into this vector.
  std::vector<PlayerInfo> roster = {
      entry("Dinosaurs/RapLP", "Raptor", 45, 60, false, 0, CurrencyType::Gold),
      entry("Dinosaurs/IchthyLP", "Ichthyosaurus", 50, 40, true, 0, CurrencyType::Gold),
      entry("Dinosaurs/RexLP", "Rex", 95, 95, false, 40, CurrencyType::Gold),
      entry("Dinosaurs/SpinoLP", "Spino", 90, 85, false, 150, CurrencyType::Gold),
      entry("Dinosaurs/StegLP", "Stego", 80, 50, false, 300, CurrencyType::Silver),
      entry("Dinosaurs/PlesioLP", "Plesio", 70, 75, true, 600, CurrencyType::Silver),
  };
  roster[kRaptor].creatureUniqueID = "RapLP";
  roster[kRaptor].hasGrowthSystem = true;
  return roster;
}

// The roster is taken by value because the loop writes references to new objects into its entries
// before the vector moves into the screen.
PlayerSelectionManager& AddScreen(Engine& engine, ScreenParts& parts, std::vector<PlayerInfo> roster,
                                  const std::function<void(PlayerSelectionManager&)>& configure) {
  GameObject& canvas = engine.CreateGameObject("Canvas");
  canvas.AddComponent<Canvas>();
  GameObject& panel = engine.CreateGameObject("SelectionPanel", &canvas.transform());
  auto child = [&](const std::string& name, GameObject& parent) -> GameObject& {
    return engine.CreateGameObject(name, &parent.transform());
  };
  auto text = [&](const std::string& name) { return &child(name, panel).AddComponent<Text>(); };
  auto image = [&](const std::string& name) { return &child(name, panel).AddComponent<Image>(); };
  auto button = [&](const std::string& name, Text** label) {
    GameObject& g = child(name, panel);
    g.AddComponent<Image>();
    Button& b = g.AddComponent<Button>();
    if (label) *label = &child("Label", g).AddComponent<Text>();
    return &b;
  };
  parts.selectionPanel = &panel;
  parts.connectionPanel = &child("ConnectionPanel", canvas);
  parts.name = text("Name");
  parts.health = text("Health");
  parts.attack = text("Attack");
  parts.type = text("Type");
  parts.cost = text("Cost");
  parts.adCounter = text("AdCounter");
  parts.growthText = text("GrowthText");
  parts.healthBar = image("HealthBar");
  parts.attackBar = image("AttackBar");
  parts.growthBar = image("GrowthBar");
  parts.connect = button("Connect", &parts.connectLabel);
  parts.buy = button("Buy", &parts.buyLabel);
  parts.tryButton = button("Try", &parts.tryLabel);

  GameObject& previews = engine.CreateGameObject("Previews");
  // Entry i gets button, badge and preview i. The vectors in parts are appended to and not
  // cleared, so a second screen needs fresh ScreenParts to keep these indexes aligned.
  for (size_t i = 0; i < roster.size(); ++i) {
    PlayerInfo& e = roster[i];
    Button* select = button("Select" + std::to_string(i), nullptr);
    GameObject& badge = child("Badge", select->gameObject());
    GameObject& preview = child("Preview" + std::to_string(i), previews);
    e.selectButton = Ref<Button>(select);
    e.aquaticIcon = Ref<GameObject>(&badge);
    e.dinoObj = Ref<GameObject>(&preview);
    parts.rosterButtons.push_back(select);
    parts.badges.push_back(&badge);
    parts.previews.push_back(&preview);
  }

  PlayerSelectionManager& s = engine.CreateGameObject("PlayerSelection").AddComponent<PlayerSelectionManager>();
  s.availablePlayers = std::move(roster);
  s.playerNameText = parts.name;
  s.healthText = parts.health;
  s.attackText = parts.attack;
  s.typeText = parts.type;
  s.costText = parts.cost;
  s.adCounterText = parts.adCounter;
  s.growthProgressText = parts.growthText;
  s.healthBar = parts.healthBar;
  s.attackBar = parts.attackBar;
  s.growthProgressBar = parts.growthBar;
  s.connectButton = parts.connect;
  s.buyButton = parts.buy;
  s.tryButton = parts.tryButton;
  s.selectionPanel = parts.selectionPanel;
  s.connectionPanel = parts.connectionPanel;
  // Running last lets configure replace or clear anything wired above.
  if (configure) configure(s);
  return s;
}

// Static because it runs in the constructor's initializer list, before engine exists. The unnamed
// stream closes at the end of its statement, so the scene file is complete before the engine is
// made.
EngineSettings SelectionWorld::Settings(const std::filesystem::path& dir) {
  const std::filesystem::path assets = dir / "assets";
  std::filesystem::create_directories(assets / "Scenes");
  std::ofstream(assets / "Scenes" / "GameScene.json") << R"({ "objects": [ { "name": "GameRoot" } ] })";
  EngineSettings settings;
  settings.assetRoot = assets;
  return settings;
}

// The header declares engine before stores, so the engine is built first and can be passed to
// RegisterLocalStores. Saved data goes to dir/data, which a later world on the same dir opens
// again.
SelectionWorld::SelectionWorld(const std::filesystem::path& dir)
    : engine(Settings(dir)), stores(RegisterLocalStores(engine, dir / "data")) {
  RegisterUI(engine);
  RegisterBackend(engine);
  RegisterFrontend(engine);
  DeviceOf(engine).SetLanguageOverride(SystemLanguage::English);
}

DatabaseManager& SelectionWorld::AddClient() {
  return engine.CreateGameObject("DatabaseManager").AddComponent<DatabaseManager>();
}

// Takes whole steps, so 0.12 s at 0.05 s runs three. The small tolerance stops rounding in the
// summed time from adding an extra step.
void SelectionWorld::StepFor(float seconds, float dt) {
  const double end = engine.time().time + seconds;
  while (engine.time().time < end - 1e-6) engine.Step(dt);
}

}  // namespace vel::test
