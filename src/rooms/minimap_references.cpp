#include "rooms/minimap_references.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/log/log.h"
#include "platform/ui/rect_transform.h"

namespace vel {

MinimapReferences* MinimapReferences::Instance(const Engine& engine) {
  for (MinimapReferences* m : engine.FindObjectsOfType<MinimapReferences>(true))
    if (m->isInstance_ && !m->destroyRequested() && !m->gameObject().destroyRequested()) return m;
  return nullptr;
}

bool MinimapReferences::complete() const { return playerIcon && mapBackground && map3dParent && map3dEnd; }

void MinimapReferences::Visit(FieldVisitor& v) {
  v("playerIcon", playerIcon);
  v("mapBackground", mapBackground);
  v("map3dParent", map3dParent);
  v("map3dEnd", map3dEnd);
}

// The kept instance points into the scene it came from. Once that scene is gone (the player went
// back to the menu and into the game again) its elements are gone too, and the new scene's
// instance takes over instead of leaving the minimap with nothing to move.
void MinimapReferences::Awake() {
  MinimapReferences* existing = Instance(engine());
  if (existing && existing != this) {
    if (existing->complete()) {
      engine().Destroy(&gameObject());
      return;
    }
    Debug::Log("[Minimap] Las referencias guardadas ya no existen: se usan las de esta escena");
    existing->isInstance_ = false;
    engine().Destroy(&existing->gameObject());
  }
  isInstance_ = true;
  engine().DontDestroyOnLoad(gameObject());
}

}  // namespace vel
