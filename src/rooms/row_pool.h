#pragma once

#include <deque>
#include <string_view>

#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"

namespace vel {

class Engine;

// Row objects of a list made from a template under a container: hidden rows wait in the pool
// and are shown again when a row is needed; a new one is made when the pool is empty.
class RowPool {
public:
  // Makes `count` hidden rows.
  void Fill(Engine& engine, const GameObject& rowTemplate, GameObject& container, int count);
  // A shown row, from the pool or new.
  GameObject& Take(Engine& engine, const GameObject& rowTemplate, GameObject& container);
  // Hides the row and keeps it for later.
  void Return(GameObject& row);
  size_t size() const { return pool_.size(); }

private:
  std::deque<Ref<GameObject>> pool_;
};

// The component `T` of the direct child `name` of `row`, or null.
template <class T>
T* RowPart(const GameObject& row, std::string_view name) {
  for (const Transform* child : row.transform().children())
    if (child->gameObject().name() == name) return child->gameObject().GetComponent<T>();
  return nullptr;
}
// The direct child `name` of `row`, or null.
GameObject* RowChild(const GameObject& row, std::string_view name);

}  // namespace vel
