#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace vel {

class Engine;
class RectTransform;
class Transform;

// The game scene's minimap elements, handed to the minimap on the local player's dinosaur: the
// player icon and the map picture of the screen, and the two scene nodes that frame the mapped
// area. One instance is kept across scene loads.
class MinimapReferences : public Component {
public:
  Ref<RectTransform> playerIcon;
  Ref<RectTransform> mapBackground;
  Ref<Transform> map3dParent;  // its frame is the map area's frame
  Ref<Transform> map3dEnd;     // at the area's far corner, relative to its parent

  // The kept instance, or null.
  static MinimapReferences* Instance(const Engine& engine);
  // Every reference is set and alive.
  bool complete() const;

  void Visit(FieldVisitor& v) override;
  void Awake() override;
  void OnDestroy() override { isInstance_ = false; }

private:
  bool isInstance_ = false;
};

}  // namespace vel
