#include "platform/core/game_object.h"

#include "platform/core/engine.h"

namespace vel {

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
  for (const Transform* t = transform_; t; t = t->parent())
    if (!t->gameObject().activeSelf_) return false;
  return true;
}

void GameObject::SetActive(bool value) {
  if (activeSelf_ == value) return;
  const bool was = activeInHierarchy();
  activeSelf_ = value;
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
