#pragma once

#include "kit/first_person/fp_button.h"
#include "kit/first_person/fp_joystick.h"
#include "kit/first_person/fp_lookpad.h"
#include "platform/core/component.h"
#include "platform/core/field_visitor.h"
#include "platform/core/object.h"
#include "platform/math/vector2.h"
#include "platform/math/vector3.h"

namespace vel {

// The touch controls the input reads; any of them may be missing.
struct Inputs {
  Ref<FP_Joystick> moveJoystick;
  Ref<FP_Lookpad> lookPad;
  Ref<FP_Button> runButton;
  Ref<FP_Button> jumpButton;
  Ref<FP_Button> crouchButton;
  Ref<FP_Button> shotButton;
  Ref<FP_Button> reloadButton;

  void Visit(FieldVisitor& v) {
    v("moveJoystick", moveJoystick);
    v("lookPad", lookPad);
    v("runButton", runButton);
    v("jumpButton", jumpButton);
    v("crouchButton", crouchButton);
    v("shotButton", shotButton);
    v("reloadButton", reloadButton);
  }
};

// What the first-person walker reads from the touch controls. With `UseMobileInput` off the
// controller and the look read the keyboard and mouse instead; the fire and reload buttons are
// read either way. A missing control reads zero or false.
class FP_Input : public Component {
public:
  bool UseMobileInput = true;
  Inputs mobileInputs;

  // (stick x, 0, stick y).
  Vector3 MoveInput() const;
  // The look pad's / fire button's drag this frame, in pixels.
  Vector2 LookInput() const;
  Vector2 ShotInput() const;
  bool Shoot() const;
  bool Run() const;
  bool Jump() const;
  bool Crouch() const;  // the crouch button's toggle
  bool Reload() const;  // the reload button's release this frame

  // Switches between the touch controls and the keyboard and mouse (a button of the scene).
  void ToggleMobileInput() { UseMobileInput = !UseMobileInput; }

  void Visit(FieldVisitor& v) override {
    v("UseMobileInput", UseMobileInput);
    v("mobileInputs", mobileInputs);
  }
};

}  // namespace vel
