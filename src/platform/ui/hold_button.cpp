/*
 * Lets one pointer at a time hold the control and pairs each press with one release.
 */
#include "platform/ui/hold_button.h"

#include "platform/core/game_object.h"
#include "platform/ui/pointer_event_data.h"
#include "platform/ui/selectable.h"

namespace vel {

void HoldButton::OnPointerDown(const PointerEventData& e) {
  if (pointer_) return;  // a second finger on a held button adds nothing
  if (const Selectable* control = gameObject().GetComponent<Selectable>(); control && !control->IsInteractable())
    return;
  pointer_ = e.pointerId;
  onPress.Invoke();
}

void HoldButton::OnPointerUp(const PointerEventData& e) {
  if (pointer_ == e.pointerId) Release();
}

void HoldButton::OnDisable() { Release(); }

void HoldButton::Release() {
  if (!pointer_) return;
  // Cleared before the event, so a listener that disables this object re-enters Release, finds no
  // pointer and raises nothing twice.
  pointer_.reset();
  onRelease.Invoke();
}

}  // namespace vel
