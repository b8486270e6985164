#pragma once

#include <string>
#include <vector>

#include "platform/core/asset.h"
#include "platform/ui/selectable.h"
#include "platform/ui/sprite.h"
#include "platform/ui/ui_event.h"

namespace vel {

class GameObject;
class Image;
class RectTransform;
class Text;

// A choice among options.
//
// A click opens the list: a copy of `templateRect`'s object (kept inactive) is made beside the
// template, named "Dropdown List", drawn above the rest, holding one copy of the template's
// first Toggle object per option, named "Item <i>: <text>", its label (`itemText`'s copy) set
// to the option text. A click on an item sets the value and closes the list; a click anywhere
// else lands on a full-screen "Blocker" under the list and closes it. Without a template the
// list cannot open; `SetValue` still works.
class Dropdown : public Selectable, public PointerClickHandler {
public:
  struct OptionData {
    std::string text;
    Asset<Sprite> image;
    template <class V>
    void Visit(V& v) {
      v("text", text);
      v("image", image);
    }
  };

  std::vector<OptionData> options;
  UIEvent<int> onValueChanged;
  Ref<Text> captionText;
  Ref<Image> captionImage;
  Ref<RectTransform> templateRect;
  Ref<Text> itemText;
  Ref<Image> itemImage;

  int value() const { return value_; }
  // Clamped to the options; raises onValueChanged when it changes. Nothing without options.
  void SetValue(int v) { Set(v, true); }
  void SetValueWithoutNotify(int v) { Set(v, false); }

  void AddOptions(const std::vector<std::string>& texts);
  void AddOptions(const std::vector<OptionData>& more);
  // Empties the list and resets the value to 0 (without raising onValueChanged).
  void ClearOptions();
  // Writes the caption from the current option.
  void RefreshShownValue();

  void Show();
  void Hide();
  bool expanded() const { return static_cast<bool>(list_); }
  GameObject* list() const { return list_.get(); }

  void Awake() override;
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnPointerClick(const PointerEventData& e) override;
  void Visit(FieldVisitor& v) override;

private:
  void Set(int v, bool sendCallback);
  void Pick(int index);

  int value_ = 0;
  Ref<GameObject> list_;
  Ref<GameObject> blocker_;
};

}  // namespace vel
