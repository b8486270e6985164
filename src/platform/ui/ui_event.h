#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/component_registry.h"
#include "platform/core/engine.h"
#include "platform/core/event.h"
#include "platform/log/log.h"

namespace vel {

// PersistentCall::mode for a wired call that receives the event's own argument (a slider
// wired to OnVolumeChanged(float)); modes 0-4 pass the call's fixed argument.
inline constexpr int kDynamicCallMode = 5;

using ListenerId = std::uintptr_t;

// A UI event (click, value changed, end edit). Two kinds of listeners:
//   - wired calls from scene data (`persistentCalls`): copied with the object, kept by
//     RemoveAllListeners;
//   - listeners added from code: not copied, all dropped by RemoveAllListeners.
// Invoke runs the wired calls first, in order, then the code-added ones in the order added.
// A listener may add or remove listeners while the event runs; added ones run next time.
template <class... Args>
class UIEvent {
public:
  using Listener = std::function<void(Args...)>;

  UIEvent() = default;
  // A copy carries the wired calls only (like an object copy); code-added listeners stay.
  UIEvent(const UIEvent& o) : persistentCalls(o.persistentCalls) {}
  UIEvent& operator=(const UIEvent& o) {
    persistentCalls = o.persistentCalls;
    return *this;
  }

  ListenerId AddListener(Listener fn) {
    const ListenerId id = ++nextId_;
    runtime_.Add(this, id, std::move(fn));
    return id;
  }
  // Bound member: removable by the same object and method.
  template <class C>
  void AddListener(C* object, void (C::*method)(Args...)) {
    runtime_.Add(object, method);
  }
  void RemoveListener(ListenerId id) { runtime_.Remove(this, id); }
  template <class C>
  void RemoveListener(C* object, void (C::*method)(Args...)) {
    runtime_.Remove(object, method);
  }
  // Code-added listeners only; wired calls stay.
  void RemoveAllListeners() { runtime_.Clear(); }

  size_t listenerCount() const { return runtime_.count(); }
  int GetPersistentEventCount() const { return static_cast<int>(persistentCalls.size()); }

  void Invoke(Args... args) {
    // Copy: a wired call may rewire the event.
    const std::vector<PersistentCall> calls = persistentCalls;
    for (const PersistentCall& call : calls) InvokeWired(call, args...);
    runtime_.Invoke(args...);
  }

  template <class V>
  void Visit(V& v) {
    v("persistentCalls", persistentCalls);
  }

  std::vector<PersistentCall> persistentCalls;

private:
  static void InvokeWired(const PersistentCall& call, const Args&... args) {
    Component* target = call.target.get();
    if (!target) {
      Debug::LogWarning("Wired call '" + call.method + "' has no target");
      return;
    }
    const ComponentRegistry& registry = target->engine().components();
    if (call.mode != kDynamicCallMode) {
      call.Invoke(registry);
      return;
    }
    const ComponentRegistry::Method* m = registry.FindMethod(*target, call.method);
    if (!m) {
      Debug::LogWarning("Wired call: " + std::string(target->typeName()) + " has no method '" + call.method + "'");
      return;
    }
    (*m)(*target, Argument(args...));
  }
  static CallArgument Argument() { return std::monostate{}; }
  template <class A>
  static CallArgument Argument(const A& a) {
    using T = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<T, bool>) {
      return a;
    } else if constexpr (std::is_integral_v<T>) {
      return static_cast<int>(a);
    } else if constexpr (std::is_floating_point_v<T>) {
      return static_cast<float>(a);
    } else if constexpr (std::is_convertible_v<const T&, std::string>) {
      return std::string(a);
    } else {
      return std::monostate{};
    }
  }
  template <class A, class B, class... Rest>
  static CallArgument Argument(const A& a, const B&, const Rest&...) {
    return Argument(a);
  }

  Event<Args...> runtime_;
  ListenerId nextId_ = 0;
};

}  // namespace vel
