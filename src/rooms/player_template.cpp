/*
 * Refuses an empty name or one with either slash before asking the store.
 */
#include "rooms/player_template.h"

#include "platform/core/resources.h"

namespace vel {

const GameObject* LoadPlayerTemplate(Resources& store, std::string_view name) {
  if (name.empty() || name.find_first_of("/\\") != std::string_view::npos) return nullptr;
  return store.Load(name);
}

}  // namespace vel
