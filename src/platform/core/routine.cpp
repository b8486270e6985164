/*
 * Drives coroutines cooperatively: Start and Resume pass an entry to Run, which resumes its
 * innermost frame until that frame waits or the whole chain ends. Awaiting a child routine, or
 * finishing one, moves control directly between frames and updates the shared task, so the next
 * Run continues at the right depth. A wait stores its state in that task, and Ready later tests it
 * against the current phase. Stopping marks an entry; Compact erases it once no routine is on the
 * stack.
 */
#include "platform/core/routine.h"

#include <algorithm>
#include <exception>

#include "platform/core/time.h"
#include "platform/log/log.h"

namespace vel {

namespace {
// Frame times are sums of float steps; a wait of 0.1 s after five 0.02 s frames must be over.
constexpr double kWaitTolerance = 1e-5;
// The scheduler whose routines are running; wait deadlines are measured on its clocks.
RoutineScheduler* g_running = nullptr;
}  // namespace

RoutineScheduler* RoutineScheduler::current() { return g_running; }

// A finished child resumes its parent within the same Run. `current` must move to the parent
// first, or a later Run would resume a frame that has ended. A top-level routine has no parent, so
// the no-op handle returns control to Run.
std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
  auto& p = h.promise();
  if (p.parent) {
    if (p.task) p.task->current = p.parent;
    return p.parent;
  }
  return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
  if (task) task->failed = true;
  try {
    throw;
  } catch (const std::exception& e) {
    Debug::LogError(std::string("Routine stopped by an exception: ") + e.what());
  } catch (...) {
    Debug::LogError("Routine stopped by an exception");
  }
}

// The child was created suspended, so returning its handle is what starts it. It takes over the
// parent's task, so waits inside it reach the same scheduler entry.
std::coroutine_handle<> Routine::ChildAwaiter::await_suspend(Handle parent) noexcept {
  auto& cp = child.promise();
  cp.task = parent.promise().task;
  cp.parent = parent;
  if (cp.task) cp.task->current = child;
  return child;
}

// The deadline is fixed when this is called, not when the result is awaited: 0.5 s requested at
// time 12 ends at 12.5.
detail::WaitAwaiter WaitForSeconds(float seconds) {
  RoutineScheduler* s = RoutineScheduler::current();
  const double now = s ? s->time().time : 0;
  return {{WaitKind::GameTime, now + seconds, {}}};
}

detail::WaitAwaiter WaitForSecondsRealtime(float seconds) {
  RoutineScheduler* s = RoutineScheduler::current();
  const double now = s ? s->time().realtimeSinceStartup : 0;
  return {{WaitKind::RealTime, now + seconds, {}}};
}

RoutineScheduler::~RoutineScheduler() { entries_.clear(); }

RoutineId RoutineScheduler::Start(Component* owner, Routine routine) {
  if (!routine.valid() || routine.done()) return 0;
  auto entry = std::make_unique<Entry>();
  entry->id = nextId_++;
  entry->owner = owner;
  entry->root = std::move(routine);
  // The task lives in a heap-allocated entry, so this pointer survives growth of `entries_`, even
  // when the routine starts others.
  entry->root.handle().promise().task = &entry->task;
  entry->task.current = entry->root.handle();
  Entry& e = *entry;
  entries_.push_back(std::move(entry));
  Run(e);
  // Read the result before Compact, which may free the entry behind `e`.
  const RoutineId id = e.id;
  const bool finished = e.root.done() || e.stopped;
  Compact();
  return finished ? 0 : id;
}

void RoutineScheduler::Stop(RoutineId id) {
  for (auto& e : entries_)
    if (e->id == id) e->stopped = true;
  Compact();
}

void RoutineScheduler::StopAll(const Component* owner) {
  for (auto& e : entries_)
    if (e->owner == owner) e->stopped = true;
  Compact();
}

size_t RoutineScheduler::running() const {
  return static_cast<size_t>(
      std::count_if(entries_.begin(), entries_.end(), [](auto& e) { return !e->stopped && !e->root.done(); }));
}

size_t RoutineScheduler::runningFor(const Component* owner) const {
  return static_cast<size_t>(std::count_if(
      entries_.begin(), entries_.end(), [&](auto& e) { return e->owner == owner && !e->stopped && !e->root.done(); }));
}

bool RoutineScheduler::Ready(const Entry& e, Phase phase) const {
  const WaitState& w = e.task.wait;
  switch (phase) {
    case Phase::FixedUpdate: return w.kind == WaitKind::FixedUpdate;
    case Phase::EndOfFrame: return w.kind == WaitKind::EndOfFrame;
    case Phase::Update:
      switch (w.kind) {
        case WaitKind::NextFrame: return true;
        case WaitKind::GameTime: return time_.time >= w.until - kWaitTolerance;
        case WaitKind::RealTime: return time_.realtimeSinceStartup >= w.until - kWaitTolerance;
        // An empty predicate counts as a wait that is over, so the routine isn't stuck.
        case WaitKind::Until: return !w.predicate || w.predicate();
        case WaitKind::While: return !w.predicate || !w.predicate();
        default: return false;
      }
  }
  return false;
}

void RoutineScheduler::Run(Entry& e) {
  RoutineScheduler* previous = g_running;
  g_running = this;
  ++depth_;
  e.running = true;
  // Clear the old wait before resuming; the next awaiter fills it in during the resume.
  e.task.wait = {};
  e.task.current.resume();
  e.running = false;
  --depth_;
  // Restoring the previous scheduler keeps `current()` right for an outer routine that called
  // Start.
  g_running = previous;
  if (e.task.failed) e.stopped = true;
}

void RoutineScheduler::Resume(Phase phase) {
  // Routines started while resuming wait for the next pass.
  const size_t n = entries_.size();
  for (size_t i = 0; i < n && i < entries_.size(); ++i) {
    Entry& e = *entries_[i];
    if (e.stopped || e.running || e.root.done()) continue;
    if (!Ready(e, phase)) continue;
    Run(e);
  }
  Compact();
}

void RoutineScheduler::Compact() {
  if (depth_ > 0) return;  // never destroy a frame that is on the stack
  std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) { return e->stopped || e->root.done(); });
}

}  // namespace vel
