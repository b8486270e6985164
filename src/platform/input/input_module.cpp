/*
 * Turns queued device events into the per-frame state that Input exposes, and plays scripted steps
 * through the same queue. EarlyUpdate drives it all: it clears the last frame's edges, runs due
 * timeline steps, polls the backend, applies the events, then derives the simulated mouse and the
 * axes from the result. An Apply function returns false when its event would be a second
 * transition of one key or finger in this frame; such events collect in carried_ and are tried
 * first in the next frame. The derived steps must come last, since the axes read the keys and
 * mouse motion that the earlier steps leave behind.
 */
#include "platform/input/input_module.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/log/log.h"

namespace vel {

InputModule::InputModule() : backend_(std::make_unique<HeadlessInputBackend>()) {}

InputModule::~InputModule() = default;

// A null backend selects the headless one, so backend_ is never null and EarlyUpdate can use it
// without a check.
void InputModule::SetBackend(std::unique_ptr<InputBackend> backend) {
  backend_ = backend ? std::move(backend) : std::make_unique<HeadlessInputBackend>();
  if (backend_->touchSupported()) input_.SetTouchSupported(true);
  if (backend_->mousePresent()) input_.mousePresent_ = true;
}

// Besides the position in the list, this resets any hold left by a "waitFor" of the replaced
// timeline; otherwise the new clock would stand still from its second frame.
void InputModule::PlayTimeline(InputTimeline timeline) {
  timeline_ = std::move(timeline);
  nextStep_ = 0;
  timelineClock_ = 0;
  timelineFirstFrame_ = true;
  waitingSince_.reset();
}

// On failure the timeline that is playing goes on untouched, and the reason is logged even when
// the caller passes no error string.
bool InputModule::PlayTimelineFile(const std::filesystem::path& file, std::string* error) {
  std::string why;
  std::optional<InputTimeline> t = InputTimeline::LoadFile(file, &why);
  if (!t) {
    Debug::LogError("Input timeline " + why);
    if (error) *error = why;
    return false;
  }
  PlayTimeline(std::move(*t));
  return true;
}

void InputModule::StopTimeline() { timeline_.reset(); }

// ---------------------------------------------------------------- frame

void InputModule::EarlyUpdate(Engine& engine) {
  const float dt = engine.time().unscaledDeltaTime;
  now_ += dt;
  BeginFrame(now_);

  std::vector<InputEvent> pending;
  // The swap must empty carried_ before anything is applied: Apply treats an entry there as an
  // earlier event still waiting, so an old entry would block its own retry.
  pending.swap(carried_);
  // Steps run before the poll and before Take, so what they queue is applied in this same frame,
  // ahead of what the backend adds.
  PlayDueSteps(engine);
  backend_->Poll(queue_);
  std::vector<InputEvent> fresh = queue_.Take();
  // Older events go first to keep their order. For a released key that gets down, up, down in one
  // frame, the first down applies now, the up in the next frame and the second down in the one
  // after.
  for (auto* list : {&pending, &fresh})
    for (const InputEvent& e : *list)
      if (!Apply(e, now_)) carried_.push_back(e);

  // Runs before the axes so that motion and clicks made by a touch also reach the mouse axes and
  // the buttons bound to Mouse0.
  SimulateMouse(now_);
  UpdateAxes(dt);
  // The engine's own pause ends with the Pause key (the paused frame still reads input).
  if (engine.paused() && input_.GetKeyDown(KeyCode::Pause)) engine.SetPaused(false);
}

void InputModule::BeginFrame(double now) {
  (void)now;
  // Only the edges are cleared; `held` lasts until a release event arrives.
  for (auto& k : input_.keys_) k.down = k.up = k.changed = false;
  input_.mouseDelta_ = {};
  input_.scroll_ = {};
  input_.inputString_.clear();
  // Walks backwards so that an erase does not shift entries still to be visited. Both vectors lose
  // the same index, which keeps them parallel. An ended touch has been readable for one frame by
  // now.
  for (size_t i = input_.touches_.size(); i-- > 0;) {
    TouchPhase p = input_.touches_[i].phase;
    if (p == TouchPhase::Ended || p == TouchPhase::Canceled) {
      input_.touches_.erase(input_.touches_.begin() + static_cast<long>(i));
      input_.touchTracks_.erase(input_.touchTracks_.begin() + static_cast<long>(i));
    }
  }
  // A finger that stays down counts as stationary until an event of this frame moves it.
  for (size_t i = 0; i < input_.touches_.size(); ++i) {
    input_.touches_[i].phase = TouchPhase::Stationary;
    input_.touches_[i].deltaPosition = {};
    input_.touchTracks_[i].began = false;
  }
}

void InputModule::PlayDueSteps(Engine& engine) {
  if (!timeline_) return;
  const double dt = engine.time().unscaledDeltaTime;
  // The first frame adds no time, so steps at 0 run with the clock at exactly 0 however long that
  // frame took.
  if (timelineFirstFrame_)
    timelineFirstFrame_ = false;
  else if (waitingSince_)
    *waitingSince_ += dt;  // the clock stands while a "waitFor" holds it
  else
    timelineClock_ += dt;
  // Runs every step that is due, so a long frame catches up. The small tolerance absorbs rounding
  // in the summed frame times: a step at 0.5 runs with the clock at 0.4999995. timeline_ is tested
  // on each turn because a handler called by a step can stop the timeline.
  while (timeline_ && nextStep_ < timeline_->steps().size() &&
         timeline_->steps()[nextStep_].time <= timelineClock_ + 1e-6) {
    const InputStep& next = timeline_->steps()[nextStep_];
    // Leaving nextStep_ in place holds back all later steps, and the clock stands meanwhile. If a
    // wait at 2 s lasts 1.5 s, a step at 3 s still runs about one second after the wait ends.
    if (next.action == InputStep::Action::WaitFor && !WaitedFor(engine, next)) break;
    // Copied, with the index advanced first, because a handler may stop or replace the timeline
    // while the step runs; a reference would then dangle, and a later increment would skip the new
    // timeline's first step.
    InputStep step = timeline_->steps()[nextStep_++];
    RunStep(engine, step);
  }
  if (timeline_ && nextStep_ >= timeline_->steps().size()) timeline_.reset();
}

// Whether a "waitFor" step is over: its object shows, or its time-out has passed (logged).
bool InputModule::WaitedFor(Engine& engine, const InputStep& s) {
  if (engine.Find(s.target)) {
    waitingSince_.reset();
    return true;
  }
  // The count starts at 0 on the first failed look, so a time-out of 0 gives up in that same
  // frame.
  if (!waitingSince_) waitingSince_ = 0.0;
  if (*waitingSince_ + 1e-6 < s.timeout) return false;
  Debug::LogError("Input timeline: '{0}' did not show in {1} s", s.target, s.timeout);
  waitingSince_.reset();
  // A time-out counts as done too, so the timeline carries on after the error line.
  return true;
}

// Device actions only queue events and take effect when EarlyUpdate applies them. The UI and GUI
// actions call their handlers at once, before this frame's events are applied.
void InputModule::RunStep(Engine& engine, const InputStep& s) {
  using A = InputStep::Action;
  switch (s.action) {
    case A::Key: queue_.QueueKey(s.key, s.down); break;
    case A::Press:
      queue_.QueueKey(s.key, true);
      queue_.QueueKey(s.key, false);  // waits for the next frame
      break;
    case A::MouseButton:
      // The move is queued ahead of the button so that the press is seen at the new position.
      if (s.hasPosition) queue_.QueueMouseMove(s.position);
      queue_.QueueMouseButton(s.button, s.down);
      break;
    case A::MouseClick:
      if (s.hasPosition) queue_.QueueMouseMove(s.position);
      queue_.QueueMouseButton(s.button, true);
      queue_.QueueMouseButton(s.button, false);
      break;
    case A::MouseMove: queue_.QueueMouseMove(s.position); break;
    case A::MouseDelta: queue_.QueueMouseDelta(s.delta); break;
    case A::Scroll: queue_.QueueScroll(s.delta); break;
    case A::Touch: {
      Vector2 at = s.position;
      // Without a position the event happens where the finger is now, or at the mouse position if
      // that finger is not down.
      if (!s.hasPosition) {
        at = input_.mousePosition_;
        for (const Touch& t : input_.touches_)
          if (t.fingerId == s.fingerId) at = t.position;
      }
      if (s.phase != TouchPhase::Stationary) queue_.QueueTouch(s.fingerId, s.phase, at);
      break;
    }
    case A::Tap:
      queue_.QueueTouch(s.fingerId, TouchPhase::Began, s.position);
      queue_.QueueTouch(s.fingerId, TouchPhase::Ended, s.position);
      break;
    case A::Text: queue_.QueueText(s.text); break;
    case A::UiClick:
      if (!tapHandler_)
        Debug::LogError("Input timeline: 'click' needs the UI module");
      else if (!tapHandler_(s.target, s.hold))
        Debug::LogError("Input timeline: could not click '" + s.target + "'");
      break;
    case A::GuiButton:
      if (!guiPressHandler_)
        Debug::LogError("Input timeline: 'guiButton' needs the GUI module");
      else if (!guiPressHandler_(s.target))
        Debug::LogError("Input timeline: could not press GUI button '" + s.target + "'");
      break;
    case A::GuiField:
      if (!guiFieldHandler_)
        Debug::LogError("Input timeline: 'guiField' needs the GUI module");
      else if (!guiFieldHandler_(s.target, s.text))
        Debug::LogError("Input timeline: could not fill GUI field '" + s.target + "'");
      break;
    case A::Quit: engine.RequestQuit(s.exitCode); break;
    // A wait needs no work here, as its length is already part of its time; a "waitFor" was
    // settled by WaitedFor before it got here.
    case A::Wait:
    case A::WaitFor: break;
  }
}

// Returns true when the event is finished with, even if it was ignored, and false when it must be
// carried over. Codes out of range therefore return true, or they would be carried forever.
bool InputModule::ApplyButton(KeyCode key, bool down) {
  const int i = static_cast<int>(key);
  if (i <= 0 || i >= kKeyCodeCount) return true;
  Input::ButtonState& b = input_.keys_[i];
  if (b.held == down) return true;  // no change: a repeat or a release of a key not held
  if (b.changed) return false;
  b.changed = true;
  b.held = down;
  (down ? b.down : b.up) = true;
  return true;
}

bool InputModule::ApplyTouch(const InputEvent& e, double now) {
  auto& touches = input_.touches_;
  auto& tracks = input_.touchTracks_;
  auto it = std::find_if(touches.begin(), touches.end(), [&](const Touch& t) { return t.fingerId == e.fingerId; });
  const bool live = it != touches.end() && it->phase != TouchPhase::Ended && it->phase != TouchPhase::Canceled;
  const bool ending = e.phase == TouchPhase::Ended || e.phase == TouchPhase::Canceled;
  if (it == touches.end()) {
    // Only a begin may create a touch. Other phases for an unknown finger are dropped with one
    // warning per finger.
    if (e.phase != TouchPhase::Began) {
      Debug::LogWarningOnce(this, "finger:" + std::to_string(e.fingerId),
                            "Input: touch " + std::to_string(e.fingerId) + " moved or ended without beginning");
      return true;
    }
    Touch t;
    t.fingerId = e.fingerId;
    t.position = t.rawPosition = e.position;
    t.phase = TouchPhase::Began;
    touches.push_back(t);
    tracks.push_back({true, now});
    return true;
  }
  const size_t i = static_cast<size_t>(it - touches.begin());
  if (!live) return false;  // ended this frame; a new contact with this finger begins next frame
  // In the frame the touch began, this only corrects the position and adds no delta; in a later
  // frame it falls through to the move below.
  if (e.phase == TouchPhase::Began) {
    // A second "began" for a finger that is down: a move.
    if (tracks[i].began) {
      it->position = it->rawPosition = e.position;
      return true;
    }
  }
  if (ending && tracks[i].began) return false;  // let the game see the touch for one frame first
  const Vector2 delta = e.position - it->position;
  // Adds up over the frame: moves of 3 and 4 pixels give a delta of 7.
  it->deltaPosition += delta;
  it->position = e.position;
  it->deltaTime = static_cast<float>(now - tracks[i].lastChange);
  tracks[i].lastChange = now;
  // A move in the frame of the begin leaves the phase at Began, so the game does not miss the
  // start.
  if (ending)
    it->phase = e.phase;
  else if (!tracks[i].began)
    it->phase = TouchPhase::Moved;
  return true;
}

bool InputModule::Apply(const InputEvent& e, double now) {
  // Keep the order of transitions: once one event of a key or finger waits, later ones wait too.
  auto waiting = [&](auto same) {
    for (const InputEvent& c : carried_)
      if (c.kind == e.kind && same(c)) return true;
    return false;
  };
  switch (e.kind) {
    case InputEvent::Kind::Key:
      if (waiting([&](const InputEvent& c) { return c.key == e.key; })) return false;
      return ApplyButton(e.key, e.down);
    case InputEvent::Kind::MouseButton: {
      if (waiting([&](const InputEvent& c) { return c.button == e.button; })) return false;
      input_.mousePresent_ = true;
      std::optional<KeyCode> key = MouseButtonKey(e.button);
      // A button without a key code is consumed, not carried.
      return !key || ApplyButton(*key, e.down);
    }
    case InputEvent::Kind::MouseMove:
      input_.mousePresent_ = true;
      // Measured from the previous position and added, so a move of 5 pixels and relative motion
      // of 2 in one frame give 7.
      input_.mouseDelta_ += e.position - input_.mousePosition_;
      input_.mousePosition_ = e.position;
      return true;
    case InputEvent::Kind::MouseDelta:
      input_.mousePresent_ = true;
      input_.mouseDelta_ += e.delta;
      return true;
    case InputEvent::Kind::Scroll: input_.scroll_ += e.delta; return true;
    case InputEvent::Kind::Touch:
      if (waiting([&](const InputEvent& c) { return c.fingerId == e.fingerId; })) return false;
      // A further finger's begin is dropped while another touch is listed. Its later events then
      // find no touch and end in the warning of ApplyTouch.
      if (!input_.multiTouchEnabled && e.phase == TouchPhase::Began && !input_.touches_.empty() &&
          std::none_of(input_.touches_.begin(), input_.touches_.end(),
                       [&](const Touch& t) { return t.fingerId == e.fingerId; }))
        return true;  // one finger at a time
      return ApplyTouch(e, now);
    case InputEvent::Kind::Text:
      // Tests bytes, not characters. This is sound for UTF-8, where every byte of a multi-byte
      // character is 0x80 or above; tabs, line breaks and DEL are removed.
      for (unsigned char c : e.text)
        if (c >= 0x20 && c != 0x7f) input_.inputString_.push_back(static_cast<char>(c));
      return true;
  }
  return true;
}

// Follows one finger from its begin to its end. Further fingers do not move the mouse meanwhile,
// and one already down cannot take over later, because only a touch that began this frame is
// picked up.
void InputModule::SimulateMouse(double now) {
  (void)now;
  if (!input_.simulateMouseWithTouches) {
    simulatedFinger_.reset();
    return;
  }
  auto& touches = input_.touches_;
  if (!simulatedFinger_) {
    for (size_t i = 0; i < touches.size(); ++i) {
      if (!input_.touchTracks_[i].began) continue;
      simulatedFinger_ = touches[i].fingerId;
      input_.mouseDelta_ += touches[i].position - input_.mousePosition_;
      input_.mousePosition_ = touches[i].position;
      ApplyButton(KeyCode::Mouse0, true);
      return;
    }
    return;
  }
  auto it =
      std::find_if(touches.begin(), touches.end(), [&](const Touch& t) { return t.fingerId == *simulatedFinger_; });
  if (it == touches.end()) {
    simulatedFinger_.reset();
    return;
  }
  input_.mouseDelta_ += it->position - input_.mousePosition_;
  input_.mousePosition_ = it->position;
  // ApplyTouch never ends a touch in the frame it began, so this release falls in a later frame
  // than the press.
  if (it->phase == TouchPhase::Ended || it->phase == TouchPhase::Canceled) {
    ApplyButton(KeyCode::Mouse0, false);
    simulatedFinger_.reset();
  }
}

void InputModule::UpdateAxes(float dt) {
  for (Input::AxisState& a : input_.axes_) {
    const InputAxis& def = a.axis;
    const float sign = def.invert ? -1.0f : 1.0f;
    switch (def.source) {
      // Mouse and wheel values are already amounts per frame, so dt plays no part.
      case InputAxis::Source::MouseX: a.raw = a.value = a.smooth = input_.mouseDelta_.x * def.sensitivity * sign; break;
      case InputAxis::Source::MouseY: a.raw = a.value = a.smooth = input_.mouseDelta_.y * def.sensitivity * sign; break;
      case InputAxis::Source::Scroll: a.raw = a.value = a.smooth = input_.scroll_.y * def.sensitivity * sign; break;
      case InputAxis::Source::Keys: {
        auto held = [&](KeyCode k) { return input_.GetKey(k); };
        // Opposite keys held together cancel to 0, and the value then falls back at `gravity`.
        float target = 0;
        if (held(def.positive) || held(def.altPositive)) target += 1;
        if (held(def.negative) || held(def.altNegative)) target -= 1;
        float v = a.smooth;
        if (target != 0) {
          // With v at -0.6, the positive key held, sensitivity 3 and dt 0.1, snapping gives 0 and
          // then 0.3; without it the value would be -0.3.
          if (def.snap && v != 0 && (v > 0) != (target > 0)) v = 0;
          v = Mathf::MoveTowards(v, target, def.sensitivity * dt);
        } else {
          v = Mathf::MoveTowards(v, 0, def.gravity * dt);
        }
        a.smooth = v;
        a.raw = target * sign;
        // The dead zone and the inversion affect only the reported value. `smooth` keeps the small
        // steps; otherwise an axis moving less than `dead` per frame would never leave 0.
        a.value = (Mathf::Abs(v) < def.dead ? 0.0f : v) * sign;
        break;
      }
    }
  }
}

// ---------------------------------------------------------------- registration

InputModule& RegisterInput(Engine& engine) {
  if (InputModule* m = engine.GetModule<InputModule>()) return *m;
  return engine.AddModule<InputModule>();
}

// The result points into the module, so it is valid only as long as the module exists.
Input* FindInput(Engine& engine) {
  InputModule* m = engine.GetModule<InputModule>();
  return m ? &m->input() : nullptr;
}

}  // namespace vel
