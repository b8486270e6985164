/*
 * Keeps two maps, C++ type to entry and registered name to type, and uses them to make components,
 * name them and call their methods by name. Entries come from Add, Learn and AddMethod, so one may
 * lack a factory or a type test, and both are checked before use. A scene-wired call goes through
 * PersistentCall::Invoke, which finds the method and lets operator() replace an argument that does
 * not fit; RegisteredMethod::Call refuses such arguments instead.
 */
#include "platform/core/component_registry.h"

#include "platform/core/component.h"
#include "platform/log/log.h"

namespace vel {

// Registering a type again under another name drops the old name, and a name already taken moves
// to the newer type. Methods already in the entry are kept.
void ComponentRegistry::Add(const std::type_info& type, std::string name, Factory factory,
                            bool (*is)(const Component&)) {
  TypeEntry& e = byType_[type];
  if (!e.name.empty() && e.name != name) byName_.erase(e.name);
  e.name = name;
  e.factory = std::move(factory);
  e.is = is;
  byName_.insert_or_assign(std::move(name), std::type_index(type));
}

// A type first seen here is not put in byName_, so it can be created by type but not by name. It
// also gets no type test, so Lookup matches its methods by exact type only.
void ComponentRegistry::Learn(const std::type_info& type, Factory factory) {
  auto it = byType_.find(type);
  if (it != byType_.end()) {
    if (!it->second.factory) it->second.factory = std::move(factory);
    return;
  }
  TypeEntry& e = byType_[type];
  e.name = type.name();
  e.factory = std::move(factory);
}

void ComponentRegistry::AddMethod(const std::type_info& type, std::string name, Method method) {
  // Makes the entry if the type has none yet, so methods may be registered before their type. A
  // repeated method name replaces the earlier method.
  byType_[type].methods.insert_or_assign(std::move(name), std::move(method));
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) const {
  auto it = byName_.find(name);
  if (it == byName_.end()) return nullptr;
  auto t = byType_.find(it->second);
  if (t == byType_.end() || !t->second.factory) return nullptr;
  return t->second.factory();
}

std::unique_ptr<Component> ComponentRegistry::Create(const std::type_info& type) const {
  auto it = byType_.find(type);
  if (it == byType_.end() || !it->second.factory) return nullptr;
  return it->second.factory();
}

std::string_view ComponentRegistry::NameOf(const std::type_info& type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? std::string_view(type.name()) : std::string_view(it->second.name);
}

std::string_view CallArgKindName(CallArgKind kind) {
  switch (kind) {
    case CallArgKind::None: return "nothing";
    case CallArgKind::Int: return "int";
    case CallArgKind::Float: return "float";
    case CallArgKind::Bool: return "bool";
    case CallArgKind::Text: return "text";
    case CallArgKind::Vector3: return "vector";
    case CallArgKind::Quaternion: return "rotation";
    case CallArgKind::IntList: return "int list";
  }
  return "?";
}

// Kinds must match exactly, with no conversion: an int is refused for a float parameter.
bool RegisteredMethod::Accepts(std::span<const CallArgument> args) const {
  if (args.size() != parameters_.size()) return false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (KindOf(args[i]) != parameters_[i]) return false;
  }
  return true;
}

// Makes the same checks as Accepts, so the two must change together. Positions are counted from 1
// in the text.
std::string RegisteredMethod::Mismatch(std::span<const CallArgument> args) const {
  if (args.size() != parameters_.size()) {
    return "takes " + std::to_string(parameters_.size()) + " arguments, got " + std::to_string(args.size());
  }
  for (size_t i = 0; i < args.size(); ++i) {
    if (KindOf(args[i]) != parameters_[i]) {
      return "argument " + std::to_string(i + 1) + " must be " + std::string(CallArgKindName(parameters_[i])) +
             ", got " + std::string(CallArgKindName(KindOf(args[i])));
    }
  }
  return {};
}

bool RegisteredMethod::Call(Component& target, std::span<const CallArgument> args) const {
  // The body indexes args and reads each with std::get, which throws on another kind, so nothing
  // may reach it unchecked.
  if (!Accepts(args)) return false;
  body_(target, args);
  return true;
}

namespace {

// Each value must hold exactly the alternative of its kind, hence 0.0f and not 0 for Float,
// because the body reads it by type.
CallArgument DefaultOf(CallArgKind kind) {
  switch (kind) {
    case CallArgKind::Int: return 0;
    case CallArgKind::Float: return 0.0f;
    case CallArgKind::Bool: return false;
    case CallArgKind::Text: return std::string();
    case CallArgKind::Vector3: return Vector3::zero;
    case CallArgKind::Quaternion: return Quaternion::identity;
    case CallArgKind::IntList: return std::vector<int>();
    case CallArgKind::None: break;
  }
  return std::monostate{};
}

}  // namespace

// For parameters (float, text), an argument of 2.5f runs the body with 2.5f and an empty text; an
// int 3 does not fit, so the float becomes 0.
void RegisteredMethod::operator()(Component& target, const CallArgument& argument) const {
  std::vector<CallArgument> args;
  args.reserve(parameters_.size());
  for (size_t i = 0; i < parameters_.size(); ++i) {
    const bool given = i == 0 && KindOf(argument) == parameters_[i];
    args.push_back(given ? argument : DefaultOf(parameters_[i]));
  }
  body_(target, args);
}

// Tries the target's own type first, then the registered types it derives from. Those are visited
// in map order, so if two bases have the method, nearness does not decide. With remoteOnly, a
// method that is not remote-callable is passed over and the search goes on.
const ComponentRegistry::Method* ComponentRegistry::Lookup(const Component& target, std::string_view method,
                                                           bool remoteOnly) const {
  auto wanted = [&](const TypeEntry& entry) -> const Method* {
    auto m = entry.methods.find(method);
    if (m == entry.methods.end() || (remoteOnly && !m->second.remoteCallable())) return nullptr;
    return &m->second;
  };
  auto exact = byType_.find(typeid(target));
  if (exact != byType_.end()) {
    if (const Method* m = wanted(exact->second)) return m;
  }
  for (auto& [type, entry] : byType_) {
    if (!entry.is || !entry.is(target)) continue;
    if (const Method* m = wanted(entry)) return m;
  }
  return nullptr;
}

const ComponentRegistry::Method* ComponentRegistry::FindMethod(const Component& target, std::string_view method) const {
  return Lookup(target, method, false);
}

const ComponentRegistry::Method* ComponentRegistry::FindRemoteMethod(const Component& target,
                                                                     std::string_view method) const {
  return Lookup(target, method, true);
}

// A mode outside 1 to 4 gives no argument, so a method with parameters runs on default values.
CallArgument PersistentCall::argument() const {
  switch (mode) {
    case 1: return intArgument;
    case 2: return floatArgument;
    case 3: return stringArgument;
    case 4: return boolArgument;
    default: return std::monostate{};
  }
}

bool PersistentCall::Invoke(const ComponentRegistry& registry) const {
  Component* c = target.get();
  if (!c) {
    Debug::LogWarning("Wired call '" + method + "' has no target");
    return false;
  }
  // Looked up on every call from the target's actual type, so a method registered for a base class
  // is found too.
  const ComponentRegistry::Method* m = registry.FindMethod(*c, method);
  if (!m) {
    Debug::LogWarning("Wired call: " + std::string(c->typeName()) + " has no method '" + method + "'");
    return false;
  }
  (*m)(*c, argument());
  // True means the method ran, even if its argument was replaced by a default.
  return true;
}

}  // namespace vel
