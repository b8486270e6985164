#pragma once

#include <string>

#include "platform/audio/audio_clip.h"
#include "platform/core/asset.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/input/key_code.h"
#include "platform/math/vector3.h"

namespace vel {

class AudioSource;
class CharacterController;
class FP_FootSteps;
class FP_Input;
struct ControllerColliderHit;

// The first-person walker: moves its character capsule by the stick or the keys, runs,
// crouches under the eased capsule, jumps (not again until the jump has been let go), slides
// down slopes steeper than the capsule can climb, and plays the jump and landing sounds.
class FP_Controller : public Component {
public:
  bool canControl = true;
  float gravity = 20;
  float walkSpeed = 6;
  float runSpeed = 11;
  float jumpForce = 8;
  float crouchSpeed = 2;
  float crouchHeight = 1;
  KeyCode crouchKey = KeyCode::LeftControl;
  KeyCode runKey = KeyCode::LeftShift;
  KeyCode jumpKey = KeyCode::Space;
  bool airControl = true;
  bool canCrouch = true;
  bool canJump = true;
  bool canRun = true;
  Ref<CharacterController> controller;

  int antiBunnyHopFactor = 1;  // fixed steps without the jump input between two jumps
  float antiBumpFactor = 0.75f;
  float slideSpeed = 2;

  Vector3 moveDirection;
  Vector3 contactPoint;
  Vector3 hitNormal;
  bool grounded = false;
  bool sliding = false;
  bool isCrouching = false;
  bool playerControl = false;
  bool crouch = false;
  bool jump = false;
  bool run = false;
  int jumpTimer = 0;
  int landTimer = 0;
  int jumpState = 0;
  int runState = 0;
  float inputModifyFactor = 1;
  float inputX = 0;
  float inputZ = 0;
  float speed = 0;
  float defaultHeight = 0;
  float minCrouchHeight = 0;
  float rayDistance = 0;
  float slideLimit = 0;
  std::string surfaceTag;

  bool IsGrounded() const { return grounded; }
  bool IsCrouching() const { return crouch; }
  bool IsRunning() const { return run; }
  const std::string& SurfaceTag() const { return surfaceTag; }
  // Room above the capsule to stand up in.
  bool CanStand() const;
  // Slow enough over the ground to start sliding.
  bool CanSlide() const;
  static void PlaySound(const Asset<AudioClip>& clip, AudioSource& source);

  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnDestroy() override;
  void OnControllerColliderHit(const ControllerColliderHit& hit);
  void Visit(FieldVisitor& v) override;

private:
  void ReadInputs();
  void EaseCapsule();
  Ref<FP_Input> input_;
  Ref<FP_FootSteps> footSteps_;
  Ref<AudioSource> audio_;
};

}  // namespace vel
