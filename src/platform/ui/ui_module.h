#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/engine_module.h"
#include "platform/core/object.h"
#include "platform/math/ray.h"
#include "platform/math/vector2.h"
#include "platform/ui/pointer_event_data.h"

namespace vel {

class Canvas;
class Component;
class Engine;
class GameObject;
class Graphic;
class Input;

// What the UI needs of a camera to hit world canvases. The rendering side installs it.
struct CameraProjector {
  std::function<Ray(const Component& camera, Vector2 screenPoint)> screenPointToRay;
  std::function<Vector3(const Component& camera, const Vector3& world)> worldToScreenPoint;
};

// One hit of a UI raycast, topmost first.
struct UIRaycastResult {
  Ref<GameObject> gameObject;
  Graphic* graphic = nullptr;
  Canvas* canvas = nullptr;
  int depth = 0;  // draw order inside the canvas (higher: on top)
};

// The event system of the retained UI. In its early update (after the input module's) it lays
// out the canvases, then routes pointers: every touch by its finger id, or (with no touches)
// the three mouse buttons, to the topmost raycast target under the pointer.
//
// Hits: enabled graphics with `raycastTarget` on active objects, inside their rectangle and
// inside every RectMask2D above them, not under a canvas group that stops raycasts, on a
// canvas that raycasts (see GraphicRaycaster); topmost by canvas order, then draw order.
//
// Where the immediate-mode GUI drew a window, area, box or control in its last pass, nothing of
// the retained UI is hit: the GUI draws over every canvas, so a press there is the GUI's alone
// (for the canvases beneath it is a press on nothing), and so is the scroll wheel.
//
// Targets: an event goes to every started, enabled component of one object that has the
// event's handler interface (pointer_handlers.h), the object found from the hit object upward
// as the first one with such a component:
//   - the press goes to the first with a PointerDownHandler, else the first with a
//     PointerClickHandler; that object gets the up and (if released over the same object) the click;
//   - drags go to the first with a DragHandler, once the pointer has moved `dragThreshold`
//     pixels; when that is not the pressed object, the press ends there (up, no click).
// Up and drag always go to the objects chosen at the press, wherever the pointer is then; a
// drag object that is not the pressed one also gets an up when the press ends (its end of drag).
// A press selects the pressed object (Selectable::OnPointerDown); a press on nothing clears
// the selection. The focused input field gets the typed text.
class UIModule final : public EngineModule {
public:
  explicit UIModule(Engine& engine);
  ~UIModule() override;

  // Screen size in pixels (and dots per inch), until the rendering side provides it.
  void SetScreenSize(int width, int height, float dpi = 96);
  Vector2 screenSize() const { return screenSize_; }
  float dpi() const { return dpi_; }

  void SetCameraProjector(CameraProjector projector) { projector_ = std::move(projector); }
  const CameraProjector& cameraProjector() const { return projector_; }

  float dragThreshold = 10;
  // Only canvases with an enabled GraphicRaycaster are hit.
  bool requireGraphicRaycaster = false;

  GameObject* currentSelectedGameObject() const { return selected_.get(); }
  // Deselects the old object (OnDeselect) and selects the new one (OnSelect).
  void SetSelectedGameObject(GameObject* object);
  // Whether the pointer (kMouseLeftPointerId for the mouse, or a finger id) is over a raycast
  // target now.
  bool IsPointerOverGameObject(int pointerId = kMouseLeftPointerId) const;
  std::vector<UIRaycastResult> RaycastAll(Vector2 screenPoint) const;
  GameObject* Raycast(Vector2 screenPoint) const;
  // The pointer's state from this frame's routing, or null when it is not tracked.
  const PointerEventData* pointer(int pointerId) const;

  // Presses an object directly (scripted clicks): down in the next early update, up and click
  // `holdSeconds` later (at least one frame). The object must be active and not under a group
  // that stops raycasts. By name or "Root/Child" path: false when no such object is active.
  bool Tap(std::string_view target, float holdSeconds = 0);
  bool Tap(GameObject& target, float holdSeconds = 0);
  bool tapPending() const { return !taps_.empty(); }

  // Sizes root canvases to the screen and runs every layout now.
  void UpdateCanvases();
  // Enabled canvases, in no particular order.
  const std::vector<Canvas*>& canvases() const { return canvases_; }
  void RegisterCanvas(Canvas& canvas);
  void UnregisterCanvas(Canvas& canvas);

  void EarlyUpdate(Engine& engine) override;
  void Render(Engine& engine) override;
  void OnObjectDestroyed(Engine& engine, Object& object) override;

  enum class Hook { Down, Drag, Up, Click };
  // Whether the component has the handler interface of the hook.
  static bool Implements(const Component& c, Hook hook);
  // First object from `from` upward with an active, enabled component handling the hook.
  GameObject* HandlerFor(GameObject* from, Hook hook) const;

private:
  struct PointerState {
    PointerEventData data;
    bool pressed = false;
  };
  struct PendingTap {
    Ref<GameObject> target;
    float hold = 0;
    double releaseAt = 0;
    long pressFrame = 0;
    bool pressed = false;
    int waited = 0;
    PointerState state;
  };

  // What the pointer at this screen point hits: nothing where the GUI covers it, else Raycast.
  GameObject* PointerHit(Vector2 point) const;
  void RoutePointers(Input& input);
  void Press(PointerState& p, GameObject* hit);
  void Move(PointerState& p);
  void Release(PointerState& p, GameObject* hit);
  void UpdateHover();
  void Deliver(GameObject* target, Hook hook, const PointerEventData& data);
  void ProcessTaps();
  void ProcessScroll(Input& input);
  void ProcessKeys(Input& input);

  Engine& engine_;
  Vector2 screenSize_{1920, 1080};
  float dpi_ = 96;
  CameraProjector projector_;
  std::vector<Canvas*> canvases_;
  std::map<int, PointerState> pointers_;
  std::vector<PendingTap> taps_;
  Ref<GameObject> selected_;
  double now_ = 0;
  std::vector<Ref<Component>> hovered_;  // selectables marked as under a pointer
  long frame_ = 0;
};

// Adds the input module (when missing) and the UI module, registers the UI component types
// and the sprite loader, and connects scripted clicks.
UIModule& RegisterUI(Engine& engine);

}  // namespace vel
