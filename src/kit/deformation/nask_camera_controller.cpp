/*
 * Keeps a pitch and yaw in orbit and a pair of move inputs, and applies both to the transform
 * every frame. OnDrag and the mouse change orbit between those updates; Update writes it out.
 */
#include "kit/deformation/nask_camera_controller.h"

#include <algorithm>

#include "kit/deformation/nask_ui_joystick.h"
#include "platform/core/engine.h"
#include "platform/input/input_module.h"
#include "platform/math/quaternion.h"
#include "platform/ui/pointer_event_data.h"

namespace vel {

namespace {

// Euler angles read back as 0..360; a pitch of 350 is the camera looking 10 degrees up.
float Signed(float degrees) { return degrees > 180 ? degrees - 360 : degrees; }

}  // namespace

void Nask_CameraController::OnEnable() {
  engine().SetTargetFrameRate(60);
  const Vector3 e = transform().eulerAngles();
  // Starts from the present rotation, so the first Update does not make the view jump.
  orbit = {Signed(e.x), Signed(e.y)};
}

// A factor of 5 gives about 0.083 at 1/60 s; a frame of 0.3 s gives 1.5, cut to 1.
float Nask_CameraController::EaseFraction(float smoothFactor, float deltaTime) {
  return std::clamp(deltaTime * smoothFactor, 0.0f, 1.0f);
}

void Nask_CameraController::Update() {
  const float dt = engine().time().deltaTime;
  if (mobileController) {
    const Vector2 stick = joystick ? joystick->inputVector : Vector2::zero;
    horizontalInput = stick.x;
    verticalInput = stick.y;
  } else if (InputModule* module = engine().GetModule<InputModule>()) {
    const Input& in = module->input();
    const float k = EaseFraction(smoothFactor, dt);
    horizontalInput += (in.GetAxisRaw("Horizontal") - horizontalInput) * k;
    verticalInput += (in.GetAxisRaw("Vertical") - verticalInput) * k;
    if (in.GetMouseButton(1)) {
      orbit.x -= in.GetAxisRaw("Mouse Y") * rotateSpeed;
      orbit.y += in.GetAxisRaw("Mouse X") * rotateSpeed;
    }
  }
  // Rotation is set first, so the move follows this frame's heading.
  transform().SetRotation(Quaternion::Euler(orbit.x, orbit.y, 0));
  transform().Translate(Vector3(horizontalInput, 0, verticalInput) * translateSpeed * dt);
}

void Nask_CameraController::OnDrag(const PointerEventData& e) {
  // A tenth of a degree per pixel: 50 pixels turn 5 degrees.
  orbit.y += e.delta.x * 10 / 100;
  orbit.x -= e.delta.y * 10 / 100;
}

}  // namespace vel
