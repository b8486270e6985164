// The selection record across scene loads and restarts, and the loading screen: its staged
// texts and bar, the minimum time, and the way back to the menu from a world that cannot open.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>

#include "backend/local_stores.h"

#include "platform/log/log.h"
#include "platform/storage/player_prefs.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "rooms/game_data_manager.h"
#include "rooms/loading_screen_manager.h"
#include "rooms/menu_notice.h"
#include "screens_world.h"

namespace vel::test {
namespace {

// The temporary stream is closed at the end of the statement, so the file is complete before a
// scene load reads it. The Scenes folder must exist already: the stream does not create it, and a
// failed write goes unnoticed.
void WriteScene(const std::filesystem::path& root, const std::string& name, const std::string& body) {
  std::ofstream(root / "Scenes" / (name + ".json")) << body;
}

// Scenes: "Target" and "GameScene" hold a marker, "Broken" does not parse, "MenuScene" holds
// a notice line; "LoadingScreen" is the loading screen with its bar and text.
struct LoadingWorld : ScreensWorld {
  LoadingWorld() {
    const std::filesystem::path root = engine->resources().root();
    for (const char* name : {"Target", "GameScene"}) WriteScene(root, name, R"({"objects": [{"name": "Marker"}]})");
    // Cut off in the middle of an object: the file is found but cannot be parsed, which is a
    // different failure from the missing scene "Nowhere".
    WriteScene(root, "Broken", R"({"objects": [{"name": )");
    WriteScene(root, "MenuScene", R"({"objects": [
      {"name": "Notice", "components": [{"type": "Text"}]},
      {"name": "NoticeShower", "components": [{"type": "MenuNotice", "noticeText": {"ref": "Notice", "component": "Text"}}]}]})");
    // The manager's fields are bound by object name and component type, so renaming "Bar" or
    // "Text" here would break its references, and Open looks up "Text" by name as well.
    WriteScene(root, "LoadingScreen", R"({"objects": [
      {"name": "Bar", "components": [{"type": "Slider"}]},
      {"name": "Text", "components": [{"type": "Text"}]},
      {"name": "Loading", "components": [{"type": "LoadingScreenManager",
        "progressBar": {"ref": "Bar", "component": "Slider"}, "loadingText": {"ref": "Text", "component": "Text"}}]}]})");
  }
  // Creates the selection record first, then enters the loading screen at once and keeps a pointer
  // to its text. That pointer is good only while this scene is active. The function returns void
  // because ASSERT_TRUE requires it.
  void Open() {
    GameObject& g = Object("Record");
    g.AddComponent<GameDataManager>();
    ASSERT_TRUE(engine->sceneManager().LoadSceneNow("LoadingScreen"));
    text = engine->Find("Text")->GetComponent<Text>();
  }
  // Steps until `seconds` of game time or the scene changed, noting each new text and its time.
  void Watch(float seconds) {
    // The small margin keeps rounding in the summed time from adding a step: 5 s are meant to be
    // 100 steps of 0.05 s.
    for (float t = 0; t < seconds - 1e-4f; t += 0.05f) {
      engine->Step(0.05f);
      // Must come before the text is read, since the change of scene destroys the object that the
      // pointer refers to.
      if (engine->sceneManager().activeSceneName() != "LoadingScreen") return;
      if (history.empty() || history.back() != text->text) {
        history.push_back(text->text);
        times.push_back(static_cast<float>(engine->time().time));
      }
    }
  }
  Text* text = nullptr;
  std::vector<std::string> history;
  std::vector<float> times;
};

TEST(SelectionRecord, OneRecordLivesAcrossScenesAndASecondDestroysItself) {
  LogCapture log(false);
  LoadingWorld w;
  GameDataManager& first = w.Object("A").AddComponent<GameDataManager>();
  // A value to recognise the first record by: the one that survives must still hold it, not merely
  // be of the right type.
  first.selectedDinosaur.prefabName = "CarnLP";
  w.Frames(1);
  GameObject& second = w.Object("B");
  second.AddComponent<GameDataManager>();
  // The second record finds the first one in place and removes itself within this frame.
  w.Frames(1);
  EXPECT_EQ(GameDataManager::Instance(*w.engine), &first);
  // Loading a scene clears away the old scene's objects; the record has to outlive that to carry
  // the selection into the world.
  ASSERT_TRUE(w.engine->sceneManager().LoadSceneNow("Target"));
  w.Frames(1);
  ASSERT_EQ(GameDataManager::Instance(*w.engine), &first);
  EXPECT_EQ(first.selectedDinosaur.prefabName, "CarnLP");
  EXPECT_EQ(w.engine->FindObjectsOfType<GameDataManager>(true).size(), 1u);
}

TEST(SelectionRecord, ASavedChoiceComesBackAfterARestart) {
  LogCapture log(false);
  ScratchFolder device;
  // One run of the game on this device: a fresh engine and record over the same stores.
  auto run = [&](const std::function<void(GameDataManager&)>& body) {
    // The engine lives only as long as this call, so nothing in memory reaches the next run. What
    // comes back can only have been read from the files in the scratch folder.
    Engine engine;
    RegisterLocalStores(engine, device.path());
    body(engine.CreateGameObject("Record").AddComponent<GameDataManager>());
  };
  run([](GameDataManager& record) {
    record.SaveDinosaurSelection("RexLP", 2, 7, "Player1234", 0.8f);
    record.SaveServerSelection("Valle");
  });
  run([](GameDataManager& record) {
    EXPECT_EQ(record.selectedDinosaur.prefabName, "") << "nothing is read before it is asked";
    // Loading is a separate step: a new record stays empty until this is called, even when a saved
    // choice exists.
    record.LoadSavedData();
    EXPECT_EQ(record.selectedDinosaur.prefabName, "RexLP");
    EXPECT_EQ(record.selectedDinosaur.skinIndex, 2);
    EXPECT_EQ(record.selectedDinosaur.eyesIndex, 7);
    EXPECT_EQ(record.selectedDinosaur.playerName, "Player1234");
    EXPECT_FLOAT_EQ(record.selectedDinosaur.size, 0.8f);
    EXPECT_EQ(record.selectedServer, "Valle");
  });
}

TEST(SelectionRecord, LoadingNeedsTheDinosaurKeyAndChecksWhatItReads) {
  LogCapture log(false);
  LoadingWorld w;
  GameDataManager& record = w.Object("Record").AddComponent<GameDataManager>();
  record.selectedDinosaur.prefabName = "InMemory";
  w.prefs().SetInt(GameDataManager::kSkinKey, 2);
  w.prefs().SetString(GameDataManager::kServerKey, "Valle");
  // Without the dinosaur key the whole load is skipped: the skin and the server that are stored do
  // not come through, and the choice in memory is kept.
  record.LoadSavedData();
  EXPECT_EQ(record.selectedDinosaur.prefabName, "InMemory");
  EXPECT_EQ(record.selectedDinosaur.skinIndex, 0);
  EXPECT_EQ(record.selectedServer, "");

  struct Case {
    int skin, eyes;
    float size;
    int skinRead, eyesRead;
    float sizeRead;
    size_t warnings;
  };
  // A negative skin or eyes index becomes 0, and a size that is zero, negative or not a number
  // becomes 0.5. Each replaced value gives one warning: the second row replaces all three and
  // expects 3.
  const Case cases[] = {{1, 3, 0.7f, 1, 3, 0.7f, 0},
                        {-1, -20, 0, 0, 0, 0.5f, 3},
                        {0, 0, -2, 0, 0, 0.5f, 1},
                        {0, 0, std::nanf(""), 0, 0, 0.5f, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.skin) + " " + std::to_string(c.eyes) + " " + std::to_string(c.size));
    // A capture for each case, so that its count starts from zero and the warnings of earlier
    // cases do not add up.
    LogCapture inner(false);
    w.prefs().SetString(GameDataManager::kDinosaurKey, "CarnLP");
    w.prefs().SetInt(GameDataManager::kSkinKey, c.skin);
    w.prefs().SetInt(GameDataManager::kEyesKey, c.eyes);
    w.prefs().SetFloat(GameDataManager::kSizeKey, c.size);
    record.LoadSavedData();
    EXPECT_EQ(record.selectedDinosaur.skinIndex, c.skinRead);
    EXPECT_EQ(record.selectedDinosaur.eyesIndex, c.eyesRead);
    EXPECT_FLOAT_EQ(record.selectedDinosaur.size, c.sizeRead);
    EXPECT_EQ(inner.Count(LogLevel::Warning), c.warnings);
  }
  // Missing keys beside the dinosaur: 0, 0, "", 0.5 and "".
  w.prefs().DeleteAll();
  w.prefs().SetString(GameDataManager::kDinosaurKey, "RapLP");
  // The saved values are absent rather than wrong this time, so the defaults must also replace
  // what the previous case left in the record.
  record.LoadSavedData();
  EXPECT_EQ(record.selectedDinosaur.playerName, "");
  EXPECT_FLOAT_EQ(record.selectedDinosaur.size, 0.5f);
}

// The bar runs from 0.4 to 0.9 while the scene loads and reaches its end at a progress of 0.9. For
// 0.495 that is 0.495 / 0.9 = 0.55 of the way, and 0.4 + 0.5 * 0.55 = 0.675. A progress beyond the
// end, such as 2, stays at 0.9.
TEST(LoadingScreen, TheBarBlendsTheLoadProgress) {
  EXPECT_NEAR(LoadingScreenManager::BarFor(0.495f), 0.675f, 1e-5f);
  EXPECT_NEAR(LoadingScreenManager::BarFor(0), 0.4f, 1e-6f);
  EXPECT_NEAR(LoadingScreenManager::BarFor(2), 0.9f, 1e-6f);
}

TEST(LoadingScreen, StagedTextsThenTheTargetAfterTheMinimumTime) {
  LogCapture log(false);
  LoadingWorld w;
  w.prefs().SetString("TargetScene", "Target");
  w.Open();
  // 5 s is only an upper limit: Watch returns as soon as the target scene is active.
  w.Watch(5);
  const std::vector<std::string> expected = {"Preparando dinosaurio...", "Conectando al mundo...",
                                             "Preparando para entrar...", "¡Entrando al mundo!"};
  EXPECT_EQ(w.history, expected);
  // Stops the test here if a text is missing, because the lines below index into the list.
  ASSERT_EQ(w.times.size(), 4u);
  // Times are noted once per step of 0.05 s, so the tolerance is about one step here and about two
  // for the longer span.
  EXPECT_NEAR(w.times[2] - w.times[0], 1.0f, 0.06f);
  EXPECT_NEAR(w.times[3] - w.times[0], 2.0f, 0.11f);
  EXPECT_EQ(w.engine->sceneManager().activeSceneName(), "Target");
  EXPECT_NE(w.engine->Find("Marker"), nullptr);
}

TEST(LoadingScreen, WithoutATargetItOpensGameScene) {
  LogCapture log(false);
  LoadingWorld w;
  // No "TargetScene" has been stored, so the screen has to fall back on its default.
  w.Open();
  w.Watch(5);
  EXPECT_EQ(w.engine->sceneManager().activeSceneName(), "GameScene");
}

// A target that is missing or does not parse sends the player back to the menu, out of the
// room, with the message on the menu.
TEST(LoadingScreen, AWorldThatCannotOpenReturnsToTheMenuWithTheMessage) {
  for (const char* target : {"Nowhere", "Broken"}) {
    SCOPED_TRACE(target);
    LogCapture log(false);
    LoadingWorld w;
    w.ConnectToLobby();
    // The player is put in a room first, because the way back to the menu must also leave it.
    w.client().JoinOrCreateRoom("Valle", {});
    w.Frames(3);
    ASSERT_TRUE(w.client().inRoom());
    w.prefs().SetString("TargetScene", target);
    w.Open();
    // Long enough for the failure text to appear, but short of the return to the menu, so the last
    // text noted is the message.
    w.Watch(3.5f);
    const std::string message = std::string("No se pudo cargar el mundo \"") + target + "\".";
    EXPECT_EQ(w.history.back(), message + " Volviendo al menú...");
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, std::string("[LoadingScreen] La escena '") + target));
    // Covers the rest of the time the message stays up, the leaving of the room and the loading of
    // the menu.
    w.Run(3);
    EXPECT_EQ(w.engine->sceneManager().activeSceneName(), "MenuScene");
    EXPECT_FALSE(w.client().inRoom());
    GameObject* notice = w.engine->Find("Notice");
    ASSERT_NE(notice, nullptr);
    // The menu shows the message without the words about returning, which made sense only on the
    // loading screen.
    EXPECT_EQ(notice->GetComponent<Text>()->text, message);
  }
}

}  // namespace
}  // namespace vel::test
