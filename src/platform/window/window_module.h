#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/engine_module.h"
#include "platform/math/vector2.h"

namespace vel {

class Engine;
struct RgbaImage;

struct WindowSettings {
  std::string title = "Veldarra";
  int width = 1280;  // window size in window coordinates
  int height = 720;
  bool resizable = true;
  // Keep a copy of each presented frame, for SaveScreenshot.
  bool captureFrames = false;
  bool audio = true;
  std::filesystem::path fontDir = "/usr/share/fonts/truetype/dejavu";
};

// Whether a window system is there to open a window on (DISPLAY or WAYLAND_DISPLAY is set).
bool DisplayAvailable();

// The windowed backend: an SDL window with an OpenGL 3.3 context.
//   Start of the frame: window events are pumped into the input module's queue through its
//     backend (keys, text, mouse, wheel, fingers; the left button also as a finger; the
//     keyboard stand-ins of KeyControls), and window changes reach the game: closing quits,
//     a new size goes to the screen, UI and GUI, focus and minimising to the components.
//   End of the frame (after the GUI pass): the 3D views of the render module, the canvases
//     and the GUI's controls are drawn and presented; the mixer's new sounds go to the device.
class WindowModule final : public EngineModule {
public:
  struct Impl;
  explicit WindowModule(std::unique_ptr<Impl> impl);  // made by OpenWindow
  ~WindowModule() override;

  void EarlyUpdate(Engine& engine) override;
  void EndFrame(Engine& engine) override;

  // The drawable's size in pixels (what the screen size is set to).
  Vector2 drawableSize() const;
  long framesPresented() const;
  // The last presented frame (rows from the top); empty unless frames are captured.
  const RgbaImage& lastFrame() const;
  // Writes the last presented frame as PNG. False (and *error) without a captured frame or
  // when the file cannot be written.
  bool SaveScreenshot(const std::filesystem::path& file, std::string* error = nullptr) const;
  bool audioOpen() const;

private:
  std::unique_ptr<Impl> impl_;
};

// Opens the window and its GL context, sets the screen size from it, installs the window's
// input backend (adding the input module when missing) and adds the window module. Call it
// after the other modules are registered: it must draw after their end of frame. Null (and *error) when no window can be
// opened; the engine then stays headless.
WindowModule* OpenWindow(Engine& engine, const WindowSettings& settings = {}, std::string* error = nullptr);

}  // namespace vel
