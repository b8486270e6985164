/*
 * Turns a few flags into the one state a control shows, and that state into a tint. Pointer hooks,
 * hover updates and the UI module's select and deselect callbacks set the flags; the state and
 * tint are worked out from them at each call, so nothing has to be refreshed. Which object is
 * selected is held by the UI module, and `hasSelection_` only mirrors it.
 */
#include "platform/ui/selectable.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_module.h"

namespace vel {

void Selectable::Awake() {
  if (!targetGraphic) targetGraphic = gameObject().GetComponent<Graphic>();
}

void Selectable::SetInteractable(bool value) {
  if (interactable_ == value) return;
  // Stored before the deselect below, so an OnDeselect override already sees the control as not
  // interactable.
  interactable_ = value;
  if (!value) {
    isPointerDown_ = false;
    if (UIModule* ui = engine().GetModule<UIModule>())
      if (ui->currentSelectedGameObject() == &gameObject()) ui->SetSelectedGameObject(nullptr);
  }
}

bool Selectable::IsInteractable() const {
  return interactable_ && isActiveAndEnabled() && GroupsAllowInteraction(gameObject());
}

// The order of the tests is the priority: a selected control held down under the pointer is
// Pressed, and goes back to Selected, not Highlighted, on release.
SelectionState Selectable::currentSelectionState() const {
  if (!IsInteractable()) return SelectionState::Disabled;
  if (isPointerDown_) return SelectionState::Pressed;
  if (hasSelection_) return SelectionState::Selected;
  if (isPointerInside_) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

Color Selectable::tintColor() const {
  Color c = colors.normalColor;
  switch (currentSelectionState()) {
    case SelectionState::Normal: c = colors.normalColor; break;
    case SelectionState::Highlighted: c = colors.highlightedColor; break;
    case SelectionState::Pressed: c = colors.pressedColor; break;
    case SelectionState::Selected: c = colors.selectedColor; break;
    case SelectionState::Disabled: c = colors.disabledColor; break;
  }
  return c * colors.colorMultiplier;
}

void Selectable::Select() {
  if (UIModule* ui = engine().GetModule<UIModule>()) ui->SetSelectedGameObject(&gameObject());
}

void Selectable::OnDisable() {
  isPointerDown_ = false;
  isPointerInside_ = false;
  if (UIModule* ui = engine().GetModule<UIModule>())
    if (ui->currentSelectedGameObject() == &gameObject()) ui->SetSelectedGameObject(nullptr);
}

void Selectable::OnPointerDown(const PointerEventData& e) {
  if (e.button != PointerButton::Left || !IsInteractable()) return;
  Select();
  isPointerDown_ = true;
}

void Selectable::OnPointerUp(const PointerEventData& e) {
  // Interactability is not asked here, so a release clears the press even if a canvas group
  // blocked the control meanwhile.
  if (e.button != PointerButton::Left) return;
  isPointerDown_ = false;
}

void Selectable::Visit(FieldVisitor& v) {
  v("interactable", interactable_);
  v("transition", transition);
  v("colors", colors);
  v("targetGraphic", targetGraphic);
}

}  // namespace vel
