/*
 * Walks, jumps, crouches and slides a CharacterController. Update reads the input, plays the jump
 * sound and eases the capsule's height; FixedUpdate turns the stored input into moveDirection and
 * moves the capsule. The grounded flag from that move picks the branch of the next fixed step and
 * lets the next Update resize the capsule. Collider hits supply contactPoint, used by the fallback
 * ground ray and to arm the landing sound. Start must come before walking, as it records the
 * standing height, ray length and slope limit.
 */
#include "kit/first_person/fp_controller.h"

#include <algorithm>

#include "kit/first_person/fp_foot_steps.h"
#include "kit/first_person/fp_input.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/input/input_module.h"
#include "platform/log/log.h"
#include "platform/math/mathf.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/physics_world.h"

namespace vel {

namespace {
// About 1 / sqrt(2): full input on both axes would otherwise be 1.414 times as fast as on one.
constexpr float kDiagonalFactor = 0.7071f;
constexpr float kCrouchRate = 15;
}  // namespace

void FP_Controller::Visit(FieldVisitor& v) {
  v("canControl", canControl);
  v("gravity", gravity);
  v("walkSpeed", walkSpeed);
  v("runSpeed", runSpeed);
  v("jumpForce", jumpForce);
  v("crouchSpeed", crouchSpeed);
  v("crouchHeight", crouchHeight);
  v("crouchKey", crouchKey);
  v("runKey", runKey);
  v("jumpKey", jumpKey);
  v("airControl", airControl);
  v("canCrouch", canCrouch);
  v("canJump", canJump);
  v("canRun", canRun);
  v("controller", controller);
  v("moveDirection", moveDirection);
  v("contactPoint", contactPoint);
  v("hitNormal", hitNormal);
  v("grounded", grounded);
  v("sliding", sliding);
  v("isCrouching", isCrouching);
  v("playerControl", playerControl);
  v("crouch", crouch);
  v("jump", jump);
  v("run", run);
  v("jumpTimer", jumpTimer);
  v("landTimer", landTimer);
  v("jumpState", jumpState);
  v("runState", runState);
  v("inputModifyFactor", inputModifyFactor);
  v("inputX", inputX);
  v("inputZ", inputZ);
  v("speed", speed);
  v("defaultHeight", defaultHeight);
  v("minCrouchHeight", minCrouchHeight);
  v("rayDistance", rayDistance);
  v("slideLimit", slideLimit);
  v("surfaceTag", surfaceTag);
}

void FP_Controller::Awake() {
  controller = GetComponent<CharacterController>();
  input_ = GetComponent<FP_Input>();
  footSteps_ = GetComponent<FP_FootSteps>();
  if (controller) controller->onColliderHit.Add(this, &FP_Controller::OnControllerColliderHit);
}

void FP_Controller::OnDestroy() {
  // Unsubscribes so that the capsule's event cannot call a destroyed component.
  if (controller) controller->onColliderHit.RemoveAll(this);
  Debug::ForgetOnce(this);
}

void FP_Controller::Start() {
  if (!controller) {
    Debug::LogErrorOnce(this, "capsule",
                        "[FP_Controller] " + gameObject().name() + " has no CharacterController: it cannot walk");
    return;
  }
  defaultHeight = controller->height;
  // A capsule cannot be shorter than its two end caps: with radius 0.4, a crouchHeight of 0.5
  // becomes 0.8.
  minCrouchHeight = std::max(crouchHeight, controller->radius * 2);
  speed = walkSpeed;
  // Measured from the capsule's centre: height 2 and radius 0.4 give 1.4, which reaches 0.4 below
  // the feet.
  rayDistance = controller->height * 0.5f + controller->radius;
  slideLimit = controller->slopeLimit - 0.1f;
  // The timer starts full so that the first jump need not wait.
  jumpTimer = antiBunnyHopFactor;
  AudioSource& source = gameObject().AddComponent<AudioSource>();
  source.playOnAwake = false;
  audio_ = &source;
}

void FP_Controller::ReadInputs() {
  if (input_ && input_->UseMobileInput) {
    runState = input_->Run() && canRun && !isCrouching ? 1 : 0;
    const Vector3 stick = input_->MoveInput();
    inputX = stick.x;
    // Holding run walks forward without the stick; with the stick pushed too it stays one
    // full push, so the run is runSpeed and not twice it.
    inputZ = std::min(stick.z + static_cast<float>(runState), 1.0f);
    crouch = input_->Crouch();
    run = input_->Run();
    jump = input_->Jump();
    return;
  }
  const Input* in = FindInput(engine());
  // Without an input module the last values stay in force.
  if (!in) return;
  inputX = in->GetAxis("Horizontal");
  inputZ = in->GetAxis("Vertical");
  crouch = in->GetKey(crouchKey);
  run = in->GetKey(runKey);
  jump = in->GetKey(jumpKey);
}

void FP_Controller::Update() {
  if (!canControl || !controller) return;
  ReadInputs();
  // This handles the sound alone; FixedUpdate does the jump. jumpState stays above 0 until the
  // next collider hit, so a held key does not repeat the sound.
  if (jumpState == 0 && CanStand() && jump && jumpTimer >= antiBunnyHopFactor) {
    if (footSteps_ && audio_) PlaySound(footSteps_->jumpSound, *audio_);
    jumpState += 1;
  }
  // Arms the landing sound once the walker is more than 2 units from the last contact, so small
  // bumps stay silent.
  if (Vector3::Distance(transform().position(), contactPoint) > 2) landTimer = 1;
  isCrouching = crouch ? canCrouch : false;
  if (grounded) EaseCapsule();
}

void FP_Controller::EaseCapsule() {
  const float f = std::clamp(engine().time().deltaTime * kCrouchRate, 0.0f, 1.0f);
  if (isCrouching) {
    // The centre sinks by half the lost height, which keeps the feet in place: from height 2 to 1
    // the centre goes to -0.5, and the bottom stays at -1.
    controller->center.y = Mathf::Lerp(controller->center.y, -(defaultHeight - minCrouchHeight) * 0.5f, f);
    controller->height = Mathf::Lerp(controller->height, minCrouchHeight, f);
  } else if (CanStand()) {
    controller->center.y = Mathf::Lerp(controller->center.y, 0, f);
    controller->height = Mathf::Lerp(controller->height, defaultHeight, f);
  }
}

void FP_Controller::FixedUpdate() {
  if (!canControl || !controller) return;
  const float dt = engine().time().deltaTime;
  inputModifyFactor = inputX != 0 && inputZ != 0 ? kDiagonalFactor : 1;
  if (grounded) {
    sliding = false;
    if (const PhysicsWorld* physics = engine().GetModule<PhysicsWorld>()) {
      std::optional<RaycastHit> hit = physics->Raycast(transform().position(), Vector3::down, rayDistance);
      // At a ledge the centre ray can miss while the capsule's edge still rests on something, so
      // the last contact is probed from 1 unit above.
      if (!hit) hit = physics->Raycast(contactPoint + Vector3::up, Vector3::down, rayDistance);
      if (hit) {
        hitNormal = hit->normal;
        if (Vector3::Angle(hitNormal, Vector3::up) > slideLimit && CanSlide()) sliding = true;
      }
    }
    speed = isCrouching || !CanStand() ? crouchSpeed : run && canRun ? runSpeed : walkSpeed;
    if (sliding) {
      // Down the slope: the normal's mirror below the ground, made square to the normal.
      const Vector3 n = hitNormal.normalized();
      Vector3 down(n.x, -n.y, n.z);
      // For n = (0.6, 0.8, 0) the mirror is (0.6, -0.8, 0); removing its part along n and
      // normalizing gives (0.8, -0.6, 0), which runs along the slope.
      down = (down - n * Vector3::Dot(n, down)).normalized();
      moveDirection = down * slideSpeed;
      playerControl = false;
    } else {
      // The downward part, scaled by speed as well, presses the walker to the ground so that
      // walking downhill does not lift it off.
      moveDirection = transform().rotation() *
                      Vector3(inputX * inputModifyFactor, -antiBumpFactor, inputZ * inputModifyFactor) * speed;
      playerControl = true;
    }
    // The timer counts grounded fixed steps with the key up, so holding jump does not build up a
    // new jump.
    if (jump && canJump && jumpTimer >= antiBunnyHopFactor) {
      moveDirection.y = jumpForce;
      jumpTimer = 0;
    } else if (!jump) {
      jumpTimer += 1;
    }
  } else if (airControl && playerControl) {
    moveDirection = transform().rotation() *
                    Vector3(inputX * speed * inputModifyFactor, moveDirection.y, inputZ * speed * inputModifyFactor);
  }
  // Gravity changes the velocity by time and Move scales that by time again, which makes falling
  // accelerate.
  moveDirection.y -= gravity * dt;
  grounded = (controller->Move(moveDirection * dt) & CollisionFlags::Below) != 0;
}

void FP_Controller::OnControllerColliderHit(const ControllerColliderHit& hit) {
  // Needs grounded to be still false, that is, a hit reported before FixedUpdate stores the result
  // of its move.
  if (!grounded && landTimer == 1 && footSteps_ && audio_) PlaySound(footSteps_->landSound, *audio_);
  landTimer = 0;
  jumpState = 0;
  contactPoint = hit.point;
  if (hit.collider) surfaceTag = hit.collider->gameObject().tag();
}

bool FP_Controller::CanStand() const {
  if (!controller) return true;
  const PhysicsWorld* physics = engine().GetModule<PhysicsWorld>();
  if (!physics) return true;
  const Vector3 centre = transform().position() + controller->center;
  // Sweeps a sphere of the capsule's radius up to 0.5 beyond half the height; a hit means no room.
  // A crouched capsule's lower centre is taken into account.
  return !physics->SphereCast(centre, controller->radius, Vector3::up, controller->height * 0.5f + 0.5f);
}

bool FP_Controller::CanSlide() const {
  if (!controller) return false;
  Vector3 v = controller->velocity();
  v.y = 0;
  // A slide starts only below half the walking speed, measured horizontally, so a brisk walk
  // across a steep patch is not interrupted.
  return v.magnitude() < walkSpeed * 0.5f;
}

void FP_Controller::PlaySound(const Asset<AudioClip>& clip, AudioSource& source) {
  // The clip is replaced even when empty, so the source does not keep an older sound.
  source.clip = clip;
  if (clip) source.Play();
}

}  // namespace vel
