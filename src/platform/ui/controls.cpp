/*
 * Turns pointer events and direct calls into state changes for buttons, toggles, toggle groups and
 * sliders. Toggle and slider changes meet in a Set method, which drops those that alter nothing,
 * stores the value, updates the visuals and raises the event last. A toggle and its group hold raw
 * pointers to each other (`joined_` and `toggles_`), so a toggle leaves the group when disabled or
 * destroyed, and a dying group clears its toggles' pointers. A slider turns its value into
 * anchors, and a drag turns a screen point back into a value.
 */
#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rect_transform_utility.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"

namespace vel {

// ---------------------------------------------------------------- button

void Button::Press() {
  // Tested here rather than in the click handler, so direct calls obey it too.
  if (!IsInteractable()) return;
  onClick.Invoke();
}

void Button::OnPointerClick(const PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  Press();
}

void Button::Visit(FieldVisitor& v) {
  Selectable::Visit(v);
  v("onClick", onClick);
}

// ---------------------------------------------------------------- toggle group

bool ToggleGroup::AnyTogglesOn() const {
  return std::any_of(toggles_.begin(), toggles_.end(), [](Toggle* t) { return t->isOn(); });
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> out;
  for (Toggle* t : toggles_)
    if (t->isOn()) out.push_back(t);
  return out;
}

// Toggle::Set refuses to turn off the last toggle on while `allowSwitchOff` is false, so the flag
// is raised for the loop and then put back. The loop runs over a copy because a callback may
// enable or disable toggles, which edits `toggles_`.
void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
  const bool keep = allowSwitchOff;
  allowSwitchOff = true;
  for (Toggle* t : std::vector<Toggle*>(toggles_)) t->Set(false, sendCallback);
  allowSwitchOff = keep;
}

void ToggleGroup::Add(Toggle& t) {
  if (std::find(toggles_.begin(), toggles_.end(), &t) == toggles_.end()) toggles_.push_back(&t);
}

void ToggleGroup::Remove(Toggle& t) { std::erase(toggles_, &t); }

// Expects `on` to have stored its new state already; see Toggle::Set for why the order matters.
void ToggleGroup::NotifyToggleOn(Toggle& on, bool sendCallback) {
  for (Toggle* t : std::vector<Toggle*>(toggles_))
    if (t != &on) t->Set(false, sendCallback);
}

void ToggleGroup::OnDestroy() {
  // A toggle disabled later would otherwise call Remove on a destroyed group.
  for (Toggle* t : toggles_) t->joined_ = nullptr;
  toggles_.clear();
}

// ---------------------------------------------------------------- toggle

void Toggle::Awake() {
  Selectable::Awake();
  ShowGraphic();
}

// Membership lasts only while the toggle is enabled. One that arrives already on switches off the
// others, with their callbacks.
void Toggle::OnEnable() {
  if (ToggleGroup* g = group_.get()) {
    g->Add(*this);
    joined_ = g;
    if (isOn_) g->NotifyToggleOn(*this, true);
  }
}

void Toggle::OnDisable() {
  Selectable::OnDisable();
  if (joined_) joined_->Remove(*this);
  joined_ = nullptr;
}

void Toggle::OnDestroy() {
  if (joined_) joined_->Remove(*this);
  joined_ = nullptr;
}

void Toggle::SetGroup(ToggleGroup* group) {
  if (joined_) joined_->Remove(*this);
  joined_ = nullptr;
  group_ = group;
  // An inactive toggle just remembers the group; OnEnable joins it later.
  if (group && isActiveAndEnabled()) {
    group->Add(*this);
    joined_ = group;
    if (isOn_) group->NotifyToggleOn(*this, true);
  }
}

void Toggle::Set(bool value, bool sendCallback) {
  if (isOn_ == value) return;
  ToggleGroup* g = joined_;
  // In a group that must keep one on, the last one on stays on.
  if (!value && g && !g->allowSwitchOff && isActiveAndEnabled()) {
    // Only a lone active toggle is refused. When a sibling is being switched on, two are on at
    // this moment, and this one may go off.
    const auto on = g->ActiveToggles();
    if (on.size() == 1 && on[0] == this) return;
  }
  // Stored before the group is told: with A on and B turning on, A must find both on, or the check
  // above would keep it on. A's callback therefore runs before B's.
  isOn_ = value;
  if (value && g) g->NotifyToggleOn(*this, sendCallback);
  ShowGraphic();
  if (sendCallback) onValueChanged.Invoke(isOn_);
}

void Toggle::ShowGraphic() {
  if (Graphic* g = graphic.get()) g->SetEnabled(isOn_);
}

void Toggle::OnPointerClick(const PointerEventData& e) {
  if (e.button != PointerButton::Left || !IsInteractable()) return;
  SetIsOn(!isOn_);
}

void Toggle::Visit(FieldVisitor& v) {
  Selectable::Visit(v);
  v("isOn", isOn_);
  v("onValueChanged", onValueChanged);
  v("graphic", graphic);
  v("group", group_);
}

// ---------------------------------------------------------------- slider

float Slider::Clamp(float v) const {
  // NaN equals nothing, so once stored it would defeat the equality test in Set.
  if (std::isnan(v)) v = minValue_;
  float out = Mathf::Clamp(v, minValue_, maxValue_);
  // In a range of 0 to 10 with whole numbers, 12.4 is clamped to 10 and 3.7 rounds to 4.
  if (wholeNumbers_) out = Mathf::Round(out);
  return out;
}

float Slider::value() const { return wholeNumbers_ ? Mathf::Round(value_) : value_; }

void Slider::Set(float v, bool sendCallback) {
  // Compared after clamping, so a drag beyond an end, or within one whole step, raises no event.
  const float next = Clamp(v);
  if (value_ == next) return;
  value_ = next;
  UpdateVisuals();
  if (sendCallback) onValueChanged.Invoke(next);
}

float Slider::normalizedValue() const {
  // An empty range has no position to compute; it shows as the start.
  if (Mathf::Approximately(minValue_, maxValue_)) return 0;
  return Mathf::InverseLerp(minValue_, maxValue_, value());
}

void Slider::SetNormalizedValue(float t) { SetValue(Mathf::Lerp(minValue_, maxValue_, t)); }

void Slider::SetMinValue(float v) {
  if (minValue_ == v) return;
  minValue_ = v;
  Set(value_, true);
  // Needed even when Set changes nothing, because the same value sits elsewhere in the new range:
  // 5 in 0 to 10 is at 0.5, but in -10 to 10 it is at 0.75.
  UpdateVisuals();
}

void Slider::SetMaxValue(float v) {
  if (maxValue_ == v) return;
  maxValue_ = v;
  Set(value_, true);
  UpdateVisuals();
}

void Slider::SetWholeNumbers(bool v) {
  if (wholeNumbers_ == v) return;
  wholeNumbers_ = v;
  Set(value_, true);
  UpdateVisuals();
}

void Slider::Awake() {
  Selectable::Awake();
  // Visit exposes the field unclamped, so it is brought into range here, without raising an event.
  value_ = Clamp(value_);
  UpdateVisuals();
}

void Slider::UpdateVisuals() {
  const float t = normalizedValue();
  const bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
  const bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
  const int axis = vertical ? 1 : 0;
  if (RectTransform* fill = fillRect.get()) {
    Vector2 min = fill->anchorMin(), max = fill->anchorMax();
    if (reverse) {
      // A reversed slider fills from the far end: at t = 0.25 the fill spans 0.75 to 1 and the
      // handle sits at 0.75. The anchors of the other axis are kept.
      min[axis] = 1 - t;
      max[axis] = 1;
    } else {
      min[axis] = 0;
      max[axis] = t;
    }
    fill->SetAnchors(min, max);
  }
  if (RectTransform* handle = handleRect.get()) {
    Vector2 min = handle->anchorMin(), max = handle->anchorMax();
    min[axis] = max[axis] = reverse ? 1 - t : t;
    handle->SetAnchors(min, max);
  }
}

void Slider::UpdateDrag(const PointerEventData& e) {
  // The track is the handle's parent when there is a handle, else the slider itself.
  RectTransform* track = nullptr;
  if (RectTransform* h = handleRect.get()) track = h->parentRect();
  // Without a handle parent, the fill's parent is tried before the slider's own rectangle.
  if (!track && fillRect) track = fillRect->parentRect();
  if (!track) track = gameObject().GetComponent<RectTransform>();
  if (!track) return;
  std::optional<Vector2> local = RectTransformUtility::ScreenPointToLocalPointInRectangle(*track, e.position);
  if (!local) return;
  const Rect r = track->rect();
  const bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
  const bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
  const float size = vertical ? r.height : r.width;
  // Written as a negation so that a NaN size is rejected along with zero and negative ones.
  if (!(size > 0)) return;
  // Measured from the rectangle's low edge: with r.x = -100, width 200 and local x = -50, t is
  // 0.25, which a right-to-left slider reads as 0.75.
  float t = vertical ? (local->y - r.y) / size : (local->x - r.x) / size;
  t = Mathf::Clamp01(t);
  SetNormalizedValue(reverse ? 1 - t : t);
}

void Slider::OnPointerDown(const PointerEventData& e) {
  if (e.button != PointerButton::Left || !IsInteractable()) return;
  Selectable::OnPointerDown(e);
  UpdateDrag(e);
}

void Slider::OnDrag(const PointerEventData& e) {
  // Tested on each drag event, so a slider that stops being interactable mid-drag stops following
  // the pointer.
  if (e.button != PointerButton::Left || !IsInteractable()) return;
  UpdateDrag(e);
}

void Slider::Visit(FieldVisitor& v) {
  Selectable::Visit(v);
  v("direction", direction);
  v("fillRect", fillRect);
  v("handleRect", handleRect);
  v("minValue", minValue_);
  v("maxValue", maxValue_);
  v("wholeNumbers", wholeNumbers_);
  v("value", value_);
  v("onValueChanged", onValueChanged);
}

}  // namespace vel
