/*
 * Passes each query on to its touch control at the moment of the call and stores nothing. No
 * getter here looks at UseMobileInput, so the choice of source is left to the caller.
 */
#include "kit/first_person/fp_input.h"

namespace vel {

Vector3 FP_Input::MoveInput() const {
  const Vector2 c = mobileInputs.moveJoystick ? mobileInputs.moveJoystick->Coordinates() : Vector2::zero;
  // Stick up becomes forward on the ground plane: (0, 1) gives (0, 0, 1).
  return {c.x, 0, c.y};
}

Vector2 FP_Input::LookInput() const { return mobileInputs.lookPad ? mobileInputs.lookPad->LookInput() : Vector2::zero; }

Vector2 FP_Input::ShotInput() const {
  return mobileInputs.shotButton ? mobileInputs.shotButton->MoveInput() : Vector2::zero;
}

bool FP_Input::Shoot() const { return mobileInputs.shotButton && mobileInputs.shotButton->IsPressed(); }
bool FP_Input::Run() const { return mobileInputs.runButton && mobileInputs.runButton->IsPressed(); }
bool FP_Input::Jump() const { return mobileInputs.jumpButton && mobileInputs.jumpButton->IsPressed(); }
bool FP_Input::Crouch() const { return mobileInputs.crouchButton && mobileInputs.crouchButton->Toggle(); }
bool FP_Input::Reload() const { return mobileInputs.reloadButton && mobileInputs.reloadButton->OnRelease(); }

}  // namespace vel
