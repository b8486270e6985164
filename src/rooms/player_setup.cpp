/*
 * Runs at start and deactivates the configured objects on copies this device does not own; without
 * a NetworkView nothing is switched off.
 */
#include "rooms/player_setup.h"

#include "platform/core/game_object.h"
#include "platform/multiplayer/network_view.h"

namespace vel {

void PlayerSetup::Visit(FieldVisitor& v) { v("objectsToDisable", objectsToDisable); }

void PlayerSetup::Start() {
  const NetworkView* view = GetComponent<NetworkView>();
  if (!view || view->IsMine()) return;
  for (const Ref<GameObject>& o : objectsToDisable)
    if (o) o->SetActive(false);
}

}  // namespace vel
