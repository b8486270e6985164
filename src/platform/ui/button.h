#pragma once

#include "platform/ui/selectable.h"
#include "platform/ui/ui_event.h"

namespace vel {

// Raises onClick when a left press is released over it while it is interactable (or on Submit
// while it is selected).
class Button : public Selectable, public PointerClickHandler {
public:
  UIEvent<> onClick;

  // What a click does; also for code that presses the button.
  void Press();

  void OnPointerClick(const PointerEventData& e) override;
  void Visit(FieldVisitor& v) override;
};

}  // namespace vel
