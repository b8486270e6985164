/*
 * Finds the canvas that decides scale and sorting, computes a scale factor from the screen, and
 * combines the canvas groups above an object. The canvas and group lookups walk up the transform
 * parents on every call and cache nothing, so they follow reparenting at once. ComputeScaleFactor
 * only returns its result; it does not store it in a canvas.
 */
#include "platform/ui/canvas.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_module.h"

namespace vel {

// ---------------------------------------------------------------- canvas

float Canvas::scaleFactor() const {
  // A nested canvas's own scaleFactor_ is ignored; the root's value applies to the whole tree.
  const Canvas* root = rootCanvas();
  return root == this ? scaleFactor_ : root->scaleFactor();
}

// Keeps overwriting root on the way up, so the outermost canvas wins, not the nearest.
Canvas* Canvas::rootCanvas() const {
  Canvas* root = const_cast<Canvas*>(this);
  for (Transform* t = transform().parent(); t; t = t->parent())
    if (Canvas* c = t->gameObject().GetComponent<Canvas>()) root = c;
  return root;
}

bool Canvas::isRootCanvas() const { return rootCanvas() == this; }

// Recurses from the nearest canvas above, and so stops at the first one that overrides sorting, or
// at the root.
Canvas* Canvas::sortingCanvas() const {
  if (overrideSorting || isRootCanvas()) return const_cast<Canvas*>(this);
  for (Transform* t = transform().parent(); t; t = t->parent())
    if (Canvas* c = t->gameObject().GetComponent<Canvas>()) return c->sortingCanvas();
  return const_cast<Canvas*>(this);
}

void Canvas::Awake() { EnsureRectTransform(gameObject()); }

void Canvas::OnEnable() {
  if (UIModule* ui = engine().GetModule<UIModule>()) ui->RegisterCanvas(*this);
}

void Canvas::OnDisable() {
  if (UIModule* ui = engine().GetModule<UIModule>()) ui->UnregisterCanvas(*this);
}

void Canvas::Visit(FieldVisitor& v) {
  v("renderMode", renderMode);
  v("sortingOrder", sortingOrder);
  v("overrideSorting", overrideSorting);
  v("pixelPerfect", pixelPerfect);
  v("planeDistance", planeDistance);
  v("referencePixelsPerUnit", referencePixelsPerUnit);
  v("worldCamera", worldCamera);
  v("scaleFactor", scaleFactor_);
}

// ---------------------------------------------------------------- scaler

float CanvasScaler::ComputeScaleFactor(Vector2 screen, float dpi) const {
  switch (uiScaleMode) {
    case ScaleMode::ConstantPixelSize: return scaleFactor > 0 ? scaleFactor : 1.0f;
    case ScaleMode::ConstantPhysicalSize: {
      const float d = dpi > 0 ? dpi : fallbackScreenDPI;
      // A 192 dpi screen with sprites made for 96 dpi gives 2.
      return defaultSpriteDPI > 0 && d > 0 ? d / defaultSpriteDPI : 1.0f;
    }
    case ScaleMode::ScaleWithScreenSize: break;
  }
  // The negated comparisons also catch NaN, which would pass a plain "<= 0" test.
  if (!(referenceResolution.x > 0) || !(referenceResolution.y > 0) || !(screen.x > 0) || !(screen.y > 0)) return 1.0f;
  const float rw = screen.x / referenceResolution.x;
  const float rh = screen.y / referenceResolution.y;
  switch (screenMatchMode) {
    case ScreenMatchMode::Expand: return Mathf::Min(rw, rh);
    case ScreenMatchMode::Shrink: return Mathf::Max(rw, rh);
    case ScreenMatchMode::MatchWidthOrHeight: break;
  }
  // Blends in log space so that doubling and halving cancel out: 800x600 reference, 1600x300
  // screen and match 0.5 give logs 1 and -1, hence 2^0 = 1, where a plain average would give 1.25.
  const float logW = std::log2(rw), logH = std::log2(rh);
  return std::exp2(Mathf::LerpUnclamped(logW, logH, Mathf::Clamp01(matchWidthOrHeight)));
}

void CanvasScaler::Visit(FieldVisitor& v) {
  v("uiScaleMode", uiScaleMode);
  v("scaleFactor", scaleFactor);
  v("referenceResolution", referenceResolution);
  v("screenMatchMode", screenMatchMode);
  v("matchWidthOrHeight", matchWidthOrHeight);
  v("referencePixelsPerUnit", referencePixelsPerUnit);
  v("fallbackScreenDPI", fallbackScreenDPI);
  v("defaultSpriteDPI", defaultSpriteDPI);
}

// ---------------------------------------------------------------- groups

namespace {
// Visits the object's own groups first, then its ancestors'. Disabled groups neither count nor
// stop the walk.
template <class F>
void ForEachGroup(const GameObject& object, F&& fn) {
  for (Transform* t = &object.transform(); t; t = t->parent()) {
    bool stop = false;
    for (CanvasGroup* g : t->gameObject().GetComponents<CanvasGroup>()) {
      if (!g->enabled()) continue;
      fn(*g);
      // Takes effect after the remaining groups on this same object have been visited.
      if (g->ignoreParentGroups) stop = true;
    }
    if (stop) return;
  }
}
}  // namespace

// Alphas multiply, so 0.5 inside 0.5 gives 0.25; without groups the result is 1.
float GroupAlpha(const GameObject& object) {
  float a = 1;
  ForEachGroup(object, [&](const CanvasGroup& g) { a *= g.alpha; });
  return a;
}

bool GroupsAllowInteraction(const GameObject& object) {
  bool ok = true;
  ForEachGroup(object, [&](const CanvasGroup& g) { ok = ok && g.interactable; });
  return ok;
}

bool GroupsBlockRaycasts(const GameObject& object) {
  bool ok = true;
  ForEachGroup(object, [&](const CanvasGroup& g) { ok = ok && g.blocksRaycasts; });
  return ok;
}

}  // namespace vel
