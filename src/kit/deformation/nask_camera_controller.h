#pragma once

#include "kit/deformation/nask_ui_joystick.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/vector2.h"

namespace vel {

struct PointerEventData;

// The demo's fly camera. With `mobileController` the on-screen stick moves it and drags on the
// screen's drag area turn it; otherwise the "Horizontal"/"Vertical" keys move it (eased) and
// the mouse turns it while the secondary button is held. It moves in its own frame: sideways
// and forward, along where it looks.
class Nask_CameraController : public Component {
public:
  float translateSpeed = 10;
  float rotateSpeed = 5;
  float smoothFactor = 5;
  bool mobileController = false;
  Ref<Nask_UIJoystick> joystick;
  float horizontalInput = 0;
  float verticalInput = 0;
  Vector2 orbit;  // pitch, yaw in degrees

  void OnEnable() override;
  void Update() override;
  // A drag on the drag area: pixels to degrees.
  void OnDrag(const PointerEventData& e);

  // The share of the gap an eased input closes in a frame of `deltaTime` seconds: never past
  // the target, however long the frame.
  static float EaseFraction(float smoothFactor, float deltaTime);

  void Visit(FieldVisitor& v) override {
    v("translateSpeed", translateSpeed);
    v("rotateSpeed", rotateSpeed);
    v("smoothFactor", smoothFactor);
    v("mobileController", mobileController);
    v("joystick", joystick);
    v("horizontalInput", horizontalInput);
    v("verticalInput", verticalInput);
    v("orbit", orbit);
  }
};

}  // namespace vel
