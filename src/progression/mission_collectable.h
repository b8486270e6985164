#pragma once

#include <string>

#include "platform/core/asset.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace vel {

class GameObject;
class MissionSystem;

// An item of a collection mission. It is picked up by the local player's creature only (the
// creature above the touching collider), once: a second touch in the same frame, before the
// item is gone, counts for nothing.
class MissionCollectable : public Component {
public:
  Ref<MissionSystem> missionSystem;
  std::string missionId;
  Asset<GameObject> collectEffect;  // made at the pick-up place when set

  void Visit(FieldVisitor& v) override;
  void OnTriggerEnter(Collider& other) override;
  void Collect();
  bool collected() const { return collected_; }

private:
  bool collected_ = false;
};

}  // namespace vel
