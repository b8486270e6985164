/*
 * Aims the player's view and adds walking motion to the camera. Update smooths the look input into
 * lookAt, then yaws the body and pitches PlayerHead; FixedUpdate runs HeadBobStep, which places
 * headBob.MainCamera and times the footsteps. The head and the camera must be separate transforms,
 * since both halves set local position and rotation and would overwrite each other. The bob goes
 * by measured positions, so a walker pushing against a wall does not bob as if moving.
 */
#include "kit/first_person/fp_camera_look.h"

#include <algorithm>
#include <cmath>

#include "kit/first_person/fp_controller.h"
#include "kit/first_person/fp_foot_steps.h"
#include "kit/first_person/fp_input.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/input/input_module.h"
#include "platform/math/mathf.h"
#include "platform/physics/character_controller.h"

namespace vel {

namespace {
// The share of the remaining gap to the capsule's top that the head closes in one Update.
constexpr float kHeadEase = 0.45f;
constexpr float kHeadBelowTop = 0.25f;
constexpr float kSpringLimit = 0.3f;
constexpr float kTwoPi = 6.28318530718f;
}  // namespace

void FP_CameraLook::Visit(FieldVisitor& v) {
  v("PlayerHead", PlayerHead);
  v("LookSensitivity", LookSensitivity);
  v("ShootSensitivity", ShootSensitivity);
  v("minimumY", minimumY);
  v("maximumY", maximumY);
  v("Smooth", Smooth);
  v("headBob", headBob);
  v("lookAt", lookAt);
  v("sensitivity", sensitivity);
  v("rotationY", rotationY);
  v("headBobCycle", headBobCycle);
  v("headBobFade", headBobFade);
  v("nextStepTime", nextStepTime);
  v("springPos", springPos);
  v("springVelocity", springVelocity);
  v("springElastic", springElastic);
  v("springDampen", springDampen);
  v("springVelocityThreshold", springVelocityThreshold);
  v("springPositionThreshold", springPositionThreshold);
  v("prevPosition", prevPosition);
  v("prevVelocity", prevVelocity);
  v("velocity", velocity);
  v("velocityChange", velocityChange);
  v("prevGrounded", prevGrounded);
  v("flatVelocity", flatVelocity);
  v("strideLengthen", strideLengthen);
  v("bobFactor", bobFactor);
  v("bobSwayFactor", bobSwayFactor);
  v("speedHeightFactor", speedHeightFactor);
  v("xPos", xPos);
  v("yPos", yPos);
  v("xTilt", xTilt);
  v("zTilt", zTilt);
  v("InputX", InputX);
  v("InputY", InputY);
  v("originalLocalPos", originalLocalPos);
}

void FP_CameraLook::Awake() {
  if (headBob.MainCamera) headBob.MainCamera->gameObject().SetTag("MainCamera");
}

void FP_CameraLook::Start() {
  controller_ = GetComponent<FP_Controller>();
  footSteps_ = GetComponent<FP_FootSteps>();
  input_ = GetComponent<FP_Input>();
  if (headBob.MainCamera) originalLocalPos = headBob.MainCamera->localPosition();
  AudioSource* source = GetComponent<AudioSource>();
  // An AudioSource already on the object is shared; one is added only when none is found.
  if (!source) {
    source = &gameObject().AddComponent<AudioSource>();
    source->playOnAwake = false;
  }
  audio_ = source;
  // Without this the first fixed step would take the distance from the origin as movement and kick
  // the spring.
  prevPosition = transform().position();
}

void FP_CameraLook::Update() {
  // This stops looking and head easing, while the bob in FixedUpdate carries on.
  if (controller_ && !controller_->canControl) return;
  const float dt = engine().time().deltaTime;
  if (input_ && input_->UseMobileInput) {
    // Dragging the fire button looks too.
    const Vector2 look = input_->LookInput() + input_->ShotInput();
    InputX = look.x;
    InputY = look.y;
  } else if (const Input* in = FindInput(engine())) {
    InputX = in->GetAxis("Mouse X") * 10;
    InputY = in->GetAxis("Mouse Y") * 10;
  }
  sensitivity = input_ && input_->Shoot() ? ShootSensitivity : LookSensitivity;

  if (PlayerHead && controller_ && controller_->controller) {
    const CharacterController& capsule = *controller_->controller;
    Vector3 head = PlayerHead->localPosition();
    const Vector3 top(head.x, capsule.center.y + capsule.height * 0.5f - kHeadBelowTop, head.z);
    PlayerHead->SetLocalPosition(Vector3::Lerp(head, top, kHeadEase));
  }

  // The share is capped at 1 so that a long frame cannot overshoot: Smooth 25 at 0.02 s closes
  // half the gap, and from 0.04 s on all of it.
  lookAt = Vector2::Lerp(lookAt, Vector2(InputX, InputY), std::clamp(Smooth * dt, 0.0f, 1.0f));
  transform().Rotate(Vector3(0, lookAt.x * sensitivity / 10, 0));
  // The pitch is kept as a running angle and clamped here, because Euler angles read back from a
  // transform may wrap around. A lookAt.y of 10 at sensitivity 2 adds 2 degrees.
  rotationY = std::clamp(rotationY + lookAt.y * sensitivity / 10, minimumY, maximumY);
  if (PlayerHead) {
    const Vector3 e = PlayerHead->localEulerAngles();
    PlayerHead->SetLocalEulerAngles(Vector3(-rotationY, e.y, 0));
  }
}

void FP_CameraLook::FixedUpdate() {
  const float step = engine().time().deltaTime;
  // HeadBobStep divides by the step, so a zero step must not reach it.
  if (step > 0) HeadBobStep(step);
}

void FP_CameraLook::HeadBobStep(float step) {
  const Vector3 position = transform().position();
  velocity = (position - prevPosition) / step;
  velocityChange = velocity - prevVelocity;
  prevPosition = position;
  prevVelocity = velocity;

  // A sudden stop of a fall pushes the spring down: going from -5 to 0 gives a change of +5, so a
  // resting spring gets (0 - 5) * 0.8 = -4, and a 0.02 s step moves it to -0.08.
  springVelocity = (springVelocity - velocityChange.y - springPos * springElastic) * springDampen;
  springPos = std::clamp(springPos + springVelocity * step, -kSpringLimit, kSpringLimit);
  // Both must be small: a spring passing through its middle at speed is not at rest yet.
  if (std::fabs(springVelocity) < springVelocityThreshold && std::fabs(springPos) < springPositionThreshold) {
    springVelocity = 0;
    springPos = 0;
  }

  flatVelocity = Vector3(velocity.x, 0, velocity.z).magnitude();
  // Strides lengthen with speed, so the cycle grows more slowly than the speed: at speed 4 with
  // strideSpeedLengthen 0.25 the divisor is 2, and the cycle advances as if at 2.
  strideLengthen = 1 + flatVelocity * headBob.strideSpeedLengthen;
  if (headBob.BobFrequency > 0) headBobCycle += (flatVelocity / strideLengthen) * (step / headBob.BobFrequency);

  // Squaring makes the height peak twice per cycle, at 0.25 and 0.75, with a top value of 0.25.
  // The sway below swings once per cycle, so one cycle spans two steps.
  bobFactor = std::pow(0.5f * std::sin(kTwoPi * headBobCycle), 2.0f);
  bobSwayFactor = std::sin(kTwoPi * headBobCycle + kTwoPi / 4);
  headBobFade = Mathf::Lerp(headBobFade, flatVelocity < 0.1f ? 0.0f : 1.0f, std::clamp(step, 0.0f, 1.0f));
  speedHeightFactor = 1 + flatVelocity * headBob.heightSpeedMultiplier;

  xPos = -headBob.BobSideMovement * bobSwayFactor;
  yPos = springPos * headBob.jumpLandMove + bobFactor * headBob.BobHeight * headBobFade * speedHeightFactor;
  xTilt = -springPos * headBob.jumpLandTilt;
  zTilt = bobSwayFactor * headBob.BobSwayAngle * headBobFade;
  if (headBob.MainCamera) {
    // Set from the resting place rather than added to the current one, so the offsets do not pile
    // up.
    headBob.MainCamera->SetLocalPosition(originalLocalPos + Vector3(xPos, yPos, 0));
    headBob.MainCamera->SetLocalRotation(Quaternion::Euler(xTilt, 0, zTilt));
  }

  const bool grounded = controller_ && controller_->IsGrounded();
  // The cycle also advances in the air, but a due step waits for the ground. Steps are at least
  // half a cycle apart; one that falls due just as the ground is regained calls
  // ResetFootstepSounds instead.
  if (grounded && headBobCycle > nextStepTime) {
    nextStepTime = headBobCycle + 0.5f;
    if (footSteps_ && audio_) {
      if (prevGrounded)
        footSteps_->PlayFootstepSounds(*audio_);
      else
        footSteps_->ResetFootstepSounds(*audio_);
    }
  }
  prevGrounded = grounded;
}

}  // namespace vel
