// The reusable screen pieces: the frame animator, the one-time hint and the small behaviours,
// each on a bare engine with the UI and the device's preferences; then the demonstration scene
// with every piece, the call-to-action and the activity strip included, used by taps.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "backend/local_stores.h"
#include "fixtures/game_modules.h"
#include "frontend/gif_simulator.h"
#include "frontend/notificacion_movimiento.h"
#include "frontend/screen_behaviours.h"
#include "frontend/tutorial_gif_one_time.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene_manager.h"
#include "platform/log/log.h"
#include "platform/storage/temp_dir.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_module.h"

namespace vel {
namespace {

constexpr float kStep = 0.0625f;  // exact in binary: frame times add up without drift

std::vector<Asset<Sprite>> Frames(int n) {
  std::vector<Asset<Sprite>> frames;
  for (int i = 0; i < n; ++i) {
    auto s = std::make_shared<Sprite>();
    s->name = "F" + std::to_string(i);
    frames.emplace_back(s, s->name);
  }
  return frames;
}

class ScreenBehaviours : public testing::Test {
protected:
  ScreenBehaviours() {
    RegisterUI(engine);
    RegisterLocalStores(engine, dir.path());
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine.Step(kStep);
  }
  std::string Shown(const Image& image) const { return image.sprite ? image.sprite->name : "-"; }
  // The picture shown after each frame time of the animator, `count` times.
  std::vector<int> Sequence(GifSimulator& gif, int count) {
    std::vector<int> seen;
    const int stepsPerFrame = static_cast<int>(1.0f / gif.framesPerSecond / kStep + 0.5f);
    for (int i = 0; i < count; ++i) {
      Step(stepsPerFrame);
      seen.push_back(gif.CurrentFrame());
    }
    return seen;
  }
  GifSimulator& AddGif(int frames, std::function<void(GifSimulator&)> configure = {}) {
    GameObject& o = engine.CreateGameObject("Gif");
    o.AddComponent<Image>();
    o.SetActive(false);
    GifSimulator& gif = o.AddComponent<GifSimulator>();
    gif.gifFrames = Frames(frames);
    gif.framesPerSecond = 4;  // a frame every 0.25 s: four steps
    if (configure) configure(gif);
    o.SetActive(true);
    Step();  // enable and start
    return gif;
  }

  test::TempDir dir;
  Engine engine;
  LogCapture log{false};
};

TEST_F(ScreenBehaviours, TheFrameAnimatorPlaysItsSequences) {
  struct Case {
    const char* name;
    int frames;
    bool loop;
    int loopCount;
    bool pingPong;
    std::vector<int> want;
    bool playingAfter;
  };
  const std::vector<Case> cases = {
      {"forward loop", 3, true, 1, false, {1, 2, 0, 1, 2, 0}, true},
      {"ping-pong loop", 3, true, 1, true, {1, 2, 1, 0, 1, 2, 1, 0}, true},
      {"two passes", 3, false, 2, false, {1, 2, 0, 1, 2, 2, 2}, false},
      {"one ping-pong", 3, false, 1, true, {1, 2, 1, 0, 0, 0}, false},
      {"one frame ping-pong", 1, true, 1, true, {0, 0, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GifSimulator& gif = AddGif(c.frames, [&](GifSimulator& g) {
      g.loop = c.loop;
      g.loopCount = c.loopCount;
      g.reverseOnComplete = c.pingPong;
    });
    EXPECT_EQ(gif.CurrentFrame(), 0);
    EXPECT_EQ(Sequence(gif, static_cast<int>(c.want.size())), c.want);
    EXPECT_EQ(gif.IsPlaying(), c.playingAfter);
    EXPECT_EQ(Shown(*gif.gameObject().GetComponent<Image>()), "F" + std::to_string(gif.CurrentFrame()));
    engine.Destroy(&gif.gameObject());
    Step();
  }
}

TEST_F(ScreenBehaviours, TheFrameAnimatorStepsPausesAndReports) {
  GifSimulator& gif = AddGif(3, [](GifSimulator& g) { g.playOnStart = false; });
  EXPECT_FALSE(gif.IsPlaying());
  gif.PreviousFrame();
  EXPECT_EQ(gif.CurrentFrame(), 2);  // wraps
  gif.NextFrame();
  EXPECT_EQ(gif.CurrentFrame(), 0);
  gif.GoToFrame(7);  // out of range: nothing
  EXPECT_EQ(gif.CurrentFrame(), 0);
  gif.GoToFrame(1);
  EXPECT_EQ(gif.GetStatusInfo(), "Frame: 2/3 | FPS: 4 | Playing: False | Loop: 0");

  gif.TogglePlayPause();
  Step(5);  // one frame time
  EXPECT_EQ(gif.CurrentFrame(), 2);
  gif.TogglePlayPause();
  Step(20);
  EXPECT_EQ(gif.CurrentFrame(), 2);
  gif.Stop();
  EXPECT_EQ(gif.CurrentFrame(), 0);
  EXPECT_EQ(Shown(*gif.gameObject().GetComponent<Image>()), "F0");

  // A rate of 0 is raised to 0.1 frames per second, from the setter and from scene data alike.
  gif.SetSpeed(0);
  EXPECT_FLOAT_EQ(gif.FramesPerSecond(), 0.1f);
  GifSimulator& zero = AddGif(2, [](GifSimulator& g) { g.framesPerSecond = 0; });
  EXPECT_FLOAT_EQ(zero.FramesPerSecond(), 0.1f);
  Step(100);  // 6.25 s: still on the first frame
  EXPECT_EQ(zero.CurrentFrame(), 0);
  Step(70);  // past 10 s
  EXPECT_EQ(zero.CurrentFrame(), 1);
}

TEST_F(ScreenBehaviours, TheFrameAnimatorSaysWhatIsMissing) {
  GameObject& bare = engine.CreateGameObject("Bare");
  bare.AddComponent<GifSimulator>().gifFrames = Frames(2);
  Step();
  EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, "GifSimulator: No se encontró ningún componente Image"));
  GifSimulator& empty = AddGif(0);
  EXPECT_FALSE(empty.IsPlaying());
  EXPECT_TRUE(
      log.Contains(LogLevel::Error, "GifSimulator: No hay frames asignados. Asigna sprites en el array gifFrames."));
  GifSimulator& holes = AddGif(3, [](GifSimulator& g) { g.gifFrames[1].ptr = nullptr; });
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "GifSimulator: Frame 1 es null. Esto puede causar errores."));
  Step(4);  // the missing picture is skipped: the image keeps frame 0's
  EXPECT_EQ(holes.CurrentFrame(), 1);
  EXPECT_EQ(Shown(*holes.gameObject().GetComponent<Image>()), "F0");
}

class HintTest : public ScreenBehaviours {
protected:
  TutorialGifOneTime& AddHint(int frames, float frameTime = 0.1f) {
    button = &engine.CreateGameObject("Button").AddComponent<Button>();
    GameObject& pictureObject = engine.CreateGameObject("Hint");
    picture = &pictureObject.AddComponent<Image>();
    TutorialGifOneTime& hint = engine.CreateGameObject("HintOwner").AddComponent<TutorialGifOneTime>();
    hint.botonActivador = button;
    hint.imagenGif = picture;
    hint.framesGif = Frames(frames);
    hint.velocidadFrame = frameTime;
    Step();
    return hint;
  }
  PlayerPrefs& prefs() { return engine.GetModule<LocalStores>()->prefs(); }
  Button* button = nullptr;
  Image* picture = nullptr;
};

TEST_F(HintTest, TheHintPlaysOnTheFirstPressOnly) {
  TutorialGifOneTime& hint = AddHint(10);
  EXPECT_FALSE(picture->gameObject().activeSelf());
  button->Press();
  EXPECT_EQ(prefs().GetInt("TutorialMostrado", 0), 1);
  EXPECT_TRUE(picture->gameObject().activeSelf());
  EXPECT_EQ(Shown(*picture), "F0");
  // Fifty 0.1 s waits add up to just below 5 in single precision: 51 pictures. Each 0.1 s wait
  // lasts two 1/16 s frames here, so the hint ends after 102 frames.
  Step(100);
  EXPECT_TRUE(hint.playing());
  EXPECT_EQ(Shown(*picture), "F0");  // the list went round five times, then picture 0 again
  Step(3);
  EXPECT_FALSE(hint.playing());
  EXPECT_FALSE(picture->gameObject().activeSelf());
  button->Press();
  Step();
  EXPECT_FALSE(picture->gameObject().activeSelf());
}

TEST_F(HintTest, AHintAlreadyShownAddsNoListenerAndAZeroFrameTimeStillEnds) {
  prefs().SetInt("TutorialMostrado", 1);
  AddHint(3);
  button->Press();
  Step();
  EXPECT_FALSE(picture->gameObject().activeSelf());

  prefs().DeleteKey("TutorialMostrado");
  TutorialGifOneTime& stuck = AddHint(0, 0);
  button->Press();
  EXPECT_TRUE(picture->gameObject().activeSelf());  // no pictures: shown unchanged
  Step(120);                                        // past 5 s with the 0.1 s fallback
  EXPECT_FALSE(stuck.playing());
  EXPECT_FALSE(picture->gameObject().activeSelf());
  EXPECT_TRUE(log.ContainsSubstring(LogLevel::Warning, "velocidadFrame 0 no es positivo"));
}

TEST_F(ScreenBehaviours, DelayedButtonsWorkOnlyAfterTheDelay) {
  Button& b = engine.CreateGameObject("Play").AddComponent<Button>();
  int presses = 0;
  b.onClick.AddListener([&] { ++presses; });
  engine.CreateGameObject("Delay").AddComponent<ActivarBotonesConDelay>().botones = {Ref<Button>(&b)};
  Step();
  EXPECT_FALSE(b.interactable());
  Step(108);  // 6.8 s
  EXPECT_FALSE(b.interactable());
  b.Press();
  EXPECT_EQ(presses, 0);
  Step(6);
  EXPECT_TRUE(b.interactable());
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Botones activados después de 7 segundos"));
  b.Press();
  EXPECT_EQ(presses, 1);
}

TEST_F(ScreenBehaviours, UnparentingKeepsWhatItsFlagsSay) {
  struct Case {
    bool keepPosition, keepRotation, keepScale;
    Vector3 position;
    float yaw;
    Vector3 scale;
  };
  // Parent at (10, 0, 0), turned 90 degrees, scaled 2; child at local (1, 0, 0), scale 1.
  const std::vector<Case> cases = {
      {true, true, false, {10, 0, -2}, 90, {2, 2, 2}},  // detaching keeps the world size
      {true, true, true, {10, 0, -2}, 90, {2, 2, 2}},
      {false, true, false, {1, 0, 0}, 90, {1, 1, 1}},
      {false, false, false, {1, 0, 0}, 0, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    GameObject& parent = engine.CreateGameObject("Parent");
    parent.transform().SetPosition({10, 0, 0});
    parent.transform().SetRotation(Quaternion::Euler(0, 90, 0));
    parent.transform().SetLocalScale({2, 2, 2});
    GameObject& child = engine.CreateGameObject("Child");
    child.transform().SetParent(&parent.transform(), false);
    child.transform().SetLocalPosition({1, 0, 0});
    UnparentOnStart& u = engine.CreateGameObject("U").AddComponent<UnparentOnStart>();
    u.objectToUnparent = &child.transform();
    u.keepWorldPosition = c.keepPosition;
    u.keepWorldRotation = c.keepRotation;
    u.keepWorldScale = c.keepScale;
    Step();
    EXPECT_EQ(child.transform().parent(), nullptr);
    EXPECT_LT(Vector3::Distance(child.transform().position(), c.position), 1e-4f);
    EXPECT_NEAR(child.transform().eulerAngles().y, c.yaw, 1e-3f);
    EXPECT_LT(Vector3::Distance(child.transform().lossyScale(), c.scale), 1e-4f);
    EXPECT_TRUE(
        log.Contains(LogLevel::Info, "Objeto 'Child' desparentado de 'Parent' y movido a la raíz de la escena."));
    engine.Destroy(&parent);
    engine.Destroy(&child);
    Step();
  }
  UnparentOnStart& again = engine.CreateGameObject("U2").AddComponent<UnparentOnStart>();
  again.objectToUnparent = &engine.CreateGameObject("Root").transform();
  Step();
  EXPECT_TRUE(log.Contains(LogLevel::Info, "El objeto 'Root' ya no tiene padre."));
  engine.CreateGameObject("U3").AddComponent<UnparentOnStart>();
  Step();
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "UnparentOnStart: No se asignó ningún objeto para desparentar!"));
}

TEST_F(ScreenBehaviours, TheSpinMakesAFullTurnIn36Seconds) {
  GameObject& deco = engine.CreateGameObject("Deco");
  deco.AddComponent<GlobalSmoothRotation>();
  auto facing = [&] { return deco.transform().forward(); };
  Step(144);  // 9 s: a quarter turn, facing +x
  EXPECT_LT(Vector3::Distance(facing(), {1, 0, 0}), 1e-3f);
  Step(432);  // 36 s in all: facing +z again
  EXPECT_LT(Vector3::Distance(facing(), {0, 0, 1}), 1e-3f);
  engine.time().timeScale = 0;
  const Vector3 still = facing();
  Step(20);
  EXPECT_LT(Vector3::Distance(facing(), still), 1e-6f);
}

// The demonstration scene, used by taps as a player would: its data wires every piece.
TEST(ScreenBehavioursScene, EveryPieceWorksByTaps) {
  test::TempDir dir;
  EngineSettings settings;
  settings.assetRoot = std::filesystem::path(VELDARRA_SOURCE_DIR) / "assets";
  Engine engine(settings);
  test::RegisterGameModules(engine, dir.path());
  LogCapture log(false);
  ASSERT_TRUE(engine.sceneManager().LoadSceneNow("ScreenBehaviours"));
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) engine.Step(kStep);
  };
  auto shown = [&](const char* path) { return engine.Find(path) != nullptr; };
  UIModule& ui = *engine.GetModule<UIModule>();
  frames(2);

  EXPECT_EQ(engine.Find("Badge")->transform().parent(), nullptr);  // detached to the root
  EXPECT_FALSE(shown("Canvas/HintImage"));
  GifSimulator& gif = *engine.Find("Canvas/GifImage")->GetComponent<GifSimulator>();
  EXPECT_TRUE(gif.IsPlaying());

  ui.Tap("Canvas/DelayedButton");  // locked for 3 s
  frames(2);
  EXPECT_FALSE(shown("Canvas/Unlocked"));
  EXPECT_TRUE(ui.Tap("Canvas/PlayPauseButton"));
  frames(2);
  EXPECT_FALSE(gif.IsPlaying());
  const int frame = gif.CurrentFrame();
  EXPECT_TRUE(ui.Tap("Canvas/NextButton"));
  frames(2);
  EXPECT_EQ(gif.CurrentFrame(), (frame + 1) % 3);

  EXPECT_TRUE(ui.Tap("Canvas/HintButton"));
  frames(2);
  EXPECT_TRUE(shown("Canvas/HintImage"));
  frames(44);  // 3 s in all
  EXPECT_TRUE(ui.Tap("Canvas/DelayedButton"));
  frames(2);
  EXPECT_TRUE(shown("Canvas/Unlocked"));
  EXPECT_FALSE(shown("Canvas/HintImage"));  // the two-second hint is over
  EXPECT_TRUE(ui.Tap("Canvas/HintButton"));
  frames(2);
  EXPECT_FALSE(shown("Canvas/HintImage"));  // once only

  // The tabs: each shows its panel and hides the other; both start shown and switch at once.
  EXPECT_EQ(engine.Find("Canvas/TabAButton/Text")->GetComponent<Text>()->text, "Tab A");
  EXPECT_TRUE(ui.Tap("Canvas/TabBButton"));
  frames(2);
  EXPECT_TRUE(shown("Canvas/PanelB"));
  EXPECT_FALSE(shown("Canvas/PanelA"));
  EXPECT_TRUE(ui.Tap("Canvas/TabAButton"));
  frames(2);
  EXPECT_TRUE(shown("Canvas/PanelA"));
  EXPECT_FALSE(shown("Canvas/PanelB"));

  // The call-to-action: the free button pulses between 0.8 and 1.2; it pops the offer in,
  // and the offer's close button shrinks it away.
  Transform& free = engine.Find("Canvas/FreeButton")->transform();
  float smallest = 2, largest = 0;
  for (int i = 0; i < 32; ++i) {  // one whole pulse
    frames(1);
    smallest = std::min(smallest, free.localScale().x);
    largest = std::max(largest, free.localScale().x);
  }
  EXPECT_NEAR(smallest, 0.8f, 0.01f);
  EXPECT_NEAR(largest, 1.2f, 0.01f);
  EXPECT_EQ(engine.Find("Canvas/FreeButton/Text")->GetComponent<Text>()->text, "Free!");
  EXPECT_FALSE(shown("Canvas/OfferPanel"));
  EXPECT_TRUE(ui.Tap("Canvas/FreeButton"));
  frames(6);
  ASSERT_TRUE(shown("Canvas/OfferPanel"));
  EXPECT_FLOAT_EQ(engine.Find("Canvas/OfferPanel")->transform().localScale().x, 1);
  EXPECT_EQ(engine.Find("Canvas/OfferPanel/InfoText")->GetComponent<Text>()->text,
            "Panel Opened!\nThis is the panel content.");
  EXPECT_TRUE(ui.Tap("Canvas/OfferPanel/CloseButton"));
  frames(6);
  EXPECT_FALSE(shown("Canvas/OfferPanel"));

  // The activity strip: a line about every 2 to 4 s, each moving right from the spawn point
  // at 150 units a second, each empty or one of the two kinds of message.
  Transform& strip = engine.Find("Canvas/FeedStrip")->transform();
  std::vector<GameObject*> lines;
  for (int i = 0; i < strip.childCount(); ++i)
    if (strip.GetChild(i)->gameObject().GetComponent<NotificacionMovimiento>())
      lines.push_back(&strip.GetChild(i)->gameObject());
  EXPECT_GE(lines.size(), 2u);  // about 7 s so far
  EXPECT_LE(lines.size(), 4u);
  EXPECT_FALSE(shown("Canvas/FeedStrip/LineTemplate"));
  const float oldest = lines[0]->GetComponent<RectTransform>()->anchoredPosition().x;
  EXPECT_GT(oldest, -660 + 150 * 6.5f);
  for (GameObject* line : lines) {
    const std::string& message = line->GetComponentInChildren<Text>()->text;
    EXPECT_TRUE(message.empty() || message.starts_with("🦖 <color=#4CAF50>") ||
                message.starts_with("💰 <color=#FFD700>"))
        << message;
  }

  for (const LogLine& l : log.lines()) EXPECT_EQ(l.level, LogLevel::Info) << l.text;
}

}  // namespace
}  // namespace vel
