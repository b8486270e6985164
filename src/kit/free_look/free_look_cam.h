#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector2.h"
#include "platform/math/vector3.h"

namespace vel {

class FP_Lookpad;
class Slider;
class Transform;

// A camera rig turned by the finger: the look area's horizontal drag turns the rig about the
// vertical axis, the vertical drag tilts its pivot child within limits; a slider sets the
// turning speed, and after the animation the rig keeps one unit above its target.
class FreeLookCam : public Component {
public:
  float m_TurnSpeed = 1.5f;
  float m_TiltMax = 75;
  float m_TiltMin = 45;
  float m_LookAngle = 0;
  float m_TiltAngle = 0;
  Vector3 m_PivotEulers;
  Quaternion m_PivotTargetRot = Quaternion::identity;
  Quaternion m_TransformTargetRot = Quaternion::identity;
  Vector2 touchInput;
  Ref<FP_Lookpad> lookPad;
  Ref<Slider> turnSpeedSlider;
  Ref<Transform> m_Pivot;
  Ref<Transform> m_Target;

  void UpdateTurnSpeed(float value) { m_TurnSpeed = value; }
  void HandleRotationMovement();

  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void Visit(FieldVisitor& v) override;
};

}  // namespace vel
