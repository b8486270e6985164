/*
 * Holds a camera at a distance behind its pivot, shortening it when a sphere swept backwards
 * touches something. Start finds the camera and pivot and sets the limits, and SetDistances can
 * replace those limits later. LateUpdate turns the nearest kept hit into a target distance,
 * steadies it, smooths it and writes the camera's local position. The current distance, the
 * smoothing velocity and the last accepted target carry over from frame to frame.
 */
#include "rooms/protect_camera_from_wall_clip.h"

#include <algorithm>

#include "creature/creature.h"
#include "platform/core/engine.h"
#include "platform/input/input_module.h"
#include "platform/log/log.h"
#include "platform/math/mathf.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "rooms/follow_camera.h"

namespace vel {

void ProtectCameraFromWallClip::Visit(FieldVisitor& v) {
  v("clipMoveTime", clipMoveTime);
  v("returnTime", returnTime);
  v("sphereCastRadius", sphereCastRadius);
  v("closestDistance", closestDistance);
  v("dontClipTag", dontClipTag);
  v("useManualDistance", useManualDistance);
  v("manualOriginalDistance", manualOriginalDistance);
  v("collisionLayers", collisionLayers);
  v("stabilityThreshold", stabilityThreshold);
  v("collisionBuffer", collisionBuffer);
  v("useSmoothing", useSmoothing);
  v("showDebugRays", showDebugRays);
  v("showDistanceInfo", showDistanceInfo);
}

void ProtectCameraFromWallClip::Start() {
  Camera* cam = gameObject().GetComponentInChildren<Camera>();
  if (!cam) {
    Debug::LogError("No se encontró la cámara. Asegúrate de que hay una cámara hijo de este objeto.");
    SetEnabled(false);
    return;
  }
  m_Cam = &cam->transform();
  m_Pivot = m_Cam->parent();
  if (!m_Pivot) {
    Debug::LogError("La cámara no tiene un padre pivot. Revisa la jerarquía de objetos.");
    SetEnabled(false);
    return;
  }
  if (useManualDistance) {
    m_OriginalDist = manualOriginalDistance;
    Debug::Log("[CameraGuard] Distancia manual: {0:F2}", m_OriginalDist);
  } else {
    // The full length of the offset counts: a camera at (0, 3, -4) gives 5. LateUpdate then puts
    // it straight behind the pivot, so height and sideways offset are not kept.
    m_OriginalDist = m_Cam->localPosition().magnitude();
    Debug::Log("[CameraGuard] Distancia tomada de la cámara: {0:F2}", m_OriginalDist);
  }
  // The near limit has to stay below the far one or the clamp in LateUpdate has no range. With an
  // original distance of 0.5 and a closest of 0.6, closest becomes 0.1.
  if (closestDistance >= m_OriginalDist) {
    Debug::LogWarning("[CameraGuard] closestDistance ({0:F2}) no es menor que la distancia original ({1:F2})",
                      closestDistance, m_OriginalDist);
    Debug::LogWarning("[CameraGuard] closestDistance ajustada al 20% de la distancia original");
    closestDistance = m_OriginalDist * 0.2f;
  }
  m_CurrentDist = m_LastTargetDist = m_OriginalDist;
  Debug::Log("[CameraGuard] Original: {0:F2} | Closest: {1:F2}", m_OriginalDist, closestDistance);
}

void ProtectCameraFromWallClip::SetDistances(float newOriginalDist, float newClosestDist) {
  // A non-positive distance would turn both limits negative and put the camera in front of the
  // pivot; keep the last good limits instead.
  if (!(newOriginalDist > 0)) {
    // NaN ends up here too, because the negated comparison is true for it.
    Debug::LogWarning("[CameraGuard] Distancia original no válida ({0:F2}): se mantiene {1:F2}", newOriginalDist,
                      m_OriginalDist);
    return;
  }
  m_OriginalDist = newOriginalDist;
  // The near limit is held to 90% of the far one: (4, 5) stores 3.6, while (4, 0.6) stores 0.6.
  // The current distance is left for the next LateUpdate to clamp.
  closestDistance = Mathf::Min(newOriginalDist * 0.9f, newClosestDist);
}

float ProtectCameraFromWallClip::TargetForHit(float pivotLocalZ) const {
  const float target = Mathf::Min(Mathf::Abs(-pivotLocalZ - collisionBuffer), m_OriginalDist);
  return Mathf::Max(target, closestDistance);
}

Transform* ProtectCameraFromWallClip::FollowedBody() {
  // A FollowCamera on this object decides alone: if its target is null, the search for the local
  // player below is not tried.
  if (FollowCamera* follow = GetComponent<FollowCamera>()) return follow->CurrentTarget();
  for (Creature* c : engine().FindObjectsOfType<Creature>())
    if (c->isLocalPlayer) return &c->transform();
  return nullptr;
}

// The tag is read from the rigidbody's object, so a collider without a rigidbody skips that test.
// The walk up the parents excludes colliders nested at any depth under the followed body.
bool ProtectCameraFromWallClip::Keeps(const RaycastHit& hit, const Transform* body) const {
  if (!hit.collider || hit.collider->isTrigger) return false;
  if (hit.rigidbody && hit.rigidbody->gameObject().CompareTag(dontClipTag)) return false;
  if (body)
    for (const Transform* t = &hit.collider->transform(); t; t = t->parent())
      if (t == body) return false;
  return true;
}

void ProtectCameraFromWallClip::LateUpdate() {
  if (!m_Cam || !m_Pivot) return;
  const PhysicsWorld* physics = engine().GetModule<PhysicsWorld>();
  const float dt = engine().time().deltaTime;
  // The sweep starts in front of the pivot by the radius plus a margin, 0.3 for a radius of 0.2.
  // Hit distances therefore include this lead, and it is subtracted again before they limit the
  // camera.
  const float ahead = Mathf::Max(sphereCastRadius + 0.1f, 0.1f);
  const Vector3 origin = m_Pivot->position() + m_Pivot->forward() * ahead;
  const Vector3 back = -m_Pivot->forward();

  kept_.clear();
  // Without a physics module nothing is kept, and the camera heads for its full distance.
  if (physics) {
    const Transform* body = FollowedBody();
    for (const RaycastHit& hit : physics->SphereCastAll(origin, sphereCastRadius, back, m_OriginalDist + 0.5f,
                                                        collisionLayers, QueryTriggerInteraction::Collide))
      if (Keeps(hit, body)) kept_.push_back(hit);
  }
  // The code below reads the front entry as the nearest hit.
  std::sort(kept_.begin(), kept_.end(),
            [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });

  float target = m_OriginalDist;
  protecting_ = !kept_.empty();
  if (protecting_) target = TargetForHit(m_Pivot->InverseTransformPoint(kept_.front().point).z);

  // Small changes are followed for three frames, then the last accepted target is held: with 3.00
  // accepted, 3.03 is used three times and then gives way to 3.00. The accepted value does not
  // move meanwhile, so slow drift still adds up to the threshold and gets through.
  if (Mathf::Abs(target - m_LastTargetDist) < stabilityThreshold) {
    if (++m_StableFrameCount >= STABILITY_FRAME_REQUIREMENT) target = m_LastTargetDist;
  } else {
    m_StableFrameCount = 0;
    m_LastTargetDist = target;
  }

  float next = target;
  if (useSmoothing) {
    // Pulling in uses the shorter default time (0.1) and moving back out the longer one (0.4).
    // Close to the near limit the time is at least 0.15, which softens the last stretch.
    float smoothTime = m_CurrentDist > target ? clipMoveTime : returnTime;
    if (protecting_ && target < closestDistance + 0.3f) smoothTime = Mathf::Max(smoothTime, 0.15f);
    next = Mathf::SmoothDamp(m_CurrentDist, target, m_MoveVelocity, smoothTime, Mathf::Infinity, dt);
  }
  // Smoothing in would leave the camera inside the obstacle for a few frames (a wall or the
  // terrain filling the view); it never goes past where the swept sphere first touched.
  if (protecting_) next = Mathf::Min(next, kept_.front().distance - ahead);
  // The near limit is applied last and wins: a hit at 0.5 less the lead of 0.3 allows 0.2, yet the
  // camera stays at 0.6.
  m_CurrentDist = Mathf::Max(Mathf::Min(next, m_OriginalDist), closestDistance);
  m_Cam->SetLocalPosition({0, 0, -m_CurrentDist});

  if (showDistanceInfo) {
    const InputModule* input = engine().GetModule<InputModule>();
    if (input && input->input().GetKey(KeyCode::C)) {
      Debug::Log("Original: {0:F2} | Current: {1:F2} | Target: {2:F2} | Closest: {3:F2}", m_OriginalDist, m_CurrentDist,
                 target, closestDistance);
      if (protecting_) Debug::Log("Hitting: " + kept_.front().name());
    }
  }
}

}  // namespace vel
