#pragma once

#include "kit/first_person/fp_settings.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/vector2.h"
#include "platform/math/vector3.h"

namespace vel {

class AudioSource;
class FP_Controller;
class FP_FootSteps;
class FP_Input;
class Transform;

// The walker's look: the mouse or the look pad turns the body and pitches the head; the head
// keeps to the top of the (crouching) capsule; each fixed step the camera bobs with the stride
// and springs with landings, and the stride times the footsteps.
class FP_CameraLook : public Component {
public:
  Ref<Transform> PlayerHead;
  float LookSensitivity = 2;
  float ShootSensitivity = 1;
  float minimumY = -60;
  float maximumY = 60;
  float Smooth = 25;
  HeadBob headBob;

  Vector2 lookAt;
  float sensitivity = 0;
  float rotationY = 0;
  float headBobCycle = 0;
  float headBobFade = 0;
  float nextStepTime = 0.5f;
  float springPos = 0;
  float springVelocity = 0;
  float springElastic = 1.1f;
  float springDampen = 0.8f;
  float springVelocityThreshold = 0.05f;
  float springPositionThreshold = 0.05f;
  Vector3 prevPosition;
  Vector3 prevVelocity;
  Vector3 velocity;
  Vector3 velocityChange;
  bool prevGrounded = true;
  float flatVelocity = 0;
  float strideLengthen = 0;
  float bobFactor = 0;
  float bobSwayFactor = 0;
  float speedHeightFactor = 0;
  float xPos = 0;
  float yPos = 0;
  float xTilt = 0;
  float zTilt = 0;
  float InputX = 0;
  float InputY = 0;
  Vector3 originalLocalPos;

  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void Visit(FieldVisitor& v) override;

private:
  void HeadBobStep(float step);
  Ref<FP_Controller> controller_;
  Ref<FP_FootSteps> footSteps_;
  Ref<FP_Input> input_;
  Ref<AudioSource> audio_;
};

}  // namespace vel
