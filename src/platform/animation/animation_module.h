#pragma once

#include <vector>

#include "platform/core/engine_module.h"

namespace vel {

class Animator;
class Engine;
class Resources;

// Advances every enabled animator once per frame, after the update pass and before the late
// update, honouring each one's culling mode.
class AnimationModule : public EngineModule {
public:
  explicit AnimationModule(Resources* resources = nullptr) : resources_(resources) {}
  ~AnimationModule() override;
  const std::vector<Animator*>& animators() const { return animators_; }
  void Add(Animator& a);
  void Remove(Animator& a);

  void Animate(Engine& engine, float dt) override;
  void OnObjectDestroyed(Engine& engine, Object& object) override;

private:
  std::vector<Animator*> animators_;
  Resources* resources_;  // whose load errors were reported once (forgotten with the module)
};

// Adds the animation module, registers the Animator and the controller loader.
void RegisterAnimation(Engine& engine);

}  // namespace vel
