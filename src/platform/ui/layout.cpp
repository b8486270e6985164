/*
 * Computes how much room UI objects want and then sizes and places them.
 * ForceRebuildLayoutImmediate handles the horizontal axis completely before the vertical one, so a
 * height that depends on width sees the new width. For each axis, Calculate goes from the leaves
 * up and stores totals in the groups, then Control goes from the root down and hands out the
 * space. LayoutProperty links the two, since a parent reads a nested group's stored totals through
 * it. The totals must therefore be fresh for an axis before children are set along it.
 */
#include "platform/ui/layout.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace vel {

namespace {

bool Live(const Component& c) { return c.enabled() && c.gameObject().activeInHierarchy(); }

enum class Property { Min, Preferred, Flexible };

// The value of the highest-priority source that sets it (the largest among equals).
float LayoutProperty(const RectTransform& rect, int axis, Property p, float fallback) {
  // A negative value is skipped as unset, so a lower priority can still supply it. A LayoutElement
  // of priority 1 with preferred width 100 beats a text wanting 240 at priority 0; left at -1, the
  // text's 240 counts.
  float value = fallback;
  int best = std::numeric_limits<int>::min();
  auto offer = [&](int priority, float v) {
    if (priority < best || v < 0) return;
    if (priority > best) {
      value = v;
      best = priority;
    } else if (v > value) {
      value = v;
    }
  };
  for (auto& owned : rect.gameObject().components()) {
    Component* c = owned.get();
    if (!Live(*c)) continue;
    if (auto* e = dynamic_cast<LayoutElement*>(c)) {
      const float v = p == Property::Min         ? (axis == 0 ? e->minWidth : e->minHeight)
                      : p == Property::Preferred ? (axis == 0 ? e->preferredWidth : e->preferredHeight)
                                                 : (axis == 0 ? e->flexibleWidth : e->flexibleHeight);
      offer(e->layoutPriority, v);
    } else if (auto* g = dynamic_cast<HorizontalOrVerticalLayoutGroup*>(c)) {
      // These are the totals of the last CalculateAlongAxis, so the nested group must have been
      // calculated before its parent asks.
      offer(0, p == Property::Min         ? g->minSize(axis)
               : p == Property::Preferred ? g->preferredSize(axis)
                                          : g->flexibleSize(axis));
    } else if (auto* gr = dynamic_cast<Graphic*>(c)) {
      // A graphic sets a minimum of 0 at priority 0, which outranks a LayoutElement with a
      // negative priority. It offers nothing for the flexible size.
      if (p == Property::Min) offer(0, 0);
      if (p == Property::Preferred) offer(0, axis == 0 ? gr->preferredWidth() : gr->preferredHeight());
    }
  }
  return value;
}

bool Ignored(const GameObject& g) {
  for (LayoutElement* e : g.GetComponents<LayoutElement>())
    if (e->enabled() && e->ignoreLayout) return true;
  return false;
}

// Keeps child order unless `reverse` is set. Only placing needs the reversed order, as sums and
// maximums do not depend on it.
std::vector<RectTransform*> LayoutChildren(const Transform& t, bool reverse) {
  std::vector<RectTransform*> out;
  for (Transform* child : t.children()) {
    GameObject& g = child->gameObject();
    if (!g.activeInHierarchy() || Ignored(g)) continue;
    if (RectTransform* rt = g.GetComponent<RectTransform>()) out.push_back(rt);
  }
  if (reverse) std::reverse(out.begin(), out.end());
  return out;
}

}  // namespace

namespace LayoutUtility {
float GetMinSize(const RectTransform& rect, int axis) { return LayoutProperty(rect, axis, Property::Min, 0); }
float GetPreferredSize(const RectTransform& rect, int axis) {
  // A minimum above the preferred size raises it, so preferred is never below minimum for a
  // caller.
  return std::max(LayoutProperty(rect, axis, Property::Min, 0), LayoutProperty(rect, axis, Property::Preferred, 0));
}
float GetFlexibleSize(const RectTransform& rect, int axis) { return LayoutProperty(rect, axis, Property::Flexible, 0); }
}  // namespace LayoutUtility

// ---------------------------------------------------------------- element

void LayoutElement::Visit(FieldVisitor& v) {
  v("ignoreLayout", ignoreLayout);
  v("minWidth", minWidth);
  v("minHeight", minHeight);
  v("preferredWidth", preferredWidth);
  v("preferredHeight", preferredHeight);
  v("flexibleWidth", flexibleWidth);
  v("flexibleHeight", flexibleHeight);
  v("layoutPriority", layoutPriority);
}

// ---------------------------------------------------------------- groups

namespace {

struct ChildSizes {
  float min, preferred, flexible;
};

ChildSizes Sizes(const RectTransform& child, int axis, bool control, bool forceExpand) {
  ChildSizes s{};
  if (!control) {
    // The group may not resize this child, so its present size serves as both minimum and
    // preferred and cannot shrink.
    s.min = s.preferred = child.sizeDelta()[axis];
    s.flexible = 0;
  } else {
    s.min = LayoutUtility::GetMinSize(child, axis);
    s.preferred = LayoutUtility::GetPreferredSize(child, axis);
    s.flexible = LayoutUtility::GetFlexibleSize(child, axis);
  }
  // Raises 0 to 1 but keeps a larger share such as 3. Without size control the child gets a wider
  // slot, not a larger size.
  if (forceExpand) s.flexible = std::max(s.flexible, 1.0f);
  return s;
}

void PlaceChild(RectTransform& child, int axis, float pos, float size) {
  // Vertical positions are measured down from the top edge, so `pos` grows downward.
  child.SetInsetAndSizeFromParentEdge(axis == 0 ? RectEdge::Left : RectEdge::Top, pos, size);
}

}  // namespace

void HorizontalOrVerticalLayoutGroup::Awake() { EnsureRectTransform(gameObject()); }

void HorizontalOrVerticalLayoutGroup::CalculateAlongAxis(int axis) {
  const float pad = static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
  const bool control = axis == 0 ? childControlWidth : childControlHeight;
  const bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  // True when `axis` runs across the group: the width of a column or the height of a row. Across,
  // the largest child decides; along, the children add up.
  const bool alongOther = isVertical() != (axis == 1);
  // Both totals start at the padding, so a group without children still asks for that much.
  float totalMin = pad, totalPreferred = pad, totalFlexible = 0;
  const std::vector<RectTransform*> children = LayoutChildren(transform(), false);
  for (RectTransform* child : children) {
    const ChildSizes s = Sizes(*child, axis, control, expand);
    if (alongOther) {
      totalMin = std::max(s.min + pad, totalMin);
      totalPreferred = std::max(s.preferred + pad, totalPreferred);
      totalFlexible = std::max(s.flexible, totalFlexible);
    } else {
      totalMin += s.min + spacing;
      totalPreferred += s.preferred + spacing;
      totalFlexible += s.flexible;
    }
  }
  // The loop adds spacing after each child, one too many. With padding 20, spacing 5 and preferred
  // widths 100 and 50, 180 becomes 175.
  if (!alongOther && !children.empty()) {
    totalMin -= spacing;
    totalPreferred -= spacing;
  }
  totalMin_[axis] = totalMin;
  totalPreferred_[axis] = std::max(totalMin, totalPreferred);
  totalFlexible_[axis] = totalFlexible;
}

// Uses the totals for the same axis, so CalculateAlongAxis must have run first.
void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis) {
  RectTransform* self = gameObject().GetComponent<RectTransform>();
  if (!self) return;
  const float size = self->rect().size()[axis];
  const float pad = static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
  const float lead = static_cast<float>(axis == 0 ? padding.left : padding.top);
  const bool control = axis == 0 ? childControlWidth : childControlHeight;
  const bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  const int a = static_cast<int>(childAlignment);
  // Relies on anchors being numbered row by row, three to a row: 5 gives 1.0 across (right) and
  // 0.5 down (middle).
  const float alignment = axis == 0 ? (a % 3) * 0.5f : (a / 3) * 0.5f;
  const bool alongOther = isVertical() != (axis == 1);
  auto startOffset = [&](float requiredWithoutPadding) {
    // The free space is split by the alignment: size 300, content 200, padding 20, lead 10 and
    // alignment 0.5 give 10 + 80 * 0.5 = 50.
    return lead + (size - (requiredWithoutPadding + pad)) * alignment;
  };
  const std::vector<RectTransform*> children = LayoutChildren(transform(), reverseArrangement);
  if (alongOther) {
    const float inner = size - pad;
    for (RectTransform* child : children) {
      const ChildSizes s = Sizes(*child, axis, control, expand);
      // A flexible child fills the inner space, others stop at their preferred size. With inner
      // 200, minimum 50 and preferred 120 that is 200 or 120.
      const float required = Mathf::Clamp(inner, s.min, s.flexible > 0 ? size : s.preferred);
      const float start = startOffset(required);
      if (control) {
        PlaceChild(*child, axis, start, required);
      } else {
        const float own = child->sizeDelta()[axis];
        // The child keeps its own size and is aligned inside the slot it was given.
        PlaceChild(*child, axis, start + (required - own) * alignment, own);
      }
    }
    return;
  }
  float pos = lead;
  float flexibleMultiplier = 0;
  const float surplus = size - totalPreferred_[axis];
  if (surplus > 0) {
    // With no flexible child the row or column moves as one block by the alignment. Otherwise the
    // surplus is shared out: 60 over shares 1 and 2 gives a multiplier of 20, hence 20 and 40.
    if (totalFlexible_[axis] == 0)
      pos = startOffset(totalPreferred_[axis] - pad);
    else
      flexibleMultiplier = surplus / totalFlexible_[axis];
  }
  float minMaxLerp = 0;
  // Equal totals would divide by zero. Otherwise totals of 100 and 200 in a size of 150 give 0.5,
  // putting each child halfway between minimum and preferred; below 100 children stay at their
  // minimum and overflow.
  if (totalMin_[axis] != totalPreferred_[axis])
    minMaxLerp = Mathf::Clamp01((size - totalMin_[axis]) / (totalPreferred_[axis] - totalMin_[axis]));
  for (RectTransform* child : children) {
    const ChildSizes s = Sizes(*child, axis, control, expand);
    const float childSize = Mathf::LerpUnclamped(s.min, s.preferred, minMaxLerp) + s.flexible * flexibleMultiplier;
    if (control) {
      PlaceChild(*child, axis, pos, childSize);
    } else {
      const float own = child->sizeDelta()[axis];
      PlaceChild(*child, axis, pos + (childSize - own) * alignment, own);
    }
    // Steps by the slot, not by the child's own size, so later children keep their places.
    pos += childSize + spacing;
  }
}

// The totals are left out, since each layout pass computes them anew.
void HorizontalOrVerticalLayoutGroup::Visit(FieldVisitor& v) {
  v("padding", padding);
  v("spacing", spacing);
  v("childAlignment", childAlignment);
  v("reverseArrangement", reverseArrangement);
  v("childControlWidth", childControlWidth);
  v("childControlHeight", childControlHeight);
  v("childForceExpandWidth", childForceExpandWidth);
  v("childForceExpandHeight", childForceExpandHeight);
}

// ---------------------------------------------------------------- fitter

void ContentSizeFitter::Awake() { EnsureRectTransform(gameObject()); }

// Reads sizes gathered by Calculate, including those of a group on the same object.
void ContentSizeFitter::SetLayoutAlongAxis(int axis) {
  const FitMode fit = axis == 0 ? horizontalFit : verticalFit;
  if (fit == FitMode::Unconstrained) return;
  RectTransform* rect = gameObject().GetComponent<RectTransform>();
  if (!rect) return;
  const float size =
      fit == FitMode::MinSize ? LayoutUtility::GetMinSize(*rect, axis) : LayoutUtility::GetPreferredSize(*rect, axis);
  rect->SetSizeWithCurrentAnchors(axis == 0 ? RectAxis::Horizontal : RectAxis::Vertical, size);
}

void ContentSizeFitter::Visit(FieldVisitor& v) {
  v("horizontalFit", horizontalFit);
  v("verticalFit", verticalFit);
}

// ---------------------------------------------------------------- rebuild

namespace {

// Children come first because a group's totals are built from theirs. A child without a
// RectTransform ends the descent, and its subtree is not visited.
void Calculate(RectTransform& rect, int axis) {
  for (Transform* child : rect.transform().children()) {
    if (!child->gameObject().activeInHierarchy()) continue;
    if (RectTransform* rt = child->gameObject().GetComponent<RectTransform>()) Calculate(*rt, axis);
  }
  for (auto* g : rect.gameObject().GetComponents<HorizontalOrVerticalLayoutGroup>())
    if (Live(*g)) g->CalculateAlongAxis(axis);
}

void Control(RectTransform& rect, int axis) {
  // The fitter runs before the group on the same object, so the group shares out the fitted size.
  // A fitter on a child runs after the parent group has placed it and so sets the final size.
  for (auto* f : rect.gameObject().GetComponents<ContentSizeFitter>())
    if (Live(*f)) f->SetLayoutAlongAxis(axis);
  for (auto* g : rect.gameObject().GetComponents<HorizontalOrVerticalLayoutGroup>())
    if (Live(*g)) g->SetChildrenAlongAxis(axis);
  for (Transform* child : rect.transform().children()) {
    if (!child->gameObject().activeInHierarchy()) continue;
    if (RectTransform* rt = child->gameObject().GetComponent<RectTransform>()) Control(*rt, axis);
  }
}

}  // namespace

namespace LayoutRebuilder {
void ForceRebuildLayoutImmediate(RectTransform& rect) {
  for (int axis = 0; axis < 2; ++axis) {
    Calculate(rect, axis);
    Control(rect, axis);
  }
}
}  // namespace LayoutRebuilder

}  // namespace vel
