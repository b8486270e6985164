/*
 * Runs a dropdown: keeps the chosen index within the options, mirrors it in the caption, and
 * builds and tears down the popup list. Show clones the template and then one item per option,
 * finding the item and its label in the copies by paths measured on the template. Item listeners
 * lead to Pick, and the blocker's listener leads to Hide. `list_` doubles as the open flag, so
 * Hide must reset it before the list can be shown again.
 */
#include "platform/ui/dropdown.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/log/log.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"

namespace vel {

namespace {

// The path of `object` below `root` ("" for the root itself), or nothing when it is not below.
std::optional<std::string> PathBelow(const GameObject& root, const GameObject& object) {
  std::string path;
  // Climbs from the object and puts each name in front: an Item under Viewport under the root
  // gives "Viewport/Item". Running out of parents means the object lies elsewhere.
  for (const Transform* t = &object.transform(); t; t = t->parent()) {
    if (t == &root.transform()) return path;
    path = path.empty() ? t->gameObject().name() : t->gameObject().name() + "/" + path;
  }
  return std::nullopt;
}

GameObject* FindBelow(GameObject& root, const std::string& path) {
  // The counterpart of PathBelow, which gives an empty path for the root itself.
  if (path.empty()) return &root;
  Transform* t = root.transform().Find(path);
  return t ? &t->gameObject() : nullptr;
}

}  // namespace

void Dropdown::Awake() {
  Selectable::Awake();
  if (RectTransform* t = templateRect.get()) t->gameObject().SetActive(false);
  RefreshShownValue();
}

// Repeats the work of Awake, picking up options or a template state changed between the two calls.
void Dropdown::Start() {
  if (RectTransform* t = templateRect.get()) t->gameObject().SetActive(false);
  RefreshShownValue();
}

void Dropdown::Set(int v, bool sendCallback) {
  if (options.empty()) return;
  // With three options, 7 becomes 2. The comparison follows the clamp, so a request beyond the end
  // while the last option is chosen raises nothing.
  const int next = Mathf::Clamp(v, 0, static_cast<int>(options.size()) - 1);
  if (next == value_) return;
  value_ = next;
  RefreshShownValue();
  if (sendCallback) onValueChanged.Invoke(value_);
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
  for (const std::string& t : texts) options.push_back({t, {}});
  RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<OptionData>& more) {
  options.insert(options.end(), more.begin(), more.end());
  RefreshShownValue();
}

void Dropdown::ClearOptions() {
  options.clear();
  // Written directly because Set does nothing once the options are empty.
  value_ = 0;
  RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
  // The options are public and can shrink under the value, so an index out of range shows an empty
  // caption rather than reading past the end.
  const OptionData* shown =
      value_ >= 0 && value_ < static_cast<int>(options.size()) ? &options[static_cast<size_t>(value_)] : nullptr;
  if (Text* t = captionText.get()) t->text = shown ? shown->text : std::string();
  if (Image* img = captionImage.get()) {
    img->sprite = shown ? shown->image : Asset<Sprite>();
    img->SetEnabled(shown && shown->image);
  }
}

void Dropdown::OnPointerClick(const PointerEventData& e) {
  if (e.button != PointerButton::Left || !IsInteractable()) return;
  if (expanded())
    Hide();
  else
    Show();
}

void Dropdown::Show() {
  // A second list would overwrite `list_` and leave the first one with nothing to close it.
  if (expanded() || !IsInteractable()) return;
  RectTransform* tmpl = templateRect.get();
  if (!tmpl) {
    Debug::LogWarningOnce(this, "template", "Dropdown '" + gameObject().name() + "' has no template to show");
    return;
  }
  GameObject& source = tmpl->gameObject();
  Toggle* sourceItem = source.GetComponentInChildren<Toggle>(true);
  if (!sourceItem) {
    Debug::LogWarningOnce(this, "item", "Dropdown '" + gameObject().name() + "' template has no item toggle");
    return;
  }
  // The toggle was searched for within `source`, so the path exists.
  const std::string itemPath = *PathBelow(source, sourceItem->gameObject());
  std::optional<std::string> labelPath;
  // `itemText` points into the template, so its place is recorded relative to the item and looked
  // up again in each copy. A label outside the item gives no path, and the item texts are then
  // left as cloned.
  if (Text* t = itemText.get()) labelPath = PathBelow(sourceItem->gameObject(), t->gameObject());

  Engine& e = engine();
  // A full-screen blocker under the list closes it on a press anywhere else.
  if (Canvas* root = gameObject().GetComponentInParent<Canvas>()) {
    GameObject& blocker = e.CreateGameObject("Blocker", &root->rootCanvas()->transform());
    RectTransform& br = EnsureRectTransform(blocker);
    // Anchors at opposite corners with no size delta make the blocker exactly as large as the root
    // canvas.
    br.SetAnchors({0, 0}, {1, 1});
    br.SetSizeDelta({0, 0});
    br.SetAnchoredPosition({0, 0});
    Canvas& bc = blocker.AddComponent<Canvas>();
    bc.overrideSorting = true;
    bc.sortingOrder = 29999;
    Image& bi = blocker.AddComponent<Image>();
    // Invisible, but `raycastTarget` is true by default, so the image still takes pointer hits.
    bi.color = Color::clear;
    Button& bb = blocker.AddComponent<Button>();
    // The listener lives on another object, so it holds a Ref and tests it before use.
    Ref<Dropdown> self(this);
    bb.onClick.AddListener([self] {
      if (self) self->Hide();
    });
    blocker_ = &blocker;
  }

  GameObject& list = e.Instantiate(source);
  list.SetName("Dropdown List");
  list.transform().SetParent(source.transform().parent(), false);
  Canvas& lc = list.GetComponent<Canvas>() ? *list.GetComponent<Canvas>() : list.AddComponent<Canvas>();
  // Sorting is set before the list is activated. At 30000 it lies just above the blocker's 29999,
  // so its items get the click first.
  lc.overrideSorting = true;
  lc.sortingOrder = 30000;
  list.SetActive(true);
  list_ = &list;

  GameObject* prototype = FindBelow(list, itemPath);
  if (!prototype) return;
  Transform* container = prototype->transform().parent();
  Ref<Dropdown> self(this);
  for (size_t i = 0; i < options.size(); ++i) {
    GameObject& item = e.Instantiate(*prototype);
    item.transform().SetParent(container, false);
    item.SetName("Item " + std::to_string(i) + ": " + options[i].text);
    item.SetActive(true);
    if (labelPath)
      if (GameObject* label = FindBelow(item, *labelPath))
        if (Text* t = label->GetComponent<Text>()) t->text = options[i].text;
    if (Toggle* toggle = item.GetComponent<Toggle>()) {
      toggle->SetIsOnWithoutNotify(static_cast<int>(i) == value_);
      const int index = static_cast<int>(i);
      // The bool is ignored: clicking the item already chosen switches it off, and that too must
      // close the list.
      toggle->onValueChanged.AddListener([self, index](bool) {
        if (self) self->Pick(index);
      });
    }
  }
  // Hidden only after the copying, so that three options show three items and not the prototype as
  // well.
  prototype->SetActive(false);
}

void Dropdown::Pick(int index) {
  // Closed before the value changes, so onValueChanged listeners see the dropdown collapsed and
  // may open it again.
  Hide();
  SetValue(index);
}

void Dropdown::Hide() {
  // Deactivating first takes the objects out of view and input without relying on when Destroy
  // takes effect. Both refs are reset, so repeated calls, as from OnDisable and then OnDestroy, do
  // nothing.
  for (Ref<GameObject>* r : {&list_, &blocker_}) {
    if (GameObject* g = r->get()) {
      g->SetActive(false);
      engine().Destroy(g);
    }
    r->Reset();
  }
}

void Dropdown::OnDisable() {
  // The blocker hangs under the root canvas, not under this object, so it would not go away with
  // the dropdown.
  Hide();
  Selectable::OnDisable();
}

void Dropdown::OnDestroy() { Hide(); }

void Dropdown::Visit(FieldVisitor& v) {
  Selectable::Visit(v);
  v("options", options);
  v("value", value_);
  v("onValueChanged", onValueChanged);
  v("captionText", captionText);
  v("captionImage", captionImage);
  v("template", templateRect);
  v("itemText", itemText);
  v("itemImage", itemImage);
}

}  // namespace vel
