#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace vel {

class GameObject;

// On every copy of a networked object that this device does not own, switches off the listed
// objects (the owner's camera, controls, screen parts); the owned copy keeps them.
class PlayerSetup : public Component {
public:
  std::vector<Ref<GameObject>> objectsToDisable;

  void Visit(FieldVisitor& v) override;
  void Start() override;
};

}  // namespace vel
