#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/quaternion.h"
#include "platform/ui/button.h"

namespace vel {

// A quick half turn of the body: Q or the left button turns it one way, E or the right button
// the other, eased at `turnSpeed` × 100 degrees a second.
class FP_FastTurn : public Component {
public:
  float turnSpeed = 5.5f;
  float turnAngle = 180;
  Ref<Button> leftTurn;
  Ref<Button> rightTurn;
  Quaternion targetRotation = Quaternion::identity;
  // Shared by every quick-turn component: a turn is under way.
  static inline bool turn = false;

  void LeftTurn();
  void RightTurn();

  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void Visit(FieldVisitor& v) override {
    v("turnSpeed", turnSpeed);
    v("turnAngle", turnAngle);
    v("leftTurn", leftTurn);
    v("rightTurn", rightTurn);
    v("targetRotation", targetRotation);
  }

private:
  void TurnBy(float degrees);
};

}  // namespace vel
