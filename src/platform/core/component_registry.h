#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <variant>

#include "platform/core/field_visitor.h"

namespace vel {

class Component;
class Engine;

// Argument of a scene-wired call.
using CallArgument = std::variant<std::monostate, int, float, bool, std::string>;

// Component types by name (scene data, cloning) and the methods that scene data may wire to
// buttons and events.
class ComponentRegistry {
public:
  using Factory = std::function<std::unique_ptr<Component>()>;
  using Method = std::function<void(Component&, const CallArgument&)>;

  template <class T>
  void Register(std::string name) {
    Add(typeid(T), std::move(name), [] { return std::unique_ptr<Component>(std::make_unique<T>()); },
        [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; });
  }
  // Remembers a type added from code so that clones of it can be made; keeps a registered name.
  void Learn(const std::type_info& type, Factory factory);

  // void Method() or void Method(Arg) with Arg int, float, bool or std::string.
  template <class T>
  void RegisterMethod(std::string name, void (T::*method)()) {
    AddMethod(typeid(T), std::move(name), [method](Component& c, const CallArgument&) {
      (static_cast<T&>(c).*method)();
    });
  }
  template <class T, class Arg>
  void RegisterMethod(std::string name, void (T::*method)(Arg)) {
    using Plain = std::remove_cvref_t<Arg>;
    AddMethod(typeid(T), std::move(name), [method](Component& c, const CallArgument& a) {
      const Plain* v = std::get_if<Plain>(&a);
      (static_cast<T&>(c).*method)(v ? *v : Plain{});
    });
  }

  std::unique_ptr<Component> Create(std::string_view name) const;
  std::unique_ptr<Component> Create(const std::type_info& type) const;
  bool Has(std::string_view name) const { return byName_.count(std::string(name)) > 0; }
  std::string_view NameOf(const std::type_info& type) const;
  // Finds a method registered for the component's type or one of its registered bases.
  const Method* FindMethod(const Component& target, std::string_view method) const;

private:
  struct TypeEntry {
    std::string name;
    Factory factory;
    std::map<std::string, Method, std::less<>> methods;
    bool (*is)(const Component&) = nullptr;
  };
  void Add(const std::type_info& type, std::string name, Factory factory, bool (*is)(const Component&));
  void AddMethod(const std::type_info& type, std::string name, Method method);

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
