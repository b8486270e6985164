#pragma once

#include "platform/core/component.h"
#include "platform/math/color.h"
#include "platform/ui/pointer_handlers.h"

namespace vel {

class Graphic;

// Tints of a selectable's target graphic per state. Copied by value: read it, change what you
// need, write it back.
struct ColorBlock {
  Color normalColor = Color::white;
  Color highlightedColor{0.9607843f, 0.9607843f, 0.9607843f, 1};
  Color pressedColor{0.7843137f, 0.7843137f, 0.7843137f, 1};
  Color selectedColor{0.9607843f, 0.9607843f, 0.9607843f, 1};
  Color disabledColor{0.7843137f, 0.7843137f, 0.7843137f, 0.5019608f};
  float colorMultiplier = 1;
  float fadeDuration = 0.1f;

  static ColorBlock defaultColorBlock() { return {}; }
  friend bool operator==(const ColorBlock&, const ColorBlock&) = default;

  template <class V>
  void Visit(V& v) {
    v("normalColor", normalColor);
    v("highlightedColor", highlightedColor);
    v("pressedColor", pressedColor);
    v("selectedColor", selectedColor);
    v("disabledColor", disabledColor);
    v("colorMultiplier", colorMultiplier);
    v("fadeDuration", fadeDuration);
  }
};

enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

// Base of the controls: interactable flag, selection, pressed and hover state, and the colour
// tint of the target graphic. The tint is computed on demand (`tintColor`); a renderer fades
// toward it over `colors.fadeDuration`.
class Selectable : public Component, public PointerDownHandler, public PointerUpHandler {
public:
  enum class Transition { None, ColorTint, SpriteSwap, Animation };

  Transition transition = Transition::ColorTint;
  ColorBlock colors;
  Ref<Graphic> targetGraphic;

  bool interactable() const { return interactable_; }
  // Turning it off also releases a press and drops the selection.
  void SetInteractable(bool value);
  // The own flag, the enclosing canvas groups, and being active and enabled.
  bool IsInteractable() const;

  SelectionState currentSelectionState() const;
  // The colour block's colour for the state, times the multiplier.
  Color tintColor() const;
  bool IsPressed() const { return isPointerDown_ && IsInteractable(); }
  bool IsHighlighted() const { return isPointerInside_ && IsInteractable(); }
  bool hasSelection() const { return hasSelection_; }

  // Makes this the UI module's selected object.
  void Select();

  void Awake() override;
  void OnDisable() override;
  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;
  void Visit(FieldVisitor& v) override;

  // Called by the UI module.
  virtual void OnSelect() { hasSelection_ = true; }
  virtual void OnDeselect() { hasSelection_ = false; }
  void SetPointerInside(bool inside) { isPointerInside_ = inside; }

protected:
  bool isPointerDown_ = false;
  bool isPointerInside_ = false;
  bool hasSelection_ = false;

private:
  bool interactable_ = true;
};

}  // namespace vel
