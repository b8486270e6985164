#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine_module.h"
#include "platform/input/input.h"
#include "platform/input/input_backend.h"
#include "platform/input/input_timeline.h"

namespace vel {

// Runs first in every frame: moves last frame's key and touch phases on, plays the due steps
// of the scripted timeline, polls the backend, then applies the queued device events in order.
//
// One transition per key, button or finger per frame: a key that goes down and up within one
// frame reads down in this frame and up in the next (a touch that begins and ends likewise), so
// no press is ever lost between two frames.
class InputModule final : public EngineModule {
public:
  InputModule();
  ~InputModule() override;

  Input& input() { return input_; }
  const Input& input() const { return input_; }
  // Events for the next early update (tests and backends write here).
  InputQueue& queue() { return queue_; }

  void SetBackend(std::unique_ptr<InputBackend> backend);
  InputBackend& backend() { return *backend_; }

  // Starts a timeline from its beginning (replacing one that plays).
  void PlayTimeline(InputTimeline timeline);
  // Loads and starts a timeline file; false (and an error line) when it cannot be read.
  bool PlayTimelineFile(const std::filesystem::path& file, std::string* error = nullptr);
  void StopTimeline();
  bool timelinePlaying() const { return timeline_.has_value(); }
  // Seconds on the timeline's clock (0 on its first frame).
  double timelineTime() const { return timelineClock_; }

  // Timeline actions carried out by other modules, installed when they are registered.
  // Each returns false when the target cannot be found (the timeline logs it).
  using TapHandler = std::function<bool(std::string_view target, float holdSeconds)>;
  using GuiPressHandler = std::function<bool(std::string_view label)>;
  using GuiFieldHandler = std::function<bool(std::string_view field, std::string_view text)>;
  void SetTapHandler(TapHandler handler) { tapHandler_ = std::move(handler); }
  void SetGuiPressHandler(GuiPressHandler handler) { guiPressHandler_ = std::move(handler); }
  void SetGuiFieldHandler(GuiFieldHandler handler) { guiFieldHandler_ = std::move(handler); }

  void EarlyUpdate(Engine& engine) override;

private:
  void BeginFrame(double now);
  void PlayDueSteps(Engine& engine);
  void RunStep(Engine& engine, const InputStep& step);
  bool WaitedFor(Engine& engine, const InputStep& step);
  // False when the event must wait for the next frame.
  bool Apply(const InputEvent& e, double now);
  bool ApplyButton(KeyCode key, bool down);
  bool ApplyTouch(const InputEvent& e, double now);
  void SimulateMouse(double now);
  void UpdateAxes(float dt);

  Input input_;
  InputQueue queue_;
  std::vector<InputEvent> carried_;  // transitions that wait for the next frame
  std::unique_ptr<InputBackend> backend_;
  std::optional<InputTimeline> timeline_;
  size_t nextStep_ = 0;
  double timelineClock_ = 0;
  bool timelineFirstFrame_ = false;
  std::optional<double> waitingSince_;  // the clock held by a "waitFor" step: seconds held
  double now_ = 0;
  std::optional<int> simulatedFinger_;  // the touch that drives mouse button 0
  TapHandler tapHandler_;
  GuiPressHandler guiPressHandler_;
  GuiFieldHandler guiFieldHandler_;
};

// Adds the input module (once) to the engine.
InputModule& RegisterInput(Engine& engine);

// The engine's input state; null when no input module was registered.
Input* FindInput(Engine& engine);

}  // namespace vel
