// The rewarded-ads panel of the menu scene, used by clicks: with no database configured it
// offers nothing and logs no error; pointed at the local stack its buttons play the simulated
// ad and pay, also after the menu has been loaded again.
#include <gtest/gtest.h>

#include "../backend/backend_world.h"
#include "fixtures/game_modules.h"
#include "platform/ads/ads_module.h"
#include "platform/core/engine.h"
#include "platform/http/http_module.h"
#include "platform/log/log.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_module.h"
#include "progression/ad_mob_reward_manager.h"

namespace vel::test {
namespace {

// The menu has no terrain, so its graphics settings warn that there is no grass to set: expected.
bool IsMenuGrassWarning(const LogLine& l) {
  // Level and full text must both match, so any other warning still counts as a problem.
  return l.level == LogLevel::Warning &&
         l.text == "No se encontraron terrenos en la escena para aplicar configuración de hierba";
}

constexpr const char* kPanel = "Canvas/SelectionPanel/AdRewardsPanel/";

class AdRewardsMenuTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The HTTP module is registered separately on top of the game engine, because Frames looks it
    // up on every call.
    engine = MakeGameEngine(dir.path());
    RegisterHttp(*engine);
    ads = static_cast<SimulatedAdProvider*>(&engine->GetModule<AdsModule>()->service());
  }
  // Frames of 0.05 s, waiting for the requests in flight.
  void Frames(int n) {
    // Engine time advances by exactly 0.05 s per frame, while the requests run in real time.
    // Waiting up to 0.2 s for activity keeps the frames from running out before a local answer
    // arrives.
    HttpModule& http = *engine->GetModule<HttpModule>();
    for (int i = 0; i < n; ++i) {
      engine->Step(0.05f);
      if (http.client().inFlight() > 0) http.client().WaitForActivity(0.2);
    }
  }
  std::string Label(const std::string& path) {
    GameObject* g = engine->Find(path);
    Text* t = g ? g->GetComponentInChildren<Text>(true) : nullptr;
    // A missing object or text gives a readable mismatch in the comparison instead of a crash.
    return t ? t->text : "<none>";
  }
  void Click(const std::string& path) {
    GameObject* g = engine->Find(path);
    // A failed ASSERT returns from Click only, so the calling test continues.
    ASSERT_NE(g, nullptr) << path;
    UIModule& ui = *engine->GetModule<UIModule>();
    ASSERT_TRUE(ui.Tap(*g));
    // The tap needs frames to be carried out; at most 20 are spent on it, one second of engine
    // time.
    for (int i = 0; i < 20 && ui.tapPending(); ++i) Frames(1);
  }
  std::string Problems() const {
    std::string out;
    // The texts are joined rather than counted, so a failed comparison with the empty string
    // prints what was logged.
    for (const LogLine& l : log.lines())
      if (l.level != LogLevel::Info && !IsMenuGrassWarning(l)) out += l.text + "\n";
    return out;
  }

  TempDir dir;
  LogCapture log{false};
  // Declared after the directory and the log capture, the engine is destroyed before them.
  std::unique_ptr<Engine> engine;
  SimulatedAdProvider* ads = nullptr;
};

TEST_F(AdRewardsMenuTest, WithoutADatabaseThePanelOffersNothingAndLogsNoError) {
  ASSERT_TRUE(engine->sceneManager().LoadSceneNow("MenuScene"));
  Frames(10);
  AdMobRewardManager* manager = AdMobRewardManager::Instance(*engine);
  ASSERT_NE(manager, nullptr);
  EXPECT_FALSE(manager->isSystemReady);
  EXPECT_EQ(Label(std::string(kPanel) + "SilverAdButton"), "Sistema no listo");
  EXPECT_FALSE(engine->Find(std::string(kPanel) + "GoldAdButton")->GetComponent<Button>()->interactable());
  EXPECT_EQ(Label(std::string(kPanel) + "FreeText"), "Free!");
  // Without a row there is no daily limit yet, so both numbers are zero.
  EXPECT_EQ(Label(std::string(kPanel) + "SilverCounter"), "0 - 0");
  EXPECT_EQ(Problems(), "");
  EXPECT_EQ(ads->loadCalls(), 1) << "the selection screen's own ad, none of the manager's";
}

TEST_F(AdRewardsMenuTest, AClickPlaysTheAdAndPaysAlsoAfterTheMenuLoadsAgain) {
  const StackAddress& stack = SharedStack();
  VELDARRA_REQUIRE_STACK(stack);
  ASSERT_TRUE(engine->sceneManager().LoadSceneNow("MenuScene"));
  DatabaseManager* db = engine->FindObjectOfType<DatabaseManager>();
  ASSERT_NE(db, nullptr);
  // The address and key are set before the first frame is stepped, so the reads made during the
  // frames go to the local stack.
  db->supabaseUrl = stack.url;
  db->supabaseAnonKey = stack.key;
  AdMobRewardManager* manager = AdMobRewardManager::Instance(*engine);
  ASSERT_NE(manager, nullptr);
  // Up to 200 frames, ten seconds of engine time. If the ad never loads, the loop just ends and
  // the checks below report it.
  for (int i = 0; i < 200 && !manager->isSilverAdLoaded; ++i) Frames(1);
  ASSERT_TRUE(manager->isSystemReady);
  ASSERT_EQ(Label(std::string(kPanel) + "SilverAdButton"), "Ver Anuncio");
  EXPECT_EQ(Label(std::string(kPanel) + "SilverCounter"), "5 - 5");
  EXPECT_EQ(Label(std::string(kPanel) + "SilverRewardText"), "Get 75 Silver");
  const int silver = db->GetSilverValue();

  Click(std::string(kPanel) + "SilverAdButton");
  Frames(2);
  EXPECT_TRUE(ads->adOnScreen()) << "the simulated provider's ad plays over the menu";
  // 110 frames are 5.5 seconds, a little more than the ad's five. The loop after them allows for
  // the payment's requests and stops as soon as the balance moves.
  Frames(110);
  for (int i = 0; i < 100 && db->GetSilverValue() == silver; ++i) Frames(1);
  EXPECT_FALSE(ads->adOnScreen());
  EXPECT_EQ(db->GetSilverValue(), silver + 75);

  EXPECT_EQ(Label(std::string(kPanel) + "SilverCounter"), "4 - 5");

  // The menu again (as when coming back from the game): one manager, serving the new buttons.
  ASSERT_TRUE(engine->sceneManager().LoadSceneNow("MenuScene"));
  // The panel's objects are new and start without the manager's state; these frames let it fill
  // them in.
  Frames(5);
  EXPECT_EQ(engine->FindObjectsOfType<AdMobRewardManager>().size(), 1u);
  // The same object must have survived the load, with its count of 4. The database manager pointer
  // from before is used again below too, so it has to outlive the scene as well.
  EXPECT_EQ(AdMobRewardManager::Instance(*engine), manager);
  EXPECT_EQ(Label(std::string(kPanel) + "SilverCounter"), "4 - 5");
  ASSERT_EQ(Label(std::string(kPanel) + "GoldAdButton"), "Ver Anuncio");
  const int oro = db->GetOroValue();
  // This presses the new panel's button, which shows that the surviving manager is wired to it and
  // not to the old one.
  Click(std::string(kPanel) + "GoldAdButton");
  Frames(110);
  for (int i = 0; i < 100 && db->GetOroValue() == oro; ++i) Frames(1);
  EXPECT_EQ(db->GetOroValue(), oro + 4);
  EXPECT_EQ(Label(std::string(kPanel) + "GoldCounter"), "4 - 5");
}

}  // namespace
}  // namespace vel::test
