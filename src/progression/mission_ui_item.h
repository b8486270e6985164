#pragma once

#include <string>

#include "platform/core/component.h"

namespace vel {

// Marks a row of the missions panel with the mission it shows.
class MissionUIItem : public Component {
public:
  std::string missionId;

  void Visit(FieldVisitor& v) override { v("missionId", missionId); }
};

}  // namespace vel
