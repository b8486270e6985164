#include "platform/core/component_registry.h"

#include "platform/core/component.h"
#include "platform/log/log.h"

namespace vel {

void ComponentRegistry::Add(const std::type_info& type, std::string name, Factory factory,
                            bool (*is)(const Component&)) {
  TypeEntry& e = byType_[type];
  if (!e.name.empty() && e.name != name) byName_.erase(e.name);
  e.name = name;
  e.factory = std::move(factory);
  e.is = is;
  byName_.insert_or_assign(std::move(name), std::type_index(type));
}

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

const ComponentRegistry::Method* ComponentRegistry::FindMethod(const Component& target,
                                                              std::string_view method) const {
  auto exact = byType_.find(typeid(target));
  if (exact != byType_.end()) {
    auto m = exact->second.methods.find(method);
    if (m != exact->second.methods.end()) return &m->second;
  }
  for (auto& [type, entry] : byType_) {
    if (!entry.is || !entry.is(target)) continue;
    auto m = entry.methods.find(method);
    if (m != entry.methods.end()) return &m->second;
  }
  return nullptr;
}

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
  const ComponentRegistry::Method* m = registry.FindMethod(*c, method);
  if (!m) {
    Debug::LogWarning("Wired call: " + std::string(c->typeName()) + " has no method '" + method + "'");
    return false;
  }
  (*m)(*c, argument());
  return true;
}

}  // namespace vel
