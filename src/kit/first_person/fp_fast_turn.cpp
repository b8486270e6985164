/*
 * Turns the body toward a stored target rotation. A key or button press sets the target and raises
 * the shared turn flag; Update then eases toward it and drops the flag once the two rotations
 * nearly match.
 */
#include "kit/first_person/fp_fast_turn.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/input/input_module.h"
#include "platform/ui/button.h"

namespace vel {

void FP_FastTurn::Start() {
  if (leftTurn) leftTurn->onClick.AddListener(this, &FP_FastTurn::LeftTurn);
  if (rightTurn) rightTurn->onClick.AddListener(this, &FP_FastTurn::RightTurn);
}

void FP_FastTurn::OnDestroy() {
  if (leftTurn) leftTurn->onClick.RemoveListener(this, &FP_FastTurn::LeftTurn);
  if (rightTurn) rightTurn->onClick.RemoveListener(this, &FP_FastTurn::RightTurn);
}

void FP_FastTurn::LeftTurn() { TurnBy(turnAngle); }
void FP_FastTurn::RightTurn() { TurnBy(-turnAngle); }

void FP_FastTurn::TurnBy(float degrees) {
  // The target is measured from the present rotation, not the old target: a second press 60
  // degrees into a half turn aims 180 degrees from there.
  targetRotation = Quaternion::AngleAxis(degrees, transform().up()) * transform().rotation();
  turn = true;
}

void FP_FastTurn::Update() {
  if (const Input* in = FindInput(engine())) {
    if (in->GetKeyDown(KeyCode::Q))
      LeftTurn();
    else if (in->GetKeyDown(KeyCode::E))
      RightTurn();
  }
  // q and -q are the same rotation: compare the size of the dot product.
  if (std::fabs(Quaternion::Dot(transform().rotation(), targetRotation)) > 0.999999f) turn = false;
  // At a turnSpeed of 5.5 this allows 550 degrees a second, so a half turn takes about 0.33
  // seconds.
  if (turn)
    transform().SetRotation(
        Quaternion::RotateTowards(transform().rotation(), targetRotation, turnSpeed * 100 * engine().time().deltaTime));
}

}  // namespace vel
