#pragma once

#include <string>
#include <string_view>

namespace vel {

// An animator parameter named once, for code that sets or reads it every step: each animator
// finds the name in its controller on first use and keeps the index until its controller
// changes. Declare handles as long-lived constants:
//   static const AnimatorParam kMove("Move");
//   animator.SetInteger(kMove, 1);
class AnimatorParam {
public:
  explicit AnimatorParam(std::string name);

  const std::string& name() const { return name_; }
  // Small and dense, counted from 0 in the order handles are made; animators index by it.
  int id() const { return id_; }

private:
  std::string name_;
  int id_;
};

}  // namespace vel
