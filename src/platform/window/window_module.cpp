/*
 * Opens an SDL window with an OpenGL 3.3 core context and joins it to the engine as a module that
 * feeds input in and puts finished frames on screen. During a frame, the input backend pumps SDL
 * events into a shared WindowEvents, EarlyUpdate turns what was noted there into engine calls, and
 * EndFrame draws the scene, then the 2D list, and swaps. OpenWindow builds the pieces in
 * dependency order and hands them to the module in one Impl, whose destructor takes them down
 * while the GL context still exists.
 */
#include "platform/window/window_module.h"

#include <SDL.h>
// Has to be defined before the GL header is included, since that is when the header decides
// whether to declare prototypes for the extension functions.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <cstdlib>
#include <optional>

#include "platform/ads/ads_module.h"
#include "platform/core/engine.h"
#include "platform/gui/gui_module.h"
#include "platform/input/input_module.h"
#include "platform/log/log.h"
#include "platform/render/camera.h"
#include "platform/render/render_module.h"
#include "platform/ui/ui_module.h"
#include "platform/window/ad_overlay.h"
#include "platform/window/audio_output.h"
#include "platform/window/gl_scene_renderer.h"
#include "platform/window/imgui_layer.h"
#include "platform/window/key_controls.h"
#include "platform/window/png_file.h"
#include "platform/window/sdl_events.h"
#include "platform/window/texture_cache.h"
#include "platform/window/ui_painter.h"

namespace vel {

// A variable that is set but empty counts as absent, so DISPLAY="" with no WAYLAND_DISPLAY gives
// false.
bool DisplayAvailable() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* v = std::getenv(name);
    if (v && *v) return true;
  }
  return false;
}

namespace {

// What the window's event pump shares between the input backend (which the input module owns
// and calls first in the frame) and the window module.
struct WindowEvents {
  Engine* engine = nullptr;
  // Cleared when the window's Impl is destroyed. The input backend holds its own share of this
  // struct and may outlive the window; a later Pump then returns before it touches the engine
  // pointer or SDL.
  bool alive = true;
  SdlEventTranslator translator;
  KeyControls keys;
  // Frame number of the latest pump. EarlyUpdate compares it with the current frame to avoid
  // draining SDL twice in one frame.
  long pumpedFrame = -1;
  bool quit = false;
  bool sizeChanged = false;
  // Empty means no change since EarlyUpdate last looked. Only the latest state is kept: focus lost
  // and regained within one pump leaves true, and the engine gets a single call.
  std::optional<bool> focused;
  std::optional<bool> minimized;

  // Drains SDL's queue completely. Events the translator accepts become input; of the rest, quit
  // and a few window events are only recorded here, and EarlyUpdate acts on them later in the
  // frame.
  void Pump(InputQueue& queue) {
    if (!alive) return;
    pumpedFrame = engine->time().frameCount;
    InputQueue fresh;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (translator.Translate(e, fresh)) continue;
      if (e.type == SDL_QUIT) {
        quit = true;
      } else if (e.type == SDL_WINDOWEVENT) {
        switch (e.window.event) {
          case SDL_WINDOWEVENT_SIZE_CHANGED: sizeChanged = true; break;
          case SDL_WINDOWEVENT_FOCUS_GAINED: focused = true; break;
          case SDL_WINDOWEVENT_FOCUS_LOST: focused = false; break;
          case SDL_WINDOWEVENT_MINIMIZED: minimized = true; break;
          case SDL_WINDOWEVENT_RESTORED: minimized = false; break;
          default: break;
        }
      }
    }
    // The batch is collected in a local queue first because it is used twice: forwarded to the
    // caller's queue, then given to the key controls, which run once the raw events are already in
    // that queue.
    const std::vector<InputEvent> events = fresh.Take();
    for (const InputEvent& ev : events) queue.Queue(ev);
    keys.Process(*engine, events, queue);
  }
};

class SdlInputBackend final : public InputBackend {
public:
  explicit SdlInputBackend(std::shared_ptr<WindowEvents> events) : events_(std::move(events)) {}
  void Poll(InputQueue& queue) override { events_->Pump(queue); }
  bool touchSupported() const override { return true; }
  bool mousePresent() const override { return true; }

private:
  std::shared_ptr<WindowEvents> events_;
};

}  // namespace

// Everything the window owns. It also has to survive being half built: when OpenWindow fails
// midway, this destructor runs with the later members still null, which is why each release below
// is guarded or harmless on null.
struct WindowModule::Impl {
  Engine* engine = nullptr;
  WindowSettings settings;
  SDL_Window* window = nullptr;
  SDL_GLContext gl = nullptr;
  std::shared_ptr<WindowEvents> events = std::make_shared<WindowEvents>();
  std::unique_ptr<GlSceneRenderer> scene;
  std::unique_ptr<ImGuiLayer> imgui;
  std::unique_ptr<TextureCache> textures;
  std::unique_ptr<AudioOutput> audio;
  UiPainter painter;
  RgbaImage frame;
  long presented = 0;
  // The cursor state last applied to SDL. Both optionals start empty, which differs from any
  // value, so the first EarlyUpdate that finds an Input applies its state even if it is the
  // default.
  std::optional<CursorLockMode> lock;
  std::optional<bool> cursorVisible;
  bool sdlStarted = false;
  Uint64 openedAt = 0;

  ~Impl() {
    events->alive = false;
    // Skipped when nothing was presented, as after a failed open. For example, 600 frames over
    // 10000 ms are logged as 10.0 s and 60 per second.
    if (presented > 0) {
      const double seconds = static_cast<double>(SDL_GetTicks64() - openedAt) / 1000.0;
      Debug::Log("Window: {0} frames in {1:F1} s ({2:F0} per second)", presented, seconds,
                 seconds > 0 ? static_cast<double>(presented) / seconds : 0.0);
    }
    // GL objects are released in the context that is current, so it is made current before the
    // renderers and textures go, and it is deleted only after them.
    if (window && gl) SDL_GL_MakeCurrent(window, gl);
    textures.reset();
    imgui.reset();
    scene.reset();
    audio.reset();
    if (gl) SDL_GL_DeleteContext(gl);
    if (window) SDL_DestroyWindow(window);
    // Only what was started: a full SDL_Quit would also unload the session-bus library SDL
    // loaded for itself, leaving that library's own allocations stranded.
    if (sdlStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }

  Vector2 Drawable() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
  }

  // Window size and drawable size can differ on high-DPI displays: an 800x600 window may have
  // 1600x1200 pixels. The translator gets both, while the engine's screen size is the pixel one.
  void ApplySize() {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    const Vector2 d = Drawable();
    events->translator.SetSizes({static_cast<float>(ww), static_cast<float>(wh)}, d);
    float dpi = 96;
    const int display = SDL_GetWindowDisplayIndex(window);
    // The order matters: a negative display index stops the test before the DPI query. A failed
    // query or a value that is not positive, NaN included, falls back to 96.
    if (display < 0 || SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) != 0 || !(dpi > 0)) dpi = 96;
    SetScreenSize(*engine, static_cast<int>(d.x), static_cast<int>(d.y), dpi);
  }
};

WindowModule::WindowModule(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
WindowModule::~WindowModule() = default;

Vector2 WindowModule::drawableSize() const { return impl_->Drawable(); }
long WindowModule::framesPresented() const { return impl_->presented; }
const RgbaImage& WindowModule::lastFrame() const { return impl_->frame; }
bool WindowModule::audioOpen() const { return impl_->audio != nullptr; }

// Fails with a message until a frame has been captured, which needs captureFrames set and at least
// one EndFrame with a non-empty drawable.
bool WindowModule::SaveScreenshot(const std::filesystem::path& file, std::string* error) const {
  if (impl_->frame.pixels.empty()) {
    if (error) *error = file.string() + ": no frame was captured";
    return false;
  }
  return WritePng(file, impl_->frame, error);
}

void WindowModule::EarlyUpdate(Engine& engine) {
  Impl& s = *impl_;
  WindowEvents& ev = *s.events;
  if (ev.pumpedFrame != engine.time().frameCount) {
    // The input module did not poll this frame (none, or another backend): pump here so the
    // window stays responsive; its input waits for the next frame.
    InputQueue late;
    ev.Pump(late);
    if (InputModule* in = engine.GetModule<InputModule>())
      for (const InputEvent& e : late.Take()) in->queue().Queue(e);
  }
  // Each noted change is cleared as it is handled, so it reaches the engine once rather than on
  // every following frame.
  if (ev.quit) {
    ev.quit = false;
    engine.RequestQuit(0);
  }
  if (ev.sizeChanged) {
    ev.sizeChanged = false;
    s.ApplySize();
  }
  if (ev.focused) {
    engine.SetApplicationFocused(*ev.focused);
    ev.focused.reset();
  }
  if (ev.minimized) {
    engine.SetApplicationPaused(*ev.minimized);
    ev.minimized.reset();
  }
  if (Input* input = FindInput(engine)) {
    const CursorState& c = input->cursor;
    // SDL is called only on a change. Locked gives relative motion plus a grab, None gives
    // neither, and any other state grabs the pointer but keeps absolute positions. The translator
    // is told the mode so that it matches what SDL reports.
    if (s.lock != c.lockState) {
      s.lock = c.lockState;
      const bool locked = c.lockState == CursorLockMode::Locked;
      SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE);
      SDL_SetWindowGrab(s.window, c.lockState == CursorLockMode::None ? SDL_FALSE : SDL_TRUE);
      ev.translator.relativeMouse = locked;
    }
    if (s.cursorVisible != c.visible) {
      s.cursorVisible = c.visible;
      SDL_ShowCursor(c.visible ? SDL_ENABLE : SDL_DISABLE);
    }
  }
}

void WindowModule::EndFrame(Engine& engine) {
  Impl& s = *impl_;
  // Comes before the size check below, so sound is still updated in frames where nothing is drawn.
  if (s.audio) s.audio->Update(engine);
  SDL_GL_MakeCurrent(s.window, s.gl);
  const Vector2 size = s.Drawable();
  const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
  if (w <= 0 || h <= 0) return;  // minimised
  const float dt = engine.time().unscaledDeltaTime;
  const double now = engine.time().realtimeSinceStartup;

  s.scene->Draw(engine, w, h);
  // Pictures of the UI may show what a camera drew into a named target this frame.
  for (const GlSceneRenderer::NamedTarget& t : s.scene->NamedTargets())
    s.textures->SetExternal(t.name, t.texture, t.width, t.height);
  // One list collects the whole 2D layer, and later entries cover earlier ones: canvases, then
  // immediate-mode controls, then a playing ad.
  DrawList2D list;
  s.painter.PaintCanvases(engine, *s.imgui, dt, now, list);
  if (GuiModule* gui = engine.GetModule<GuiModule>()) {
    // Stays outside the window when there is no Input, so no control at the origin appears
    // hovered.
    Vector2 mouse{-1, -1};
    bool held = false;
    if (const Input* input = FindInput(engine)) {
      // Input measures y from the bottom and the GUI from the top: with a height of 600, y = 150
      // becomes 450.
      mouse = {input->mousePosition().x, size.y - input->mousePosition().y};
      held = input->GetMouseButton(0);
    }
    s.painter.PaintGui(*gui, *s.imgui, mouse, held, now, list);
  }
  // A playing ad covers the game and its controls, as a full-screen ad does.
  if (AdsModule* ads = engine.GetModule<AdsModule>()) PaintAdOverlay(ads->service(), *s.imgui, size, list);
  s.imgui->Draw(list, w, h, dt, *s.textures);

  // Must run before the swap, after which the back buffer's contents are undefined.
  if (s.settings.captureFrames) {
    RgbaImage& f = s.frame;
    f.width = w;
    f.height = h;
    // Four bytes per pixel, so 800x600 takes 1,920,000 bytes. The casts come before the
    // multiplication so that it is done in size_t rather than int.
    f.pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, f.pixels.data());
    // glReadPixels returns the bottom row first, while the image is stored top row first.
    FlipRows(f);
    // Alpha left over from blending would make parts of a saved picture see-through, so each pixel
    // is set opaque.
    for (size_t i = 3; i < f.pixels.size(); i += 4) f.pixels[i] = 255;
  }
  SDL_GL_SwapWindow(s.window);
  ++s.presented;
}

// Returns null and fills `error` on failure. The input backend and the module are registered only
// after the last step that can fail, so a failed open leaves neither behind in the engine.
WindowModule* OpenWindow(Engine& engine, const WindowSettings& settings, std::string* error) {
  auto fail = [&](std::string why) -> WindowModule* {
    if (error) *error = std::move(why);
    return nullptr;
  };
  if (!DisplayAvailable()) return fail("no display (DISPLAY and WAYLAND_DISPLAY are not set)");
  // Fingers and the mouse are told apart here, not by the window system.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  auto impl = std::make_unique<WindowModule::Impl>();
  impl->engine = &engine;
  impl->settings = settings;
  impl->events->engine = &engine;
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail(std::string("video: ") + SDL_GetError());
  impl->sdlStarted = true;
  impl->openedAt = SDL_GetTicks64();
  // These attributes affect only windows and contexts created afterwards, so they precede both
  // creations.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN;
  if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
  impl->window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  settings.width, settings.height, flags);
  if (!impl->window) return fail(std::string("window: ") + SDL_GetError());
  impl->gl = SDL_GL_CreateContext(impl->window);
  if (!impl->gl) return fail(std::string("OpenGL 3.3: ") + SDL_GetError());
  // The swap interval and the renderers created below work on the current context, so this has to
  // come first.
  SDL_GL_MakeCurrent(impl->window, impl->gl);
  const RenderModule* render = engine.GetModule<RenderModule>();
  SDL_GL_SetSwapInterval(render && render->quality.vSyncCount > 0 ? 1 : 0);

  std::string why;
  impl->scene = GlSceneRenderer::Create(&why);
  if (!impl->scene) return fail("3D renderer: " + why);
  impl->imgui = ImGuiLayer::Create(settings.fontDir, &why);
  if (!impl->imgui) return fail("2D renderer: " + why);
  impl->textures = std::make_unique<TextureCache>(engine.resources());
  // Missing sound is not an error: it is logged, `audio` stays null, and the window runs silent.
  if (settings.audio) {
    impl->audio = AudioOutput::Open(&why);
    if (!impl->audio) Debug::Log("Window: no sound output (" + why + ")");
  }
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  Debug::Log(std::string("Window: OpenGL ") + (version ? version : "?") + " on " + (renderer ? renderer : "?") +
             (impl->audio ? ", sound through " + impl->audio->driver() : std::string()));

  SDL_StartTextInput();
  // Sets the screen size right away, without waiting for a size event.
  impl->ApplySize();
  InputModule& input = RegisterInput(engine);
  input.SetBackend(std::make_unique<SdlInputBackend>(impl->events));
  // A projector that already has a ray function is left in place.
  if (UIModule* ui = engine.GetModule<UIModule>(); ui && !ui->cameraProjector().screenPointToRay) {
    // World canvases are hit through the cameras' own projections.
    CameraProjector p;
    // For a component that is not a Camera, the ray starts at its position and follows its forward
    // axis, ignoring the screen point; the other function returns the world point unchanged.
    p.screenPointToRay = [](const Component& c, Vector2 point) {
      const auto* camera = dynamic_cast<const Camera*>(&c);
      return camera ? camera->ScreenPointToRay({point.x, point.y, 0})
                    : Ray(c.transform().position(), c.transform().forward());
    };
    p.worldToScreenPoint = [](const Component& c, const Vector3& world) {
      const auto* camera = dynamic_cast<const Camera*>(&c);
      return camera ? camera->WorldToScreenPoint(world) : world;
    };
    ui->SetCameraProjector(std::move(p));
  }
  return &engine.AddModule<WindowModule>(std::move(impl));
}

}  // namespace vel
