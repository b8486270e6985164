#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"

namespace vel {

class Engine;
class Scene;

// A scene node: a name, tag, layer, active flag, its Transform and its components.
class GameObject final : public Object {
  struct Key {
    explicit Key() = default;
  };

public:
  // Only the engine makes objects (Engine::CreateGameObject, Instantiate, scene loading).
  explicit GameObject(Key) {}
  ~GameObject() override;

  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return *tag_; }
  void SetTag(std::string t) { tag_ = &SharedTag(std::move(t)); }
  bool CompareTag(std::string_view t) const { return *tag_ == t; }
  int layer() const { return layer_; }
  void SetLayer(int l) { layer_ = static_cast<std::uint8_t>(l & 31); }

  bool activeSelf() const { return activeSelf_; }
  // Active itself and every ancestor; remembered until SetActive or SetParent here or above.
  bool activeInHierarchy() const;
  void SetActive(bool value);

  Transform& transform() const { return *transform_; }
  Engine& engine() const { return *engine_; }
  Scene* scene() const { return scene_; }

  template <class T, class... A>
  T& AddComponent(A&&... args) {
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    c->framePhases_ = FramePhasesOf<T>();
    T& ref = *c;
    Attach(std::move(c), typeid(T), [] {
      auto made = std::make_unique<T>();
      made->framePhases_ = FramePhasesOf<T>();
      return std::unique_ptr<Component>(std::move(made));
    });
    return ref;
  }
  // First component of type T (derived types match), or null.
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // Self first, then descendants depth-first pre-order; inactive objects skipped unless asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    T* found = nullptr;
    ForEachInHierarchy(includeInactive, [&](GameObject& g) {
      if (!found) found = g.GetComponent<T>();
      return found == nullptr;
    });
    return found;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    ForEachInHierarchy(includeInactive, [&](GameObject& g) {
      for (T* t : g.GetComponents<T>()) out.push_back(t);
      return true;
    });
    return out;
  }
  // Self, then parents up to the root.
  template <class T>
  T* GetComponentInParent() const {
    for (Transform* t = transform_; t; t = t->parent())
      if (T* c = t->gameObject().GetComponent<T>()) return c;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  Component* GetComponentByTypeName(std::string_view typeName) const;

  // Visits self then descendants depth-first pre-order; `fn` returns false to stop.
  template <class F>
  bool ForEachInHierarchy(bool includeInactive, F&& fn) const {
    return Walk(const_cast<GameObject&>(*this), includeInactive, fn);
  }

private:
  friend class Engine;
  friend class Scene;
  friend class Transform;
  using Factory = std::unique_ptr<Component> (*)();
  // The one copy of a tag's text that every object with that tag points at: a game uses a
  // handful of tags, and nearly every object has "Untagged".
  static const std::string& SharedTag(std::string tag);
  static const std::string& Untagged();
  void Attach(std::unique_ptr<Component> c, const std::type_info& type, Factory factory);
  // Forgets the remembered activeInHierarchy of this object and its descendants. A remembered
  // value implies remembered ancestors, so the walk stops at an object that has none.
  void ForgetActiveInHierarchy();
  template <class F>
  static bool Walk(GameObject& g, bool includeInactive, F& fn) {
    if (!includeInactive && !g.activeSelf_) return true;
    if (!fn(g)) return false;
    for (Transform* child : g.transform_->children())
      if (!Walk(child->gameObject(), includeInactive, fn)) return false;
    return true;
  }

  // The small fields first: they fit in the padding at the end of Object.
  std::uint8_t layer_ = 0;
  bool activeSelf_ = true;
  mutable bool activeInHierarchyKnown_ = false;
  mutable bool activeInHierarchy_ = false;
  bool persistent_ = false;
  std::string name_;
  const std::string* tag_ = &Untagged();
  Engine* engine_ = nullptr;
  Scene* scene_ = nullptr;
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::GetComponent() const {
  return gameObject().GetComponent<T>();
}

}  // namespace vel
