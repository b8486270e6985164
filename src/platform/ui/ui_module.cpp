/*
 * Runs the UI once per frame: it sizes and lays out root canvases, finds what lies under each
 * pointer and turns input into hook calls on components. RaycastAll orders the hits, RoutePointers
 * feeds them to Press, Move and Release, and Deliver calls the handlers. Each pointer keeps its
 * own state from press to release, while the selection is shared by all. Scripted taps skip the
 * raycast but use the same Press and Release. EarlyUpdate fixes the order of these steps, and
 * Render lays out the canvases again.
 */
#include "platform/ui/ui_module.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/gui/gui_module.h"
#include "platform/input/input_module.h"
#include "platform/log/log.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/graphic.h"
#include "platform/ui/hold_button.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/layout.h"
#include "platform/ui/mask.h"
#include "platform/ui/pointer_handlers.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rect_transform_utility.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"

namespace vel {

UIModule::UIModule(Engine& engine) : engine_(engine) {}

UIModule::~UIModule() { Debug::ForgetOnce(this); }

void UIModule::SetScreenSize(int width, int height, float dpi) {
  // Negative sizes become 0, and a dpi that is not positive falls back to 96.
  screenSize_ = {static_cast<float>(std::max(width, 0)), static_cast<float>(std::max(height, 0))};
  dpi_ = dpi > 0 ? dpi : 96;
}

// ---------------------------------------------------------------- canvases

void UIModule::RegisterCanvas(Canvas& canvas) {
  // A second registration changes nothing, so a canvas keeps its place in the list; RaycastAll
  // breaks ties by that place.
  if (std::find(canvases_.begin(), canvases_.end(), &canvas) == canvases_.end()) canvases_.push_back(&canvas);
}

void UIModule::UnregisterCanvas(Canvas& canvas) { std::erase(canvases_, &canvas); }

// The list holds plain pointers, so a destroyed canvas has to leave it before UpdateCanvases or
// RaycastAll reads it again.
void UIModule::OnObjectDestroyed(Engine&, Object& object) {
  if (auto* c = dynamic_cast<Canvas*>(&object)) UnregisterCanvas(*c);
}

void UIModule::UpdateCanvases() {
  // Loops over a copy, since a canvas registered or removed during layout would invalidate
  // iterators into the member.
  const std::vector<Canvas*> list = canvases_;
  for (Canvas* canvas : list) {
    if (!canvas->isActiveAndEnabled() || !canvas->isRootCanvas()) continue;
    RectTransform& rect = EnsureRectTransform(canvas->gameObject());
    // World-space canvases keep their own place, size and scale; they are only applied and laid
    // out below.
    if (canvas->renderMode != RenderMode::WorldSpace) {
      if (CanvasScaler* scaler = canvas->gameObject().GetComponent<CanvasScaler>())
        canvas->SetScaleFactor(scaler->ComputeScaleFactor(screenSize_, dpi_));
      // The size is divided by the factor and the transform scaled by it, so the canvas still
      // covers the screen: 1920x1080 at factor 2 gives a 960x540 rect drawn at scale 2. The pivot
      // has to be the middle because the position set below is the screen centre.
      const float s = canvas->scaleFactor();
      if (rect.pivot() != Vector2(0.5f, 0.5f)) rect.SetPivot({0.5f, 0.5f});
      const Vector2 size = screenSize_ / s;
      if (rect.sizeDelta() != size) rect.SetSizeDelta(size);
      Transform& t = canvas->transform();
      t.SetPosition({screenSize_.x * 0.5f, screenSize_.y * 0.5f, 0});
      t.SetRotation(Quaternion::identity);
      // Screen pixels whatever the canvas hangs under (a HUD inside a grown creature's template).
      Vector3 scale{s, s, 1};
      // Divides the parent's scale out: with a factor of 2 under a parent scaled by 4, the local
      // scale is 0.5 and the result on screen is 2 again. If any parent axis is 0 the plain factor
      // is kept, which avoids a division by zero.
      if (const Transform* parent = t.parent()) {
        const Vector3 p = parent->lossyScale();
        if (p.x != 0 && p.y != 0 && p.z != 0) scale = {s / p.x, s / p.y, 1 / p.z};
      }
      t.SetLocalScale(scale);
    }
    rect.Apply();
    LayoutRebuilder::ForceRebuildLayoutImmediate(rect);
  }
}

// Repeats the pass done in EarlyUpdate, so changes made to canvases in between are laid out before
// drawing.
void UIModule::Render(Engine&) { UpdateCanvases(); }

// ---------------------------------------------------------------- hooks

bool UIModule::Implements(const Component& c, Hook hook) {
  switch (hook) {
    case Hook::Down: return dynamic_cast<const PointerDownHandler*>(&c) != nullptr;
    case Hook::Drag: return dynamic_cast<const DragHandler*>(&c) != nullptr;
    case Hook::Up: return dynamic_cast<const PointerUpHandler*>(&c) != nullptr;
    case Hook::Click: return dynamic_cast<const PointerClickHandler*>(&c) != nullptr;
  }
  return false;
}

// Bubbles up from the object itself to the nearest one with an active component for the hook, or
// returns null. This is how a press on a button's label reaches the button. Unlike Deliver, it
// does not ask whether the component has started.
GameObject* UIModule::HandlerFor(GameObject* from, Hook hook) const {
  for (Transform* t = from ? &from->transform() : nullptr; t; t = t->parent()) {
    for (auto& c : t->gameObject().components())
      if (c->isActiveAndEnabled() && Implements(*c, hook)) return &t->gameObject();
  }
  return nullptr;
}

void UIModule::Deliver(GameObject* target, Hook hook, const PointerEventData& data) {
  if (!target) return;
  // Receivers are gathered first because a handler may add, remove or destroy components. The
  // references are then checked again before each call, so one that an earlier handler destroyed
  // or disabled is skipped.
  std::vector<Ref<Component>> receivers;
  for (auto& c : target->components())
    if (c->isActiveAndEnabled() && c->started() && Implements(*c, hook)) receivers.emplace_back(c.get());
  for (Ref<Component>& r : receivers) {
    Component* c = r.get();
    if (!c || !c->isActiveAndEnabled()) continue;
    switch (hook) {
      case Hook::Down: dynamic_cast<PointerDownHandler&>(*c).OnPointerDown(data); break;
      case Hook::Drag: dynamic_cast<DragHandler&>(*c).OnDrag(data); break;
      case Hook::Up: dynamic_cast<PointerUpHandler&>(*c).OnPointerUp(data); break;
      case Hook::Click: dynamic_cast<PointerClickHandler&>(*c).OnPointerClick(data); break;
    }
  }
}

// ---------------------------------------------------------------- raycast

namespace {

bool Raycasts(const Canvas& canvas, bool requireRaycaster) {
  auto raycasters = canvas.gameObject().GetComponents<GraphicRaycaster>();
  // Without a raycaster the canvas takes hits only when none is required; with several, one
  // enabled is enough.
  if (raycasters.empty()) return !requireRaycaster;
  return std::any_of(raycasters.begin(), raycasters.end(), [](GraphicRaycaster* r) { return r->enabled(); });
}

// Inside every mask between the graphic and its canvas.
bool InsideMasks(const GameObject& g, Vector2 point, const Component* camera) {
  // Starts at the parent, so a mask does not clip a graphic on its own object.
  for (Transform* t = g.transform().parent(); t; t = t->parent()) {
    GameObject& o = t->gameObject();
    const bool masks = std::any_of(o.components().begin(), o.components().end(), [](auto& c) {
      return c->enabled() && (dynamic_cast<RectMask2D*>(c.get()) || dynamic_cast<Mask*>(c.get()));
    });
    if (!masks) continue;
    RectTransform* rt = o.GetComponent<RectTransform>();
    // A mask on an object without a RectTransform has no area to test and clips nothing.
    if (rt && !RectTransformUtility::RectangleContainsScreenPoint(*rt, point, camera)) return false;
  }
  return true;
}

struct SortGroup {
  Canvas* canvas;
  int order;  // registration order
};

}  // namespace

// Returns the hits front to back. Each canvas that sorts on its own forms a group; nested canvases
// that do not are walked as part of the group around them. Groups are ordered first, then the hits
// inside each, so a hit in a front group beats every hit in the groups behind it.
std::vector<UIRaycastResult> UIModule::RaycastAll(Vector2 point) const {
  std::vector<SortGroup> groups;
  for (size_t i = 0; i < canvases_.size(); ++i) {
    Canvas* c = canvases_[i];
    if (!c->isActiveAndEnabled() || c->sortingCanvas() != c) continue;
    groups.push_back({c, static_cast<int>(i)});
  }
  auto rank = [](const SortGroup& g) {
    return g.canvas->rootCanvas()->renderMode == RenderMode::ScreenSpaceOverlay ? 0 : 1;
  };
  // Overlay canvases come first, then the higher sorting order, then the later registration.
  // Overlays of order 0 and 5 and a world-space canvas of order 10 are tried as 5, 0, 10.
  std::stable_sort(groups.begin(), groups.end(), [&](const SortGroup& a, const SortGroup& b) {
    if (rank(a) != rank(b)) return rank(a) < rank(b);
    if (a.canvas->sortingOrder != b.canvas->sortingOrder) return a.canvas->sortingOrder > b.canvas->sortingOrder;
    return a.order > b.order;
  });

  std::vector<UIRaycastResult> out;
  for (const SortGroup& group : groups) {
    Canvas* root = group.canvas->rootCanvas();
    const Component* camera = nullptr;
    if (root->renderMode == RenderMode::WorldSpace) {
      camera = root->worldCamera.get();
      // A world-space canvas can only be hit through a camera ray, so without a camera or a
      // projector the group is left out.
      if (!camera || !projector_.screenPointToRay) continue;
    }
    std::vector<UIRaycastResult> hits;
    int depth = 0;
    // Pre-order: later objects draw over earlier ones.
    auto walk = [&](auto& self, GameObject& g, Canvas* nearest) -> void {
      // Testing the object's own flag is enough, because the walk never goes below an inactive
      // object.
      if (!g.activeSelf()) return;
      if (&g != &group.canvas->gameObject()) {
        if (Canvas* c = g.GetComponent<Canvas>()) {
          if (!c->enabled() || c->sortingCanvas() == c) return;  // hidden, or sorted on its own
          nearest = c;
        }
      }
      for (Graphic* graphic : g.GetComponents<Graphic>()) {
        if (!graphic->isActiveAndEnabled()) continue;
        // Counted before the hit tests, so depth is the drawing position among all active graphics
        // of the group, not only those hit.
        ++depth;
        if (!graphic->raycastTarget || !Raycasts(*nearest, requireGraphicRaycaster)) continue;
        if (!graphic->Raycast(point, camera) || !InsideMasks(g, point, camera)) continue;
        if (!GroupsBlockRaycasts(g)) continue;
        hits.push_back({Ref<GameObject>(&g), graphic, nearest, depth});
      }
      for (Transform* child : g.transform().children()) self(self, child->gameObject(), nearest);
    };
    walk(walk, group.canvas->gameObject(), group.canvas);
    // Depth grows in drawing order, so the largest, drawn last, goes to the front.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const UIRaycastResult& a, const UIRaycastResult& b) { return a.depth > b.depth; });
    out.insert(out.end(), hits.begin(), hits.end());
  }
  return out;
}

GameObject* UIModule::Raycast(Vector2 point) const {
  std::vector<UIRaycastResult> hits = RaycastAll(point);
  return hits.empty() ? nullptr : hits.front().gameObject.get();
}

GameObject* UIModule::PointerHit(Vector2 point) const {
  // The immediate-mode GUI draws over every canvas: where it has drawn a window, area or
  // control, the pointer is its alone (it read last frame's pass; the GUI reads input later).
  if (const GuiModule* gui = engine_.GetModule<GuiModule>(); gui && gui->CoversScreenPoint(point)) return nullptr;
  return Raycast(point);
}

bool UIModule::IsPointerOverGameObject(int pointerId) const {
  Input* input = FindInput(engine_);
  if (!input) return false;
  // Any negative id means the mouse position. A touch id that is not among the current touches
  // gives false.
  if (pointerId < 0) return Raycast({input->mousePosition().x, input->mousePosition().y}) != nullptr;
  for (const Touch& t : input->touches())
    if (t.fingerId == pointerId) return Raycast(t.position) != nullptr;
  return false;
}

// Null for an id with no state. The result points into the map, so it must not be kept past the
// release of a touch, when its entry is erased. Scripted taps keep their state elsewhere and are
// not found here.
const PointerEventData* UIModule::pointer(int pointerId) const {
  auto it = pointers_.find(pointerId);
  return it == pointers_.end() ? nullptr : &it->second.data;
}

// ---------------------------------------------------------------- selection

void UIModule::SetSelectedGameObject(GameObject* object) {
  // Selecting the same object again raises no callbacks.
  if (selected_.get() == object) return;
  Ref<GameObject> old = selected_;
  // Switched before any callback runs, so OnDeselect already sees the new selection. If that
  // callback selects something else, the check further down fails and the overtaken object gets no
  // OnSelect.
  selected_ = object;
  if (GameObject* o = old.get())
    for (Selectable* s : o->GetComponents<Selectable>()) s->OnDeselect();
  if (object && selected_.get() == object)
    for (Selectable* s : object->GetComponents<Selectable>()) s->OnSelect();
}

// ---------------------------------------------------------------- routing

void UIModule::Press(PointerState& p, GameObject* hit) {
  PointerEventData& d = p.data;
  d.eligibleForClick = true;
  d.delta = {};
  d.dragging = false;
  // Move measures the drag threshold from this point.
  d.pressPosition = d.position;
  d.rawPointerPress = hit;
  d.pointerEnter = hit;
  // A press elsewhere drops the selection; a selectable takes it when it handles the press.
  GameObject* selectable = nullptr;
  for (Transform* t = hit ? &hit->transform() : nullptr; t && !selectable; t = t->parent())
    for (Selectable* s : t->gameObject().GetComponents<Selectable>())
      if (s->isActiveAndEnabled()) selectable = &t->gameObject();
  // Pressing inside the object already selected leaves the selection alone, so it sees no deselect
  // and select pair.
  if (selectable != selected_.get()) SetSelectedGameObject(nullptr);

  GameObject* pressed = HandlerFor(hit, Hook::Down);
  // An object that handles only clicks is still recorded as pressed, which Release needs to
  // deliver the click.
  if (!pressed) pressed = HandlerFor(hit, Hook::Click);
  // Counts from press to press: presses at 1.0 and 1.2 give a count of 2, and one at 1.6 starts
  // again at 1. Mouse state outlives a release, so its count can grow; a touch's state is erased
  // when it ends, so the next touch starts at 1.
  const bool doubleClick = pressed && d.pointerPress.get() == nullptr && d.clickCount > 0 && now_ - d.clickTime < 0.3;
  d.clickCount = doubleClick ? d.clickCount + 1 : 1;
  d.clickTime = now_;
  d.pointerPress = pressed;
  // Looked up apart from the press, so a button inside a scroll area can take the press while the
  // area takes the drag.
  d.pointerDrag = HandlerFor(hit, Hook::Drag);
  p.pressed = true;
  Deliver(pressed, Hook::Down, d);
}

void UIModule::Move(PointerState& p) {
  if (!p.pressed) return;
  PointerEventData& d = p.data;
  GameObject* drag = d.pointerDrag.get();
  if (!drag) return;
  // Compares squares to avoid a root: with a threshold of 10, an offset of (6, 8) gives 100 and
  // just starts the drag. Once set, the flag stays until release, even if the pointer comes back.
  if (!d.dragging && (d.position - d.pressPosition).sqrMagnitude() >= dragThreshold * dragThreshold) d.dragging = true;
  if (!d.dragging) return;
  if (GameObject* pressed = d.pointerPress.get(); pressed && pressed != drag) {
    // The drag takes the press over: the pressed object is released without a click.
    Deliver(pressed, Hook::Up, d);
    // With the press cleared, Release sends this object neither a second Up nor a click, and this
    // branch does not run again for the same drag.
    d.eligibleForClick = false;
    d.pointerPress.Reset();
    d.rawPointerPress.Reset();
  }
  // A drag held still sends nothing.
  if (d.delta.x != 0 || d.delta.y != 0) Deliver(drag, Hook::Drag, d);
}

void UIModule::Release(PointerState& p, GameObject* hit) {
  PointerEventData& d = p.data;
  GameObject* pressed = d.pointerPress.get();
  Deliver(pressed, Hook::Up, d);
  // A click needs the press to have survived the Up handler and the pointer to be let go over the
  // same click handler. Releasing on a child of the button still counts, since the lookup bubbles
  // up; a null `hit` gives Up without a click.
  if (pressed && d.eligibleForClick && d.pointerPress.get() == pressed && HandlerFor(hit, Hook::Click) == pressed)
    Deliver(pressed, Hook::Click, d);
  // The end of a drag, for a drag object that did not take the press.
  if (GameObject* drag = d.pointerDrag.get(); drag && d.dragging && drag != pressed) Deliver(drag, Hook::Up, d);
  // Click count and time are left as they are, because the next press compares against them.
  d.eligibleForClick = false;
  d.pointerPress.Reset();
  d.rawPointerPress.Reset();
  d.pointerDrag.Reset();
  d.dragging = false;
  p.pressed = false;
}

void UIModule::RoutePointers(Input& input) {
  // While there are touches, the mouse is not read. Touch states have ids from 0 up and mouse
  // buttons have negative ones, which is how the cleanup loops tell them apart.
  if (input.touchCount() > 0) {
    for (const Touch& t : input.touches()) {
      // Keeps the state of a finger already known, so its press carries over from frame to frame.
      auto [it, fresh] = pointers_.try_emplace(t.fingerId);
      PointerState& p = it->second;
      p.data.pointerId = t.fingerId;
      p.data.button = PointerButton::Left;
      p.data.position = t.position;
      p.data.delta = t.deltaPosition;
      GameObject* hit = PointerHit(t.position);
      p.data.pointerEnter = hit;
      switch (t.phase) {
        case TouchPhase::Began: Press(p, hit); break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
          if (!p.pressed) Press(p, hit);  // a touch first seen mid-way
          Move(p);
          break;
        case TouchPhase::Ended:
        case TouchPhase::Canceled:
          if (p.pressed) {
            // The last movement is handled before the release, so it can still reach the drag
            // handler or turn the press into a drag.
            Move(p);
            Release(p, t.phase == TouchPhase::Canceled ? nullptr : hit);
          }
          pointers_.erase(t.fingerId);
          break;
      }
      (void)fresh;
    }
    // Touches that vanished without ending.
    for (auto it = pointers_.begin(); it != pointers_.end();) {
      const int id = it->first;
      const bool touch = id >= 0;
      const bool live =
          std::any_of(input.touches().begin(), input.touches().end(), [&](const Touch& t) { return t.fingerId == id; });
      if (touch && !live) {
        // Releasing over nothing lets the pressed object go without a click.
        if (it->second.pressed) Release(it->second, nullptr);
        it = pointers_.erase(it);
      } else {
        ++it;
      }
    }
    return;
  }
  for (auto it = pointers_.begin(); it != pointers_.end();) {
    // No touches are left at all, so every remaining touch state is released and dropped in the
    // same way.
    if (it->first >= 0) {
      if (it->second.pressed) Release(it->second, nullptr);
      it = pointers_.erase(it);
    } else {
      ++it;
    }
  }
  const Vector2 position{input.mousePosition().x, input.mousePosition().y};
  GameObject* hit = input.mousePresent() ? PointerHit(position) : nullptr;
  for (int b = 0; b < 3; ++b) {
    // Buttons 0, 1 and 2 get the ids -1, -2 and -3.
    const int id = -1 - b;
    PointerState& p = pointers_[id];
    p.data.pointerId = id;
    p.data.button = static_cast<PointerButton>(b);
    p.data.position = position;
    p.data.delta = input.mouseDelta();
    p.data.pointerEnter = hit;
    if (input.GetMouseButtonDown(b)) {
      Press(p, hit);
    } else if (p.pressed) {
      // Tests whether the button is up rather than waiting for an up event. A button pressed and
      // let go within one frame is pressed now and released on the next.
      if (!input.GetMouseButton(b)) {
        Move(p);
        Release(p, hit);
      } else {
        Move(p);
      }
    }
  }
}

// Marks every selectable from the hit object up to the root, so a control and the controls around
// it are hovered together. Those hovered last time but not now are cleared first.
void UIModule::UpdateHover() {
  std::vector<Selectable*> inside;
  for (auto& [id, p] : pointers_) {
    // A mouse hovers without a button held; a finger only while it presses.
    if (id >= 0 && !p.pressed) continue;
    for (Transform* t = p.data.pointerEnter ? &p.data.pointerEnter->transform() : nullptr; t; t = t->parent())
      for (Selectable* s : t->gameObject().GetComponents<Selectable>()) inside.push_back(s);
  }
  // Held as references because a selectable may have been destroyed since the last frame.
  for (Ref<Component>& r : hovered_)
    if (auto* s = dynamic_cast<Selectable*>(r.get()))
      if (std::find(inside.begin(), inside.end(), s) == inside.end()) s->SetPointerInside(false);
  hovered_.clear();
  for (Selectable* s : inside) {
    s->SetPointerInside(true);
    hovered_.emplace_back(s);
  }
}

void UIModule::ProcessScroll(Input& input) {
  const Vector2 notches = input.mouseScrollDelta();
  if (notches.x == 0 && notches.y == 0) return;
  GameObject* hit = PointerHit({input.mousePosition().x, input.mousePosition().y});
  // The nearest active scroll area takes the whole scroll, and those around it get none.
  for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
    if (ScrollRect* s = t->gameObject().GetComponent<ScrollRect>(); s && s->isActiveAndEnabled()) {
      s->OnScroll(notches);
      return;
    }
}

void UIModule::ProcessKeys(Input& input) {
  GameObject* selected = selected_.get();
  if (!selected) return;
  // A focused field takes all the keys, so Enter does not go on to a button on the same object.
  if (InputField* field = selected->GetComponent<InputField>(); field && field->isFocused()) {
    field->ProcessTyping(input);
    return;
  }
  if (input.GetKeyDown(KeyCode::Return) || input.GetKeyDown(KeyCode::KeypadEnter))
    if (Button* b = selected->GetComponent<Button>(); b && b->isActiveAndEnabled()) b->Press();
}

// ---------------------------------------------------------------- scripted taps

bool UIModule::Tap(std::string_view target, float holdSeconds) {
  GameObject* g = engine_.Find(target);
  if (!g) {
    Debug::LogError("UI: no active object '" + std::string(target) + "' to tap");
    return false;
  }
  return Tap(*g, holdSeconds);
}

// Only queues the tap: true means accepted, and ProcessTaps may still reject it when its turn
// comes. A negative hold counts as 0. Ids count down from `kTapPointerId` by the number of taps
// queued before it.
bool UIModule::Tap(GameObject& target, float holdSeconds) {
  PendingTap t;
  t.target = &target;
  t.hold = std::max(0.0f, holdSeconds);
  t.state.data.pointerId = kTapPointerId - static_cast<int>(taps_.size());
  taps_.push_back(std::move(t));
  return true;
}

void UIModule::ProcessTaps() {
  // The index moves on only when an entry stays, since erasing shifts the next tap into the same
  // slot.
  for (size_t i = 0; i < taps_.size();) {
    PendingTap& t = taps_[i];
    GameObject* g = t.target.get();
    if (!g) {
      taps_.erase(taps_.begin() + static_cast<long>(i));
      continue;
    }
    if (!t.pressed) {
      if (!g->activeInHierarchy() || !GroupsBlockRaycasts(*g)) {
        Debug::LogError("UI: '" + g->name() + "' is hidden or does not take pointers; not tapped");
        taps_.erase(taps_.begin() + static_cast<long>(i));
        continue;
      }
      // Give a freshly loaded screen its Start calls first (bounded).
      const bool waiting = std::any_of(g->components().begin(), g->components().end(),
                                       [](auto& c) { return c->isActiveAndEnabled() && !c->started(); });
      // Deliver skips components that have not started, so pressing too early would be lost. After
      // ten passes the tap goes ahead anyway.
      if (waiting && t.waited < 10) {
        ++t.waited;
        ++i;
        continue;
      }
      Vector2 centre;
      if (RectTransform* rt = g->GetComponent<RectTransform>()) {
        const auto corners = rt->GetWorldCorners();
        // Two opposite corners average to the centre: (100, 40) and (300, 80) give (200, 60). On a
        // screen-space canvas these are screen pixels, because UpdateCanvases scales it that way.
        const Vector3 c = (corners[0] + corners[2]) * 0.5f;
        centre = {c.x, c.y};
      }
      t.state.data.position = centre;
      t.state.data.button = PointerButton::Left;
      // The target is passed as the hit, so whatever is drawn over it does not stop the tap.
      Press(t.state, g);
      t.pressed = true;
      t.pressFrame = frame_;
      t.releaseAt = now_ + t.hold;
      ++i;
      continue;
    }
    // Even a hold of 0 lasts until the next frame, so a tap pressed in frame 12 is released in
    // frame 13 at the earliest. The small addend absorbs rounding in the time sum.
    if (frame_ > t.pressFrame && now_ + 1e-6 >= t.releaseAt) {
      Release(t.state, g);
      taps_.erase(taps_.begin() + static_cast<long>(i));
      continue;
    }
    ++i;
  }
}

// ---------------------------------------------------------------- frame

void UIModule::EarlyUpdate(Engine& engine) {
  ++frame_;
  now_ = engine.time().unscaledTime;
  UpdateCanvases();
  Input* input = FindInput(engine);
  if (input) RoutePointers(*input);
  ProcessTaps();
  UpdateHover();
  if (input) {
    ProcessScroll(*input);
    ProcessKeys(*input);
  }
}

// ---------------------------------------------------------------- registration

UIModule& RegisterUI(Engine& engine) {
  InputModule& input = RegisterInput(engine);
  UIModule* ui = engine.GetModule<UIModule>();
  // An existing module is reused, so calling this again does not add a second one.
  if (!ui) ui = &engine.AddModule<UIModule>(engine);
  ComponentRegistry& r = engine.components();
  r.Register<RectTransform>("RectTransform");
  r.Register<Canvas>("Canvas");
  r.Register<CanvasScaler>("CanvasScaler");
  r.Register<GraphicRaycaster>("GraphicRaycaster");
  r.Register<CanvasGroup>("CanvasGroup");
  r.Register<HoldButton>("HoldButton");
  r.Register<Text>("Text");
  r.Register<Image>("Image");
  r.Register<RawImage>("RawImage");
  r.Register<Button>("Button");
  r.Register<Toggle>("Toggle");
  r.Register<ToggleGroup>("ToggleGroup");
  r.Register<Slider>("Slider");
  r.Register<InputField>("InputField");
  r.Register<Dropdown>("Dropdown");
  r.Register<ScrollRect>("ScrollRect");
  r.Register<RectMask2D>("RectMask2D");
  r.Register<Mask>("Mask");
  r.Register<LayoutElement>("LayoutElement");
  r.Register<HorizontalLayoutGroup>("HorizontalLayoutGroup");
  r.Register<VerticalLayoutGroup>("VerticalLayoutGroup");
  r.Register<ContentSizeFitter>("ContentSizeFitter");
  // Controls' own operations, for scene-wired calls.
  r.RegisterMethod<Button>("Press", &Button::Press);
  // These strings are what a wired call's `method` is matched against, so renaming one breaks
  // scenes that use it. Methods taking a value can also receive the event's own argument through
  // `kDynamicCallMode`.
  r.RegisterMethod<Selectable>("Select", &Selectable::Select);
  r.RegisterMethod<Toggle>("SetIsOn", &Toggle::SetIsOn);
  r.RegisterMethod<Slider>("SetValue", &Slider::SetValue);
  r.RegisterMethod<Dropdown>("SetValue", &Dropdown::SetValue);
  r.RegisterMethod<Dropdown>("Show", &Dropdown::Show);
  r.RegisterMethod<Dropdown>("Hide", &Dropdown::Hide);
  r.RegisterMethod<InputField>("ActivateInputField", &InputField::ActivateInputField);
  r.RegisterMethod<InputField>("DeactivateInputField", &InputField::DeactivateInputField);
  engine.resources().RegisterLoader<Sprite>(LoadSprite);
  // The handler below captures this reference to the module itself; capturing the local pointer by
  // reference would dangle after the return. The handler must not be called once the module is
  // gone.
  UIModule& module = *ui;
  input.SetTapHandler([&module](std::string_view target, float hold) { return module.Tap(target, hold); });
  return module;
}

}  // namespace vel
