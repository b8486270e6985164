#pragma once

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <variant>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/field_visitor.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector3.h"

namespace vel {

class Component;
class Engine;

// Argument of a registered method: a scene-wired call passes zero or one, a remote call any
// number of them.
using CallArgument = std::variant<std::monostate, int, float, bool, std::string, Vector3, Quaternion, std::vector<int>>;

// The kinds a registered method's parameters may have, one per CallArgument alternative.
enum class CallArgKind { None, Int, Float, Bool, Text, Vector3, Quaternion, IntList };
std::string_view CallArgKindName(CallArgKind kind);
inline CallArgKind KindOf(const CallArgument& a) { return static_cast<CallArgKind>(a.index()); }

namespace detail {
template <class P>
constexpr CallArgKind CallArgKindOf() {
  using Plain = std::remove_cvref_t<P>;
  if constexpr (std::is_same_v<Plain, int>)
    return CallArgKind::Int;
  else if constexpr (std::is_same_v<Plain, float>)
    return CallArgKind::Float;
  else if constexpr (std::is_same_v<Plain, bool>)
    return CallArgKind::Bool;
  else if constexpr (std::is_same_v<Plain, std::string>)
    return CallArgKind::Text;
  else if constexpr (std::is_same_v<Plain, Vector3>)
    return CallArgKind::Vector3;
  else if constexpr (std::is_same_v<Plain, Quaternion>)
    return CallArgKind::Quaternion;
  else if constexpr (std::is_same_v<Plain, std::vector<int>>)
    return CallArgKind::IntList;
  else
    static_assert(sizeof(P) == 0, "a registered method takes int, float, bool, text, Vector3, Quaternion or int lists");
}
}  // namespace detail

// A method registered beside a component's fields, callable by name.
class RegisteredMethod {
public:
  using Body = std::function<void(Component&, std::span<const CallArgument>)>;
  RegisteredMethod(std::vector<CallArgKind> parameters, bool remote, Body body)
      : parameters_(std::move(parameters)), remote_(remote), body_(std::move(body)) {}

  const std::vector<CallArgKind>& parameters() const { return parameters_; }
  // Reachable by remote calls from other devices.
  bool remoteCallable() const { return remote_; }
  // Exactly as many arguments as parameters, each of the parameter's kind.
  bool Accepts(std::span<const CallArgument> args) const;
  // Why `args` do not fit, or empty when they do.
  std::string Mismatch(std::span<const CallArgument> args) const;
  // Runs the method with arguments that fit; false (nothing runs) when they do not.
  bool Call(Component& target, std::span<const CallArgument> args) const;
  // A scene-wired call: at most one argument; a missing or mismatched one, and every further
  // parameter, take their kind's default value.
  void operator()(Component& target, const CallArgument& argument) const;

private:
  std::vector<CallArgKind> parameters_;
  bool remote_ = false;
  Body body_;
};

// Component types by name (scene data, cloning) and the methods that scene data may wire to
// buttons and events, or that remote calls may reach.
class ComponentRegistry {
public:
  using Factory = std::function<std::unique_ptr<Component>()>;
  using Method = RegisteredMethod;

  template <class T>
  void Register(std::string name) {
    Add(
        typeid(T), std::move(name),
        [] {
          auto made = std::make_unique<T>();
          made->framePhases_ = FramePhasesOf<T>();
          return std::unique_ptr<Component>(std::move(made));
        },
        [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; });
  }
  // Remembers a type added from code so that clones of it can be made; keeps a registered name.
  void Learn(const std::type_info& type, Factory factory);

  // void Method(Args...) with each Arg int, float, bool, std::string, Vector3, Quaternion or
  // std::vector<int> (by value or const reference). Scene data may wire it to events.
  template <class T, class... Args>
  void RegisterMethod(std::string name, void (T::*method)(Args...)) {
    AddMethod(typeid(T), std::move(name), MakeMethod<T, Args...>(method, false));
  }
  // The same, and reachable by remote calls from other devices. Nothing else is.
  template <class T, class... Args>
  void RegisterRemoteMethod(std::string name, void (T::*method)(Args...)) {
    AddMethod(typeid(T), std::move(name), MakeMethod<T, Args...>(method, true));
  }

  std::unique_ptr<Component> Create(std::string_view name) const;
  std::unique_ptr<Component> Create(const std::type_info& type) const;
  bool Has(std::string_view name) const { return byName_.count(std::string(name)) > 0; }
  std::string_view NameOf(const std::type_info& type) const;
  // Finds a method registered for the component's type or one of its registered bases.
  const Method* FindMethod(const Component& target, std::string_view method) const;
  // The same, among the methods registered as remote-callable only.
  const Method* FindRemoteMethod(const Component& target, std::string_view method) const;

private:
  struct TypeEntry {
    std::string name;
    Factory factory;
    std::map<std::string, Method, std::less<>> methods;
    bool (*is)(const Component&) = nullptr;
  };
  void Add(const std::type_info& type, std::string name, Factory factory, bool (*is)(const Component&));
  void AddMethod(const std::type_info& type, std::string name, Method method);
  const Method* Lookup(const Component& target, std::string_view method, bool remoteOnly) const;

  template <class T, class... Args>
  static Method MakeMethod(void (T::*method)(Args...), bool remote) {
    std::vector<CallArgKind> kinds{detail::CallArgKindOf<Args>()...};
    return Method(std::move(kinds), remote, [method](Component& c, std::span<const CallArgument> a) {
      Invoke<T, Args...>(static_cast<T&>(c), method, a, std::index_sequence_for<Args...>{});
    });
  }
  template <class T, class... Args, size_t... I>
  static void Invoke(T& target, void (T::*method)(Args...), [[maybe_unused]] std::span<const CallArgument> a,
                     std::index_sequence<I...>) {
    (target.*method)(std::get<std::remove_cvref_t<Args>>(a[I])...);
  }

  std::map<std::type_index, TypeEntry> byType_;
  std::map<std::string, std::type_index, std::less<>> byName_;
};

// A call wired in scene data: a target component, one of its registered methods, an argument.
struct PersistentCall {
  Ref<Component> target;
  std::string method;
  int mode = 0;  // 0 none, 1 int, 2 float, 3 string, 4 bool
  int intArgument = 0;
  float floatArgument = 0;
  std::string stringArgument;
  bool boolArgument = false;

  CallArgument argument() const;
  // False (with one log line) when the target is gone or the method is unknown.
  bool Invoke(const ComponentRegistry& registry) const;

  template <class V>
  void Visit(V& v) {
    v("target", target);
    v("method", method);
    v("mode", mode);
    v("intArgument", intArgument);
    v("floatArgument", floatArgument);
    v("stringArgument", stringArgument);
    v("boolArgument", boolArgument);
  }
};

}  // namespace vel
