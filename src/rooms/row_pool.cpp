/*
 * Recycles list rows: Fill prepares inactive ones, Take reuses the longest idle or creates
 * another, and Return queues a row again.
 */
#include "rooms/row_pool.h"

#include "platform/core/engine.h"

namespace vel {

void RowPool::Fill(Engine& engine, const GameObject& rowTemplate, GameObject& container, int count) {
  for (int i = 0; i < count; ++i) {
    GameObject& row = engine.Instantiate(rowTemplate, {}, {}, &container.transform());
    row.SetActive(false);
    pool_.emplace_back(&row);
  }
}

GameObject& RowPool::Take(Engine& engine, const GameObject& rowTemplate, GameObject& container) {
  while (!pool_.empty()) {
    // A reused row keeps its parent; the container matters just for new rows.
    Ref<GameObject> row = pool_.front();
    pool_.pop_front();
    if (!row) continue;  // destroyed with its scene
    row->SetActive(true);
    return *row;
  }
  GameObject& row = engine.Instantiate(rowTemplate, {}, {}, &container.transform());
  row.SetActive(true);
  return row;
}

void RowPool::Return(GameObject& row) {
  row.SetActive(false);
  // Return a row once per Take, or two callers will later share it.
  pool_.emplace_back(&row);
}

// Searches direct children, first match wins.
GameObject* RowChild(const GameObject& row, std::string_view name) {
  for (const Transform* child : row.transform().children())
    if (child->gameObject().name() == name) return &child->gameObject();
  return nullptr;
}

}  // namespace vel
