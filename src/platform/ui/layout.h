#pragma once

#include "platform/core/component.h"
#include "platform/ui/text.h"

namespace vel {

class RectTransform;

// Overrides what layout groups read of an object: values below 0 are unset.
class LayoutElement : public Component {
public:
  bool ignoreLayout = false;
  float minWidth = -1;
  float minHeight = -1;
  float preferredWidth = -1;
  float preferredHeight = -1;
  float flexibleWidth = -1;
  float flexibleHeight = -1;
  int layoutPriority = 1;

  void Visit(FieldVisitor& v) override;
};

struct RectOffset {
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
  int horizontal() const { return left + right; }
  int vertical() const { return top + bottom; }
  template <class V>
  void Visit(V& v) {
    v("left", left);
    v("right", right);
    v("top", top);
    v("bottom", bottom);
  }
};

// Places the active children (those without LayoutElement::ignoreLayout) in a row or a column.
// Each child brings a minimum, preferred and flexible size (LayoutElement, else a nested
// group's totals, else its text or image). The group's space goes first to the minimums, then
// toward the preferred sizes, then any surplus to flexible children in proportion; with
// `childControlWidth/Height` the group sizes the children, otherwise it only positions them.
// `childForceExpand*` makes every child flexible. Children are anchored to the group's top-left.
class HorizontalOrVerticalLayoutGroup : public Component {
public:
  RectOffset padding;
  float spacing = 0;
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  bool reverseArrangement = false;
  bool childControlWidth = true;
  bool childControlHeight = true;
  bool childForceExpandWidth = true;
  bool childForceExpandHeight = true;

  virtual bool isVertical() const = 0;

  // Totals along an axis (0 horizontal, 1 vertical), computed by the last layout pass.
  float minSize(int axis) const { return totalMin_[axis]; }
  float preferredSize(int axis) const { return totalPreferred_[axis]; }
  float flexibleSize(int axis) const { return totalFlexible_[axis]; }

  void Awake() override;
  void Visit(FieldVisitor& v) override;

  // Layout passes (called by the layout rebuild).
  void CalculateAlongAxis(int axis);
  void SetChildrenAlongAxis(int axis);

private:
  float totalMin_[2] = {0, 0};
  float totalPreferred_[2] = {0, 0};
  float totalFlexible_[2] = {0, 0};
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
  bool isVertical() const override { return false; }
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
  bool isVertical() const override { return true; }
};

// Sizes its own rectangle to its minimum or preferred size along each axis.
class ContentSizeFitter : public Component {
public:
  enum class FitMode { Unconstrained, MinSize, PreferredSize };
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;

  void Awake() override;
  void Visit(FieldVisitor& v) override;
  void SetLayoutAlongAxis(int axis);
};

// Layout sizes of one object, the way groups read them.
namespace LayoutUtility {
float GetMinSize(const RectTransform& rect, int axis);
float GetPreferredSize(const RectTransform& rect, int axis);
float GetFlexibleSize(const RectTransform& rect, int axis);
}  // namespace LayoutUtility

namespace LayoutRebuilder {
// Lays out `rect`'s subtree now: sizes are computed bottom-up and set top-down, widths first.
void ForceRebuildLayoutImmediate(RectTransform& rect);
// Layout runs for every canvas at the start of each frame and before drawing; marking is
// kept for callers written against a dirty-marking rebuild and does nothing more.
inline void MarkLayoutForRebuild(RectTransform&) {}
}  // namespace LayoutRebuilder

}  // namespace vel
