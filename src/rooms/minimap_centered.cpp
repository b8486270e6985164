/*
 * Slides and turns a map picture so that the creature's point on it lies at the screen icon. Start
 * disables the component unless it sits on the local player's creature with the right tag, then
 * copies the scene references. LateUpdate then converts the creature's world position into the map
 * area's frame and lets Place, which touches no state, compute the picture's position and
 * rotation.
 */
#include "rooms/minimap_centered.h"

#include "creature/creature.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/log/log.h"
#include "platform/math/quaternion.h"
#include "platform/ui/rect_transform.h"
#include "rooms/minimap_references.h"

namespace vel {

void MinimapCentered::Visit(FieldVisitor& v) {
  v("playerTag", playerTag);
  v("mapScale", mapScale);
  v("rotateMap", rotateMap);
}

bool MinimapCentered::IsLocalPlayer() const {
  const Creature* creature = gameObject().GetComponent<Creature>();
  if (!creature) {
    Debug::LogError("[Minimap] " + gameObject().name() + " no tiene componente Creature");
    return false;
  }
  return creature->isLocalPlayer;
}

void MinimapCentered::Start() {
  if (!IsLocalPlayer()) {
    SetEnabled(false);
    return;
  }
  if (!gameObject().CompareTag(playerTag)) {
    Debug::LogWarning("[Minimap] La etiqueta del objeto no es '" + playerTag + "': minimapa desactivado");
    SetEnabled(false);
    return;
  }
  const MinimapReferences* refs = MinimapReferences::Instance(engine());
  if (!refs || !refs->complete()) {
    Debug::LogError("[Minimap] Faltan las referencias del minimapa (MinimapReferences): minimapa desactivado");
    SetEnabled(false);
    return;
  }
  playerIcon = refs->playerIcon;
  mapBackground = refs->mapBackground;
  map3dParent = refs->map3dParent;
  map3dEnd = refs->map3dEnd;
  playerIcon->SetAnchoredPosition({0, 0});
  Debug::Log("Minimap activado para el jugador local: " + gameObject().name());
}

// The picture turns about its pivot, so its place turns with it: the creature's point of the
// picture stays under the icon in the centre whatever the heading.
MinimapCentered::Placement MinimapCentered::Place(Vector3 position, Vector3 extent, float width, float yaw,
                                                  bool rotate) {
  // Position becomes a fraction of the extent, and the picture moves the opposite way. At x 50 of
  // 200 and width 400 the fraction is 0.25 and the offset -100; a yaw of 90 then turns (-100, 0)
  // into (0, -100). An extent of 0 on an axis gives no offset there instead of a division by zero.
  const float x = extent.x != 0 ? position.x / extent.x : 0;
  const float z = extent.z != 0 ? position.z / extent.z : 0;
  const Vector3 offset{-width * x, -width * z, 0};
  if (!rotate) return {{offset.x, offset.y}, 0};
  const Vector3 turned = Quaternion::Euler(0, 0, yaw) * offset;
  return {{turned.x, turned.y}, yaw};
}

void MinimapCentered::LateUpdate() {
  RectTransform* map = mapBackground.get();
  // The references are empty until Start has copied them, and can die with their scene, so they
  // are tested every time.
  if (!map || !map3dParent || !map3dEnd) return;
  const Vector3 p = map3dParent->InverseTransformPoint(transform().position());
  const float width = map->rect().width * mapScale;
  const Placement place = Place(p, map3dEnd->localPosition(), width, transform().eulerAngles().y, rotateMap);
  map->SetAnchoredPosition(place.anchoredPosition);
  // With rotateMap off the picture keeps whatever rotation it already has.
  if (rotateMap) map->transform().SetLocalRotation(Quaternion::Euler(0, 0, place.rotation));
}

}  // namespace vel
