#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/vector2.h"

namespace vel {

class RectTransform;
class Transform;

// The minimap on the local player's dinosaur: it moves the map picture under the fixed player
// icon so that the player stays in the centre, and turns the picture with the dinosaur's
// heading so that straight ahead is up.
class MinimapCentered : public Component {
public:
  std::string playerTag = "Creature";
  float mapScale = 2;
  bool rotateMap = true;

  // Copied from the scene's MinimapReferences at start.
  Ref<RectTransform> playerIcon;
  Ref<RectTransform> mapBackground;
  Ref<Transform> map3dParent;
  Ref<Transform> map3dEnd;

  // The map picture's place for a creature at `position` (in the map area's frame, `extent`
  // the far corner) with a heading of `yaw` degrees, the picture `width` wide.
  struct Placement {
    Vector2 anchoredPosition;
    float rotation = 0;  // degrees about the screen's normal
  };
  static Placement Place(Vector3 position, Vector3 extent, float width, float yaw, bool rotate);

  void Visit(FieldVisitor& v) override;
  void Start() override;
  void LateUpdate() override;

private:
  bool IsLocalPlayer() const;
};

}  // namespace vel
