#pragma once

#include "platform/animation/animator_param.h"

namespace vel {

// The animation parameters the creature controllers write and read every step, as handles so
// that each animator looks the names up once.
struct CreatureParam {
  static inline const AnimatorParam Move{"Move"};
  static inline const AnimatorParam Idle{"Idle"};
  static inline const AnimatorParam Turn{"Turn"};
  static inline const AnimatorParam Pitch{"Pitch"};
  static inline const AnimatorParam Attack{"Attack"};
  static inline const AnimatorParam OnGround{"OnGround"};
  static inline const AnimatorParam Delta{"Delta"};
};

}  // namespace vel
