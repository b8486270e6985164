#pragma once

#include "platform/core/component.h"

namespace vel {

class GameObject;

// Shared alpha and interaction switches for a subtree. Groups multiply (alpha) or AND
// (interactable, blocksRaycasts) with the enabled groups above them, up to and including the
// first one with `ignoreParentGroups`.
class CanvasGroup : public Component {
public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  void Visit(FieldVisitor& v) override {
    v("alpha", alpha);
    v("interactable", interactable);
    v("blocksRaycasts", blocksRaycasts);
    v("ignoreParentGroups", ignoreParentGroups);
  }
};

// The combined effect of the groups on an object and its ancestors.
float GroupAlpha(const GameObject& object);
bool GroupsAllowInteraction(const GameObject& object);
bool GroupsBlockRaycasts(const GameObject& object);

}  // namespace vel
