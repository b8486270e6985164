#pragma once

#include "platform/core/component.h"

namespace vel {

// Clips its descendants to its rectangle: outside it they are neither drawn nor hit.
class RectMask2D : public Component {
public:
  void Awake() override;
};

// Clips its descendants to its own graphic (its rectangle, headless).
class Mask : public Component {
public:
  bool showMaskGraphic = true;
  void Awake() override;
  void Visit(FieldVisitor& v) override { v("showMaskGraphic", showMaskGraphic); }
};

}  // namespace vel
