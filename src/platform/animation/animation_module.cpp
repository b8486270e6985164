/*
 * Keeps the list of animators and evaluates the active ones when Animate is called, with each
 * one's culling mode deciding how much is done. The list holds plain pointers that the module does
 * not own, so they must leave it through Remove or OnObjectDestroyed.
 */
#include "platform/animation/animation_module.h"

#include <algorithm>

#include "platform/animation/animator.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"

namespace vel {

AnimationModule::~AnimationModule() {
  if (resources_) Debug::ForgetOnce(resources_);
}

void AnimationModule::Add(Animator& a) {
  // A repeated Add is ignored; a second entry would advance the animator twice per frame.
  if (std::find(animators_.begin(), animators_.end(), &a) == animators_.end()) animators_.push_back(&a);
}

void AnimationModule::Remove(Animator& a) {
  animators_.erase(std::remove(animators_.begin(), animators_.end(), &a), animators_.end());
}

void AnimationModule::Animate(Engine&, float dt) {
  // Snapshot: an animator's bones may belong to objects that game code destroys meanwhile,
  // and evaluation itself never adds or removes animators, but be safe about both.
  std::vector<Ref<Animator>> list(animators_.begin(), animators_.end());
  for (const Ref<Animator>& a : list) {
    if (!a || !a->isActiveAndEnabled()) continue;
    switch (a->cullingMode) {
      case AnimatorCullingMode::AlwaysAnimate: a->Evaluate(dt); break;
      // Evaluated even when unseen, with the visibility passed along; CullCompletely skips the
      // call instead, so dt does not reach the animator.
      case AnimatorCullingMode::CullUpdateTransforms: a->Evaluate(dt, a->AnyRendererVisible()); break;
      case AnimatorCullingMode::CullCompletely:
        if (a->AnyRendererVisible()) a->Evaluate(dt);
        break;
    }
  }
}

void AnimationModule::OnObjectDestroyed(Engine&, Object& object) {
  // Matches by address alone, so any kind of object can be passed in.
  animators_.erase(std::remove_if(animators_.begin(), animators_.end(),
                                  [&](Animator* a) { return static_cast<Object*>(a) == &object; }),
                   animators_.end());
}

void RegisterAnimation(Engine& engine) {
  // A repeated registration keeps the existing module and its animators.
  if (!engine.GetModule<AnimationModule>()) engine.AddModule<AnimationModule>(&engine.resources());
  engine.components().Register<Animator>("Animator");
  engine.resources().RegisterLoader<AnimatorController>(LoadAnimatorController);
}

}  // namespace vel
