#pragma once

#include <optional>

#include "platform/core/component.h"
#include "platform/ui/pointer_handlers.h"
#include "platform/ui/ui_event.h"

namespace vel {

// Turns an on-screen button into a held control: `onPress` when a finger (or the mouse) goes
// down on it, `onRelease` when that same pointer lets go, wherever it is then. Scene data wires
// the pair to an action's press and release ("AttackButtonDown" / "AttackButtonUp").
//
// A press on a control of the same object that is not interactable (an eat button with nothing
// to eat) does nothing; a release always follows the press it ends, also when the object is
// switched off while held, so no action stays held.
class HoldButton : public Component, public PointerDownHandler, public PointerUpHandler {
public:
  UIEvent<> onPress;
  UIEvent<> onRelease;

  bool isHeld() const { return pointer_.has_value(); }

  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;
  void OnDisable() override;
  void Visit(FieldVisitor& v) override {
    v("onPress", onPress);
    v("onRelease", onRelease);
  }

private:
  void Release();
  std::optional<int> pointer_;  // the pointer that holds it
};

}  // namespace vel
