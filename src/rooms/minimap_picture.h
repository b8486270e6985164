#pragma once

#include "platform/core/component.h"

namespace vel {

// The minimap's picture of the valley: the camera on this object (switched off in the scene data)
// draws once, when the scene starts, into the texture the minimap shows. The valley does not
// change, so the game's frames pay nothing for the map.
class MinimapPicture : public Component {
public:
  void Start() override;
};

}  // namespace vel
