#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace vel {

class GameObject;

// What a menu button opens: scene data wires a button's click to Open, which shows the
// panels in `show` and hides those in `hide` (the menu's play button: away with the front
// panel, up with the selection screen).
class PanelOpener : public Component {
public:
  std::vector<Ref<GameObject>> show;
  std::vector<Ref<GameObject>> hide;

  void Open();

  void Visit(FieldVisitor& v) override;
};

}  // namespace vel
