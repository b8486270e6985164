#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vel {

class Component;
struct Time;

using RoutineId = std::uint64_t;

// What a routine waits for before the engine resumes it.
enum class WaitKind { None, NextFrame, FixedUpdate, EndOfFrame, GameTime, RealTime, Until, While };

struct WaitState {
  WaitKind kind = WaitKind::None;
  double until = 0;                 // GameTime: Time::time; RealTime: realtimeSinceStartup
  std::function<bool()> predicate;  // Until / While
};

// Shared by a top-level routine and every routine it awaits: which frame runs now, and its wait.
struct RoutineTask {
  std::coroutine_handle<> current;
  WaitState wait;
  bool failed = false;
};

// A cooperative routine: `Routine Blink() { co_await WaitForSeconds(0.5f); ... }`.
// Start it with Component::StartRoutine, or co_await it from another routine.
class Routine {
public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() noexcept {}
  };

  struct promise_type {
    RoutineTask* task = nullptr;
    std::coroutine_handle<> parent;
    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = o.handle_;
      o.handle_ = {};
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  bool valid() const { return static_cast<bool>(handle_); }
  bool done() const { return !handle_ || handle_.done(); }
  Handle handle() const { return handle_; }

  // Awaiting another routine runs it to its end inside the caller.
  struct ChildAwaiter {
    Handle child;
    bool await_ready() const noexcept { return !child || child.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume() const noexcept {}
  };
  ChildAwaiter operator co_await() && noexcept { return ChildAwaiter{handle_}; }
  ChildAwaiter operator co_await() & noexcept { return ChildAwaiter{handle_}; }

private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

namespace detail {
struct WaitAwaiter {
  WaitState state;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept {
    RoutineTask* task = h.promise().task;
    if (task) {
      task->wait = std::move(state);
      task->current = h;
    }
  }
  void await_resume() const noexcept {}
};
}  // namespace detail

// Resumes in the next frame's update pass.
inline detail::WaitAwaiter NextFrame() { return {{WaitKind::NextFrame, 0, {}}}; }
// Resumes after the next physics step, before the following fixed update.
inline detail::WaitAwaiter WaitForFixedUpdate() { return {{WaitKind::FixedUpdate, 0, {}}}; }
// Resumes at the end of this frame, after the GUI pass.
inline detail::WaitAwaiter WaitForEndOfFrame() { return {{WaitKind::EndOfFrame, 0, {}}}; }
// Scaled game seconds: stalls while the time scale is 0.
detail::WaitAwaiter WaitForSeconds(float seconds);
// Real seconds: runs whatever the time scale.
detail::WaitAwaiter WaitForSecondsRealtime(float seconds);
// Checked each frame after the update pass.
inline detail::WaitAwaiter WaitUntil(std::function<bool()> predicate) {
  return {{WaitKind::Until, 0, std::move(predicate)}};
}
inline detail::WaitAwaiter WaitWhile(std::function<bool()> predicate) {
  return {{WaitKind::While, 0, std::move(predicate)}};
}

// The engine's list of running routines, each owned by a component.
class RoutineScheduler {
public:
  enum class Phase { FixedUpdate, Update, EndOfFrame };

  explicit RoutineScheduler(const Time& time) : time_(time) {}
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Runs the routine at once up to its first wait. Returns 0 when it finished right away.
  RoutineId Start(Component* owner, Routine routine);
  void Stop(RoutineId id);
  void StopAll(const Component* owner);
  // Resumes the routines whose wait is over in this phase.
  void Resume(Phase phase);
  size_t running() const;
  size_t runningFor(const Component* owner) const;

  // The wait deadline clocks read at the moment a wait is made.
  const Time& time() const { return time_; }
  static RoutineScheduler* current();

private:
  struct Entry {
    RoutineId id;
    const Component* owner;
    Routine root;
    RoutineTask task;
    bool stopped = false;
    bool running = false;
  };
  bool Ready(const Entry& e, Phase phase) const;
  void Run(Entry& e);
  void Compact();

  const Time& time_;
  std::vector<std::unique_ptr<Entry>> entries_;
  RoutineId nextId_ = 1;
  int depth_ = 0;
};

}  // namespace vel
