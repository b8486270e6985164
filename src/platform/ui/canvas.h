#pragma once

#include "platform/core/component.h"
#include "platform/math/vector2.h"

namespace vel {

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

// The root of a UI tree. Overlay and camera canvases are laid out in screen pixels: the UI
// module sizes the root canvas to the screen divided by the scale factor and scales it back, so
// world positions under it are pixels from the bottom-left. (A camera canvas fills the view at
// `planeDistance` and so maps to the same pixels; it is sorted after every overlay canvas.)
// World canvases are placed by their Transform and hit through the camera projector.
//
// Draw and hit order: overlay canvases above camera and world ones, then higher
// `sortingOrder` above lower, then later-enabled above earlier; inside a canvas, later
// siblings above earlier ones. A nested canvas with `overrideSorting` sorts on its own.
class Canvas : public Component {
public:
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  int sortingOrder = 0;
  bool overrideSorting = false;
  bool pixelPerfect = false;
  float planeDistance = 100;
  float referencePixelsPerUnit = 100;
  Ref<Component> worldCamera;  // the camera of a camera or world canvas

  // Screen pixels per canvas unit: written by the UI module from the CanvasScaler (or set
  // directly on a canvas without one). A nested canvas reports its root's.
  float scaleFactor() const;
  void SetScaleFactor(float value) { scaleFactor_ = value > 0 ? value : 1.0f; }

  bool isRootCanvas() const;
  Canvas* rootCanvas() const;
  // The canvas that orders this one's subtree: self when root or overriding, else the parent's.
  Canvas* sortingCanvas() const;
  // Overlay or camera: laid out in screen pixels.
  bool screenSpace() const { return rootCanvas()->renderMode != RenderMode::WorldSpace; }
  // The camera that screen points on this canvas are seen through: null for screen-space
  // canvases (laid out in pixels), else the root's camera.
  const Component* eventCamera() const { return screenSpace() ? nullptr : rootCanvas()->worldCamera.get(); }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Visit(FieldVisitor& v) override;

private:
  float scaleFactor_ = 1;
};

// Chooses the root canvas' scale factor from the screen size.
//   ConstantPixelSize: `scaleFactor`.
//   ScaleWithScreenSize: against `referenceResolution`; MatchWidthOrHeight blends the width
//     and height ratios in log space by `matchWidthOrHeight` (0 width, 1 height); Expand takes
//     the smaller ratio, Shrink the larger.
//   ConstantPhysicalSize: screen dpi / `defaultSpriteDPI` (the fallback dpi when unknown).
class CanvasScaler : public Component {
public:
  enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize };
  enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

  ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
  float scaleFactor = 1;
  Vector2 referenceResolution{800, 600};
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  float matchWidthOrHeight = 0;
  float referencePixelsPerUnit = 100;
  float fallbackScreenDPI = 96;
  float defaultSpriteDPI = 96;

  float ComputeScaleFactor(Vector2 screenSize, float dpi) const;

  void Visit(FieldVisitor& v) override;
};

// Marks a canvas as hit by pointers. A canvas with a disabled raycaster is not hit; a canvas
// without one is hit unless the UI module's `requireGraphicRaycaster` is set.
class GraphicRaycaster : public Component {
public:
  bool ignoreReversedGraphics = true;
  void Visit(FieldVisitor& v) override { v("ignoreReversedGraphics", ignoreReversedGraphics); }
};

}  // namespace vel
