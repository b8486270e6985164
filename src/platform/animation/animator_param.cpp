/*
 * Gives each new parameter handle the next number from one counter shared by the whole program.
 */
#include "platform/animation/animator_param.h"

#include <utility>

namespace vel {

namespace {
int NextId() {
  static int next = 0;
  return next++;
}
}  // namespace

AnimatorParam::AnimatorParam(std::string name) : name_(std::move(name)), id_(NextId()) {}

}  // namespace vel
