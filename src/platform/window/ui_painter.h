#pragma once

#include <array>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/core/object.h"
#include "platform/math/color.h"
#include "platform/math/vector2.h"
#include "platform/window/draw_list_2d.h"
#include "platform/window/text_layout.h"

namespace vel {

class Camera;
class Engine;
class Graphic;
class GuiModule;
class Image;

// Turns the UI toolkit's canvases and the immediate-mode GUI's recorded controls into 2D draw
// commands in window pixels (top-left origin).
//
// Canvases are drawn lowest first: world canvases, then camera canvases, then overlay ones;
// among those, lower `sortingOrder` first, then the earlier-enabled; inside a canvas, in
// hierarchy order, so later siblings cover earlier ones. Graphics of inactive objects, disabled
// components and hidden nested canvases are skipped; RectMask2D and Mask cut their subtree to
// their rectangle; canvas groups fade through the graphics' effective colour. A selectable's
// colour tint multiplies its target graphic and fades over the colour block's fade duration.
class UiPainter {
public:
  // `dt`: seconds since the last paint (fades); `time`: a clock for the caret's blink.
  void PaintCanvases(Engine& engine, const FontMetrics& font, float dt, double time, DrawList2D& out);
  // The controls of the GUI's last pass, over everything else. `mouse` in GUI coordinates.
  void PaintGui(GuiModule& gui, const FontMetrics& font, Vector2 mouse, bool mouseHeld, double time,
                DrawList2D& out) const;

  // The tint in effect on a graphic after the last paint; none when no selectable tints it.
  std::optional<Color> TintOf(const Graphic& graphic) const;

  // The polygon (a fan around its first point) of a filled image, in 0..1 of its rectangle
  // (x right, y up). Empty when nothing shows.
  static std::vector<Vector2> FillPolygon(const Image& image);

private:
  struct Tint {
    Ref<Graphic> graphic;
    Color from;  // where the running fade started
    Color goal;
    Color current;
    float elapsed = 0;
    bool seen = false;
  };
  std::unordered_map<const Object*, Tint> tints_;
};

}  // namespace vel
