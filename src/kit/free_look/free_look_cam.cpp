/*
 * Adds the look pad's drag to two running angles and rebuilds the rig's and the pivot's rotations
 * from them. While time runs, a rotation set elsewhere therefore lasts only until the next Update.
 * LateUpdate handles position alone, and the slider changes only the factor applied to later
 * drags.
 */
#include "kit/free_look/free_look_cam.h"

#include <limits>

#include "kit/first_person/fp_lookpad.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/ui/slider.h"

namespace vel {

void FreeLookCam::Visit(FieldVisitor& v) {
  v("m_TurnSpeed", m_TurnSpeed);
  v("m_TiltMax", m_TiltMax);
  v("m_TiltMin", m_TiltMin);
  v("m_LookAngle", m_LookAngle);
  v("m_TiltAngle", m_TiltAngle);
  v("m_PivotEulers", m_PivotEulers);
  v("m_PivotTargetRot", m_PivotTargetRot);
  v("m_TransformTargetRot", m_TransformTargetRot);
  v("touchInput", touchInput);
  v("lookPad", lookPad);
  v("turnSpeedSlider", turnSpeedSlider);
  v("m_Pivot", m_Pivot);
  v("m_Target", m_Target);
}

void FreeLookCam::Start() {
  if (m_Pivot) {
    m_PivotEulers = m_Pivot->rotation().eulerAngles();
    m_PivotTargetRot = m_Pivot->localRotation();
  } else {
    Debug::LogError("[FreeLookCam] m_Pivot is not set: the rig turns but tilts nothing");
  }
  m_TransformTargetRot = transform().localRotation();
  if (!lookPad) Debug::LogError("FP_Lookpad no está asignado en FreeLookCam.");
  if (turnSpeedSlider) {
    // The value is set before the listener is added, so this first change does not come back
    // through UpdateTurnSpeed.
    turnSpeedSlider->SetValue(m_TurnSpeed);
    turnSpeedSlider->onValueChanged.AddListener(this, &FreeLookCam::UpdateTurnSpeed);
  } else {
    Debug::LogError("Slider no está asignado en FreeLookCam.");
  }
}

void FreeLookCam::Update() {
  if (lookPad) touchInput = lookPad->LookInput();
  HandleRotationMovement();
}

void FreeLookCam::HandleRotationMovement() {
  // A paused game leaves both angles and rotations as they are.
  if (engine().time().timeScale < std::numeric_limits<float>::min()) return;
  // The drag is already this frame's movement, so no frame time is applied: 10 pixels at speed 1.5
  // turn 15 degrees.
  m_LookAngle += touchInput.x * m_TurnSpeed;
  m_TransformTargetRot = Quaternion::Euler(0, m_LookAngle, 0);
  m_TiltAngle -= touchInput.y * m_TurnSpeed;
  // m_TiltMin is held as a positive size: 45 and a maximum of 75 allow -45 to 75.
  if (m_TiltAngle < -m_TiltMin) m_TiltAngle = -m_TiltMin;
  if (m_TiltAngle > m_TiltMax) m_TiltAngle = m_TiltMax;
  m_PivotTargetRot = Quaternion::Euler(m_TiltAngle, m_PivotEulers.y, m_PivotEulers.z);
  // Without a pivot there is nothing to tilt (reported once at start); the rig still turns.
  if (m_Pivot) m_Pivot->SetLocalRotation(m_PivotTargetRot);
  transform().SetLocalRotation(m_TransformTargetRot);
}

void FreeLookCam::LateUpdate() {
  if (m_Target) transform().SetPosition(m_Target->position() + Vector3(0, 1, 0));
}

}  // namespace vel
