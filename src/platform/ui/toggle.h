#pragma once

#include <vector>

#include "platform/ui/selectable.h"
#include "platform/ui/ui_event.h"

namespace vel {

class Graphic;
class Toggle;

// Keeps at most one of its toggles on (exactly one unless `allowSwitchOff`).
class ToggleGroup : public Component {
public:
  bool allowSwitchOff = false;

  bool AnyTogglesOn() const;
  std::vector<Toggle*> ActiveToggles() const;
  void SetAllTogglesOff(bool sendCallback = true);
  const std::vector<Toggle*>& toggles() const { return toggles_; }

  void Visit(FieldVisitor& v) override { v("allowSwitchOff", allowSwitchOff); }
  void OnDestroy() override;

private:
  friend class Toggle;
  void Add(Toggle& t);
  void Remove(Toggle& t);
  void NotifyToggleOn(Toggle& t, bool sendCallback);
  std::vector<Toggle*> toggles_;
};

class Toggle : public Selectable, public PointerClickHandler {
public:
  UIEvent<bool> onValueChanged;
  Ref<Graphic> graphic;  // the check mark: enabled while on

  bool isOn() const { return isOn_; }
  // Raises onValueChanged when the state changes.
  void SetIsOn(bool value) { Set(value, true); }
  void SetIsOnWithoutNotify(bool value) { Set(value, false); }
  ToggleGroup* group() const { return group_.get(); }
  void SetGroup(ToggleGroup* group);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnPointerClick(const PointerEventData& e) override;
  void Visit(FieldVisitor& v) override;

private:
  friend class ToggleGroup;
  void Set(bool value, bool sendCallback);
  void ShowGraphic();
  bool isOn_ = true;
  Ref<ToggleGroup> group_;
  ToggleGroup* joined_ = nullptr;  // the group this toggle is listed in
};

}  // namespace vel
