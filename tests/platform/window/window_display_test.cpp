// These open a real window; window_screenshot_test.sh runs them on a virtual display.
#include "platform/window/window_module.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/ads/ads_module.h"
#include "platform/core/engine.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_module.h"
#include "platform/input/input_module.h"
#include "platform/log/log.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_module.h"
#include "platform/render/renderer.h"
#include "platform/render/texture.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_module.h"
#include "platform/window/png_file.h"

namespace vel {
namespace {

struct Greeting : Component {
  float volume = 0.75f;
  bool music = true;
  std::string name = "Rex";
  void OnGUI() override {
    Gui::Label({300, 10, 200, 40}, "Hello, мир");
    Gui::Box({10, 60, 220, 150}, "Options");
    Gui::Button({20, 90, 200, 30}, "Reset");
    volume = Gui::HorizontalSlider({20, 130, 200, 20}, volume, 0, 1);
    music = Gui::Toggle({20, 155, 200, 20}, music, "Music");
    name = Gui::TextField({20, 180, 200, 24}, name);
  }
};

// Renders a hand-driven camera whenever another camera is about to draw its object, as a planar
// reflection does.
struct RendersMirror : Component, WillRenderObjectReceiver {
  Camera* mirror = nullptr;
  void OnWillRenderObject(Camera& c) override {
    if (mirror && &c != mirror) mirror->Render();
  }
};

std::size_t LinesWith(const LogCapture& log, std::string_view fragment) {
  std::size_t n = 0;
  for (const LogLine& l : log.lines())
    if (l.text.find(fragment) != std::string::npos) ++n;
  return n;
}

struct Rgb {
  int r, g, b;
};

class WindowDisplayTest : public testing::Test {
protected:
  void SetUp() override {
    if (!DisplayAvailable()) GTEST_SKIP() << "needs a display (window_screenshot_test.sh runs these under Xvfb)";
    RegisterInput(engine);
    ui = &RegisterUI(engine);
    RegisterRender(engine);
    RegisterGui(engine);
    GameObject& cam = engine.CreateGameObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.transform().SetPosition({0, 0, -10});
    camera = &cam.AddComponent<Camera>();
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = {0.2f, 0.4f, 0.6f, 1};
    canvas = &engine.CreateGameObject("Canvas");
    canvas->AddComponent<Canvas>();
  }
  void Open() {
    WindowSettings s;
    s.width = 640;
    s.height = 360;
    s.captureFrames = true;
    s.audio = false;
    std::string error;
    window = OpenWindow(engine, s, &error);
    ASSERT_TRUE(window) << error;
  }
  GameObject& Place(const std::string& name, Rect r) {
    GameObject& g = engine.CreateGameObject(name, &canvas->transform());
    RectTransform& rt = EnsureRectTransform(g);
    rt.SetAnchors({0, 0}, {0, 0});
    rt.SetPivot({0, 0});
    rt.SetSizeDelta(r.size());
    rt.SetAnchoredPosition(r.position());
    return g;
  }
  // From the top-left, as the picture is stored.
  Rgb Pixel(int x, int y) const {
    const RgbaImage& f = window->lastFrame();
    const std::uint8_t* p = f.row(y) + x * 4;
    return {p[0], p[1], p[2]};
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Step(0.02f);
  }
  static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

  Engine engine;
  UIModule* ui = nullptr;
  Camera* camera = nullptr;
  GameObject* canvas = nullptr;
  WindowModule* window = nullptr;
};

TEST_F(WindowDisplayTest, CamerasCanvasesAndTheGuiAreDrawnIntoTheWindow) {
  GameObject& cube = CreatePrimitive(engine, PrimitiveType::Cube, "Cube");
  cube.transform().SetPosition({1, 0.5f, 0});
  auto red = std::make_shared<Material>();
  red->SetColor(Color::red);
  cube.GetComponent<MeshRenderer>()->SetSharedMaterial(red);
  Image& panel = Place("Panel", {20, 20, 100, 60}).AddComponent<Image>();
  panel.color = Color::green;
  engine.CreateGameObject("Greeting").AddComponent<Greeting>();
  Open();
  Frames(3);

  const RgbaImage& f = window->lastFrame();
  const Vector2 size = window->drawableSize();
  ASSERT_EQ(f.width, static_cast<int>(size.x));
  ASSERT_EQ(f.height, static_cast<int>(size.y));
  EXPECT_EQ(engine.GetModule<RenderModule>()->screen.width, f.width);
  EXPECT_EQ(ui->screenSize(), size);
  EXPECT_GE(window->framesPresented(), 3);

  // The clear colour where nothing is drawn.
  const Rgb corner = Pixel(f.width - 5, f.height / 2);
  EXPECT_NEAR(corner.r, 51, 2);
  EXPECT_NEAR(corner.g, 102, 2);
  EXPECT_NEAR(corner.b, 153, 2);
  // The cube where the camera's own matrices put it, lit but red.
  const Vector3 at = camera->WorldToScreenPoint({1, 0.5f, 0});
  const Rgb c = Pixel(static_cast<int>(at.x), f.height - 1 - static_cast<int>(at.y));
  EXPECT_GT(c.r, 100);
  EXPECT_LT(c.g * 2, c.r);
  EXPECT_LT(c.b * 2, c.r);
  // The overlay image, 20 px in from the bottom-left corner.
  const Rgb p = Pixel(70, f.height - 1 - 50);
  EXPECT_EQ(p.r, 0);
  EXPECT_EQ(p.g, 255);
  EXPECT_EQ(p.b, 0);
  // The GUI label: light text pixels on the clear colour.
  int lit = 0;
  for (int y = 10; y < 50; ++y)
    for (int x = 300; x < 500; ++x)
      if (Pixel(x, y).r > 150) ++lit;
  EXPECT_GT(lit, 40);
  // The GUI button in its skin's colour, over its box.
  const Color face = engine.GetModule<GuiModule>()->skin().button.normal.background;
  ASSERT_GE(face.a, 0.99f);
  const Rgb button = Pixel(25, 95);
  EXPECT_NEAR(button.r, face.r * 255, 2);
  EXPECT_NEAR(button.g, face.g * 255, 2);
  EXPECT_NEAR(button.b, face.b * 255, 2);

  engine.Destroy(&cube);
  Frames(2);
  const Rgb gone = Pixel(static_cast<int>(at.x), f.height - 1 - static_cast<int>(at.y));
  EXPECT_NEAR(gone.r, 51, 2);

  const std::filesystem::path shot = std::filesystem::path(testing::TempDir()) / "veldarra-window-shot.png";
  std::string error;
  ASSERT_TRUE(window->SaveScreenshot(shot, &error)) << error;
  const std::optional<RgbaImage> back = ReadImageFile(shot);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->pixels, f.pixels);
  // VELDARRA_KEEP_SHOT=1 leaves the picture in the test temp folder for looking at.
  if (!std::getenv("VELDARRA_KEEP_SHOT")) std::filesystem::remove(shot);
}

TEST_F(WindowDisplayTest, ACameraWithATargetDrawsIntoItsTextureAndTheWaterShowsIt) {
  LogCapture log(false);
  // A water surface under the camera: the lower half of the view.
  GameObject& water = CreatePrimitive(engine, PrimitiveType::Plane, "Water");
  water.transform().SetPosition({0, -2, 10});
  water.transform().SetLocalScale({10, 1, 10});
  auto waterMat = std::make_shared<Material>("Water");
  waterMat->SetColor({0.1f, 0.3f, 0.5f, 1});
  water.GetComponent<MeshRenderer>()->SetSharedMaterial(waterMat);
  // The mirror draws only its red clear colour, by hand, into its texture.
  Camera& mirror = engine.CreateGameObject("Mirror").AddComponent<Camera>();
  mirror.SetEnabled(false);
  mirror.clearFlags = CameraClearFlags::SolidColor;
  mirror.backgroundColor = {1, 0, 0, 1};
  mirror.cullingMask = 0;
  mirror.targetTexture = std::make_shared<RenderTexture>(64, 64, 24);
  // First a reflection texture that no camera draws: plain water and one log line.
  waterMat->SetTexture("_ReflectionRT", std::make_shared<RenderTexture>(64, 64, 24));
  Open();
  Frames(3);
  const RgbaImage& f = window->lastFrame();
  const int x = f.width / 2, y = f.height * 3 / 4;
  const Rgb plain = Pixel(x, y);
  EXPECT_GT(plain.b, plain.r + 40) << "the water's own colour";
  EXPECT_EQ(LinesWith(log, "reflection texture was never drawn"), 1u);

  // A camera rendered by hand without a target has nowhere to go: skipped, one log line.
  Camera& loose = engine.CreateGameObject("Loose").AddComponent<Camera>();
  loose.SetEnabled(false);
  loose.clearFlags = CameraClearFlags::SolidColor;
  loose.backgroundColor = {0, 1, 0, 1};
  for (int i = 0; i < 2; ++i) {
    loose.Render();
    Frames(1);
  }
  EXPECT_LT(Pixel(f.width - 5, f.height / 4).g, 150) << "the loose camera did not paint the screen";
  EXPECT_EQ(LinesWith(log, "has no target texture"), 1u);

  // Now the water reads the mirror's texture, drawn before the screen's view every frame.
  water.AddComponent<RendersMirror>().mirror = &mirror;
  waterMat->SetTexture("_ReflectionRT", mirror.targetTexture);
  Frames(2);
  const Rgb mirrored = Pixel(x, y);
  EXPECT_GT(mirrored.r, plain.r + 60) << "the red reflection on the water";
  EXPECT_GT(mirrored.r, mirrored.b);
  const Rgb sky = Pixel(f.width - 5, f.height / 4);
  EXPECT_NEAR(sky.r, 51, 2) << "above the water the screen's clear colour, not the mirror's";
  EXPECT_NEAR(sky.b, 153, 2);
}

TEST_F(WindowDisplayTest, WindowEventsReachTheGame) {
  Button& button = Place("Play", {100, 100, 120, 60}).AddComponent<Button>();
  button.gameObject().AddComponent<Image>();
  int clicks = 0;
  button.onClick.AddListener([&] { ++clicks; });
  Open();
  Frames(2);
  const int height = static_cast<int>(window->drawableSize().y);

  // A left click on the button, in window coordinates from the top-left.
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 160;
  e.button.y = height - 130;
  Push(e);
  Frames(1);
  e.type = SDL_MOUSEBUTTONUP;
  Push(e);
  Frames(2);
  EXPECT_EQ(clicks, 1);

  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_w;
  Push(key);
  Frames(1);
  Input& input = *FindInput(engine);
  EXPECT_TRUE(input.GetKey(KeyCode::W));
  EXPECT_GT(input.GetAxisRaw("Vertical"), 0);

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Push(quit);
  Frames(1);
  EXPECT_TRUE(engine.quitRequested());
}

TEST_F(WindowDisplayTest, ANewWindowSizeReachesTheScreenTheUiAndTheGui) {
  Open();
  Frames(1);
  SDL_Window* w = SDL_GL_GetCurrentWindow();
  ASSERT_TRUE(w);
  SDL_SetWindowSize(w, 500, 300);
  for (int i = 0; i < 50 && ui->screenSize().x != 500; ++i) {
    SDL_Delay(10);
    Frames(1);
  }
  EXPECT_EQ(ui->screenSize(), Vector2(500, 300));
  EXPECT_EQ(engine.GetModule<GuiModule>()->screenSize(), Vector2(500, 300));
  EXPECT_EQ(engine.GetModule<RenderModule>()->screen.height, 300);
  EXPECT_EQ(window->lastFrame().width, 500);
}

// A simulated ad while it plays: the game and its interface under a dark shade, the ad's
// panel in the middle with its countdown; once it closes the game shows again.
TEST_F(WindowDisplayTest, APlayingAdCoversTheGameWithItsCountdown) {
  SimulatedAdOptions options;
  options.clock = [this] { return engine.time().realtimeSinceStartup; };
  auto provider = std::make_unique<SimulatedAdProvider>(options);
  SimulatedAdProvider& ads = *provider;
  engine.AddModule<AdsModule>(std::move(provider));
  Image& hud = Place("Hud", {20, 20, 100, 60}).AddComponent<Image>();  // bottom-left
  hud.color = Color::green;
  Open();
  std::shared_ptr<RewardedAd> ad;
  ads.Load("unit", [&](std::shared_ptr<RewardedAd> a, std::optional<AdError>) { ad = std::move(a); });
  Frames(60);
  ASSERT_NE(ad, nullptr);
  Frames(2);
  const Rgb before = Pixel(60, 310);
  EXPECT_GT(before.g, 200) << "the interface shows before the ad";
  ad->Show([](const Reward&) {});
  Frames(30);  // 0.6 s into the five-second countdown
  ASSERT_TRUE(ads.adOnScreen());

  auto near = [](Rgb p, Rgb want, int tolerance) {
    return std::abs(p.r - want.r) <= tolerance && std::abs(p.g - want.g) <= tolerance &&
           std::abs(p.b - want.b) <= tolerance;
  };
  const Rgb panel = Pixel(170, 80);
  EXPECT_TRUE(near(panel, {245, 184, 46}, 12)) << panel.r << "," << panel.g << "," << panel.b;
  const Rgb shade = Pixel(60, 310);
  EXPECT_LT(shade.g, 40) << "the interface is under the shade";
  EXPECT_LT(Pixel(620, 340).b, 40) << "so is the sky";
  int ink = 0;  // the title and the countdown's digit
  for (int y = 80; y < 280; ++y)
    for (int x = 170; x < 470; ++x) ink += Pixel(x, y).r < 100;
  EXPECT_GT(ink, 300);
  if (const char* dir = std::getenv("VELDARRA_SCREENSHOT_DIR")) {
    std::string error;
    EXPECT_TRUE(window->SaveScreenshot(std::filesystem::path(dir) / "window_test_ad.png", &error)) << error;
  }

  Frames(250);
  EXPECT_FALSE(ads.adOnScreen());
  EXPECT_GT(Pixel(60, 310).g, 200) << "the game shows again once the ad closes";
}

}  // namespace
}  // namespace vel
