#include "platform/core/game_object.h"

#include <unordered_set>

#include "platform/core/engine.h"

namespace vel {

GameObject::~GameObject() = default;

const std::string& GameObject::SharedTag(std::string tag) {
  // Never destroyed (the union's destructor leaves it be): objects of static engines may still
  // read their tags while statics are torn down. Its elements never move.
  union Tags {
    Tags() : set() {}
    ~Tags() {}
    std::unordered_set<std::string> set;
  };
  static Tags tags;
  return *tags.set.insert(std::move(tag)).first;
}

const std::string& GameObject::Untagged() {
  static const std::string& untagged = SharedTag("Untagged");
  return untagged;
}

bool GameObject::activeInHierarchy() const {
  if (!activeInHierarchyKnown_) {
    // The parent first, even when inactive here: a known value needs known ancestors.
    const Transform* parent = transform_ ? transform_->parent() : nullptr;
    const bool parentActive = !parent || parent->gameObject().activeInHierarchy();
    activeInHierarchy_ = activeSelf_ && parentActive;
    activeInHierarchyKnown_ = true;
  }
  return activeInHierarchy_;
}

void GameObject::ForgetActiveInHierarchy() {
  if (!activeInHierarchyKnown_) return;
  activeInHierarchyKnown_ = false;
  if (transform_)
    for (Transform* child : transform_->children()) child->gameObject().ForgetActiveInHierarchy();
}

void GameObject::SetActive(bool value) {
  if (activeSelf_ == value) return;
  const bool was = activeInHierarchy();
  activeSelf_ = value;
  ForgetActiveInHierarchy();
  engine_->OnActiveChanged(*this, was);
}

void GameObject::Attach(std::unique_ptr<Component> c, const std::type_info& type, Factory factory) {
  engine_->components().Learn(type, factory);
  c->gameObject_ = this;
  Component& ref = *c;
  components_.push_back(std::move(c));
  engine_->Register(ref);
}

Component* GameObject::GetComponentByTypeName(std::string_view typeName) const {
  for (auto& c : components_)
    if (c->typeName() == typeName) return c.get();
  return nullptr;
}

}  // namespace vel
