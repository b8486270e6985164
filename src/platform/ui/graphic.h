#pragma once

#include "platform/core/component.h"
#include "platform/math/color.h"
#include "platform/math/vector2.h"

namespace vel {

class Canvas;
class RectTransform;

// Anything drawn on a canvas. A graphic with `raycastTarget` is what pointers hit.
class Graphic : public Component {
public:
  Color color = Color::white;
  bool raycastTarget = true;

  RectTransform& rectTransform() const;
  // The nearest canvas above (or on) this object; null outside a canvas.
  Canvas* canvas() const;
  // The colour with the alpha of the enclosing canvas groups applied.
  Color effectiveColor() const;
  // Whether a screen point hits this graphic (its rectangle; subclasses may refine).
  virtual bool Raycast(Vector2 screenPoint, const Component* camera) const;

  // Layout input (see layout.h): what this graphic would like to be.
  virtual float preferredWidth() const { return 0; }
  virtual float preferredHeight() const { return 0; }

  void Awake() override;
  void Visit(FieldVisitor& v) override;
};

}  // namespace vel
