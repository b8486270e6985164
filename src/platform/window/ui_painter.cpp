/*
 * Turns canvas UI and GUI controls into 2D commands appended to a DrawList2D, in window pixels
 * with y pointing down. PaintCanvases sorts the canvases, walks them once to advance the colour
 * fades of selectables and note focused input fields, then walks them again to emit text, images
 * and carets. The fades live in tints_ between calls and grow by dt, so it should run once per
 * frame. PaintGui keeps no state and draws the recorded controls in list order. Both place text
 * through LayoutText, and later commands are meant to cover earlier ones.
 */
#include "platform/window/ui_painter.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/gui/gui_module.h"
#include "platform/render/camera.h"
#include "platform/render/render_module.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/mask.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_module.h"

namespace vel {

namespace {

constexpr float kPi = 3.14159265358979f;

Rect Intersect(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
  const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
  return Rect::MinMaxRect(x0, y0, std::max(x0, x1), std::max(y0, y1));
}

// Maps a point of the unit square into a quad that may be rotated or in perspective. Fill shapes
// and aspect fitting are worked out in the unit square and placed with this.
Vector2 Bilinear(const std::array<Vector2, 4>& c, Vector2 uv) {
  // c: bottom-left, top-left, top-right, bottom-right.
  const Vector2 bottom = Vector2::LerpUnclamped(c[0], c[3], uv.x);
  const Vector2 top = Vector2::LerpUnclamped(c[1], c[2], uv.x);
  return Vector2::LerpUnclamped(bottom, top, uv.y);
}

// Joins the names from the root down to the object, as in Canvas/Panel/Button. The painter
// attaches it to draw commands as their source.
std::string PathOf(const GameObject& g) {
  std::string path = g.name();
  for (Transform* t = g.transform().parent(); t; t = t->parent()) path = t->gameObject().name() + "/" + path;
  return path;
}

TextRun Plain(std::string text) {
  TextRun r;
  r.text = std::move(text);
  return r;
}

Color Clamp01(Color c) { return {Mathf::Clamp01(c.r), Mathf::Clamp01(c.g), Mathf::Clamp01(c.b), Mathf::Clamp01(c.a)}; }

// Where the 3D view puts rectangles of world canvases; screen canvases are laid out in pixels.
struct Projection {
  const Camera* camera = nullptr;  // null: screen space
  float screenHeight = 0;
  // Window pixels of a world point; none when it is behind the camera.
  std::optional<Vector2> operator()(const Vector3& world) const {
    // Canvas y points up and window y down: at a screen height of 600, y 500 becomes 100.
    if (!camera) return Vector2{world.x, screenHeight - world.y};
    const Vector3 s = camera->WorldToScreenPoint(world);
    // Points at or behind the eye have no usable projection, so the cut lies at half the near
    // distance.
    if (s.z <= camera->nearClipPlane * 0.5f) return std::nullopt;
    return Vector2{s.x, screenHeight - s.y};
  }
};

std::optional<std::array<Vector2, 4>> WindowCorners(const RectTransform& rect, const Projection& project) {
  const auto world = rect.GetWorldCorners();
  std::array<Vector2, 4> out;
  for (int i = 0; i < 4; ++i) {
    auto p = project(world[static_cast<size_t>(i)]);
    // One corner without a projection drops the whole rectangle; it is not cut at the camera.
    if (!p) return std::nullopt;
    out[static_cast<size_t>(i)] = *p;
  }
  return out;
}

// Upright box around the quad. A rotated mask therefore clips to this larger box and not to its
// own outline.
Rect BoundsOf(const std::array<Vector2, 4>& c) {
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (const Vector2& p : c) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  return Rect::MinMaxRect(x0, y0, x1, y1);
}

// Fan of a radial fill: from `pivot`, starting along `start` (radians) and turning by `sweep`
// (negative: clockwise), to the edge of the unit square.
std::vector<Vector2> RadialFan(Vector2 pivot, float start, float sweep) {
  // Follows a ray from the pivot to the nearest side of the unit square it is heading for. The
  // small thresholds skip sides the ray runs parallel to, which would divide by almost zero.
  auto edge = [&](float angle) {
    const Vector2 d{std::cos(angle), std::sin(angle)};
    float t = 1e9f;
    if (d.x > 1e-6f) t = std::min(t, (1 - pivot.x) / d.x);
    if (d.x < -1e-6f) t = std::min(t, -pivot.x / d.x);
    if (d.y > 1e-6f) t = std::min(t, (1 - pivot.y) / d.y);
    if (d.y < -1e-6f) t = std::min(t, -pivot.y / d.y);
    if (t > 1e8f) t = 0;
    return pivot + d * t;
  };
  const float span = std::fabs(sweep);
  const float dir = sweep < 0 ? -1.0f : 1.0f;
  // Turning positions of the square's corners, so the fan keeps them.
  std::vector<float> steps{0, span};
  for (Vector2 corner : {Vector2{0, 0}, Vector2{0, 1}, Vector2{1, 1}, Vector2{1, 0}}) {
    const Vector2 d = corner - pivot;
    if (d.sqrMagnitude() < 1e-10f) continue;
    // How far the fan has turned when it meets this corner, brought into 0..2 pi. From the
    // bottom-left pivot, starting upward and turning clockwise, the top-right corner lies at pi/4.
    float u = (std::atan2(d.y, d.x) - start) * dir;
    u = std::fmod(u, 2 * kPi);
    if (u < 0) u += 2 * kPi;
    // Corners at the very start or end are covered by the two fixed steps; adding them again would
    // make empty triangles.
    if (u > 1e-5f && u < span - 1e-5f) steps.push_back(u);
  }
  // Corners were added in a fixed order, but neighbouring fan points must follow the turn.
  std::sort(steps.begin(), steps.end());
  std::vector<Vector2> fan{pivot};
  for (float u : steps) fan.push_back(edge(start + u * dir));
  return fan;
}

}  // namespace

// Gives the filled part of an image as a polygon in the unit square, ordered as a triangle fan
// around its first point. Nothing filled gives an empty polygon, which PaintCanvases skips.
std::vector<Vector2> UiPainter::FillPolygon(const Image& image) {
  const float f = image.fillAmount();
  if (f <= 0) return {};
  const int origin = image.fillOrigin;
  const bool cw = image.fillClockwise;
  switch (image.fillMethod) {
    case Image::FillMethod::Horizontal: {
      // Origin 1 fills from the right: an amount of 0.3 covers x from 0.7 to 1.
      const float x0 = origin == 1 ? 1 - f : 0, x1 = origin == 1 ? 1 : f;
      return {{x0, 0}, {x0, 1}, {x1, 1}, {x1, 0}};
    }
    case Image::FillMethod::Vertical: {
      const float y0 = origin == 1 ? 1 - f : 0, y1 = origin == 1 ? 1 : f;
      return {{0, y0}, {0, y1}, {1, y1}, {1, y0}};
    }
    case Image::FillMethod::Radial90: {
      // Corners bottom-left, top-left, top-right, bottom-right; the fill sweeps between the
      // corner's two edges.
      static const Vector2 pivots[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
      static const float firstEdge[4] = {kPi / 2, 0, -kPi / 2, kPi};  // clockwise start
      // The remainder of a negative number is negative in C++, so 4 is added before the second
      // one: -1 becomes 3.
      const int o = ((origin % 4) + 4) % 4;
      // A clockwise fill starts at one edge of the corner and a counter-clockwise one at the
      // other, a quarter turn lower. At the bottom left that is up or right.
      const float start = cw ? firstEdge[o] : firstEdge[o] - kPi / 2;
      return RadialFan(pivots[o], start, (cw ? -1 : 1) * f * kPi / 2);
    }
    case Image::FillMethod::Radial180: {
      // Pivot at the middle of the origin edge (bottom, left, top, right), sweeping over the
      // half of the rectangle in front of it.
      static const Vector2 pivots[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
      static const float inward[4] = {kPi / 2, 0, -kPi / 2, kPi};
      const int o = ((origin % 4) + 4) % 4;
      // Starts along the origin edge, a quarter turn to one side of the inward direction. From the
      // bottom, clockwise starts pointing left, and a half fill ends pointing up.
      const float start = inward[o] + (cw ? kPi / 2 : -kPi / 2);
      return RadialFan(pivots[o], start, (cw ? -1 : 1) * f * kPi);
    }
    case Image::FillMethod::Radial360: {
      static const float starts[4] = {-kPi / 2, 0, kPi / 2, kPi};  // bottom, right, top, left
      const int o = ((origin % 4) + 4) % 4;
      // The pivot is the centre, so a full turn passes all four corners and the fan covers the
      // whole square.
      return RadialFan({0.5f, 0.5f}, starts[o], (cw ? -1 : 1) * f * 2 * kPi);
    }
  }
  return {};
}

// Returns the fade colour the tint pass computed for this graphic. None means no selectable tints
// it or the graphic is gone, and the caller then uses the plain colour.
std::optional<Color> UiPainter::TintOf(const Graphic& graphic) const {
  auto it = tints_.find(&graphic);
  if (it == tints_.end() || !it->second.graphic) return std::nullopt;
  return it->second.current;
}

// Without a UIModule nothing is drawn and the stored fades are left as they are. dt advances those
// fades; time drives the caret's blinking.
void UiPainter::PaintCanvases(Engine& engine, const FontMetrics& font, float dt, double time, DrawList2D& out) {
  UIModule* ui = engine.GetModule<UIModule>();
  if (!ui) return;
  const Vector2 screen = ui->screenSize();
  const Rect full{0, 0, screen.x, screen.y};
  RenderModule* render = engine.GetModule<RenderModule>();

  struct Group {
    Canvas* canvas;
    int order;
  };
  std::vector<Group> groups;
  const auto& canvases = ui->canvases();
  for (size_t i = 0; i < canvases.size(); ++i) {
    Canvas* c = canvases[i];
    // A canvas that sorts under another one gets no group here; it is painted during that canvas'
    // walk. The list position is kept to settle ties.
    if (c->isActiveAndEnabled() && c->sortingCanvas() == c) groups.push_back({c, static_cast<int>(i)});
  }
  // World canvases come first and overlays last, so overlays end up on top whatever their
  // sortingOrder.
  auto rank = [](const Group& g) {
    switch (g.canvas->rootCanvas()->renderMode) {
      case RenderMode::WorldSpace: return 0;
      case RenderMode::ScreenSpaceCamera: return 1;
      case RenderMode::ScreenSpaceOverlay: return 2;
    }
    return 2;
  };
  std::stable_sort(groups.begin(), groups.end(), [&](const Group& a, const Group& b) {
    if (rank(a) != rank(b)) return rank(a) < rank(b);
    if (a.canvas->sortingOrder != b.canvas->sortingOrder) return a.canvas->sortingOrder < b.canvas->sortingOrder;
    return a.order < b.order;
  });

  // Walks a canvas' own subtree (nested canvases that sort on their own are their own group).
  auto walk = [&](Canvas& canvas, auto&& visit) {
    // The lambda receives itself as `self` because it cannot name itself. The clip is passed by
    // value, so a mask narrows it for its own subtree and leaves siblings alone.
    auto rec = [&](auto& self, GameObject& g, Rect clip) -> void {
      if (!g.activeSelf()) return;
      if (&g != &canvas.gameObject()) {
        // A disabled nested canvas hides everything under it. One that sorts itself is skipped
        // here because walking it twice would draw it twice.
        if (Canvas* c = g.GetComponent<Canvas>())
          if (!c->enabled() || c->sortingCanvas() == c) return;
      }
      // Visiting before the children paints a parent underneath them.
      visit(g, clip);
      for (auto& comp : g.components()) {
        if (!comp->enabled()) continue;
        if (!dynamic_cast<RectMask2D*>(comp.get()) && !dynamic_cast<Mask*>(comp.get())) continue;
        // The mask's own graphic is drawn with the outer clip; its children inside it.
        if (RectTransform* rt = g.GetComponent<RectTransform>()) {
          Projection p;
          p.screenHeight = screen.y;
          if (canvas.rootCanvas()->renderMode == RenderMode::WorldSpace) {
            p.camera = dynamic_cast<const Camera*>(canvas.rootCanvas()->worldCamera.get());
            if (!p.camera && render) p.camera = render->mainCamera();
          }
          // When the mask's rectangle cannot be projected, the children keep the outer clip.
          if (auto corners = WindowCorners(*rt, p)) clip = Intersect(clip, BoundsOf(*corners));
        }
        // Further masks on this object would use the same rectangle, so the first enabled one is
        // enough.
        break;
      }
      for (Transform* child : g.transform().children()) self(self, child->gameObject(), clip);
    };
    rec(rec, canvas.gameObject(), full);
  };

  // Tints first: a selectable may come after the graphic it tints.
  for (auto& [key, tint] : tints_) tint.seen = false;
  // Gathered in this pass because a field may come after the text it edits, which needs to know
  // about the focus when painted.
  std::vector<const InputField*> focused;
  for (const Group& group : groups) {
    walk(*group.canvas, [&](GameObject& g, const Rect&) {
      for (Selectable* s : g.GetComponents<Selectable>()) {
        if (!s->isActiveAndEnabled()) continue;
        if (auto* field = dynamic_cast<InputField*>(s); field && field->isFocused()) focused.push_back(field);
        Graphic* target = s->targetGraphic.get();
        if (!target || s->transition != Selectable::Transition::ColorTint) continue;
        const Color goal = Clamp01(s->tintColor());
        // A graphic seen for the first time starts at its goal colour, so nothing fades in when it
        // appears.
        const Tint settled{Ref<Graphic>(target), goal, goal, goal, 0, true};
        auto [it, fresh] = tints_.try_emplace(target, settled);
        Tint& t = it->second;
        // The map is keyed by raw address, and the stored reference tells whether it still means
        // the same graphic.
        if (!fresh && t.graphic.get() != target) t = settled;  // a new object at an old address
        // A change of state starts a new fade from wherever the last one got to, taking the
        // whole fade duration.
        if (!(t.goal == goal)) {
          t.from = t.current;
          t.goal = goal;
          t.elapsed = 0;
        }
        // This frame's time counts at once: with a fade of 0.1 s and a dt of 0.02 s, the first
        // frame after a change is already a fifth of the way.
        t.elapsed += dt;
        const float fade = s->colors.fadeDuration;
        // A duration of zero jumps straight to the goal and avoids the division.
        t.current = fade > 0 ? Color::Lerp(t.from, t.goal, t.elapsed / fade) : t.goal;
        t.seen = true;
      }
    });
  }
  // Drops fades that no active selectable renewed in this pass. If one comes back, it starts
  // settled at its goal.
  std::erase_if(tints_, [](const auto& kv) { return !kv.second.seen || !kv.second.graphic; });

  for (const Group& group : groups) {
    Canvas& canvas = *group.canvas;
    Projection project;
    project.screenHeight = screen.y;
    if (canvas.rootCanvas()->renderMode == RenderMode::WorldSpace) {
      project.camera = dynamic_cast<const Camera*>(canvas.rootCanvas()->worldCamera.get());
      if (!project.camera && render) project.camera = render->mainCamera();
      // Without a camera the projection would treat world coordinates as screen pixels, so the
      // canvas is skipped.
      if (!project.camera) continue;
    }
    walk(canvas, [&](GameObject& g, const Rect& clip) {
      const Mask* mask = g.GetComponent<Mask>();
      // This hides the graphics on the mask's own object alone; the walk still clips and visits
      // its children.
      const bool hideOwn = mask && mask->enabled() && !mask->showMaskGraphic;
      for (Graphic* graphic : g.GetComponents<Graphic>()) {
        if (!graphic->enabled() || hideOwn) continue;
        Color color = graphic->effectiveColor();
        if (auto tint = TintOf(*graphic)) color = color * *tint;
        // Tested after tinting, so a graphic faded out completely costs no layout or commands.
        if (color.a <= 0) continue;
        const RectTransform& rt = graphic->rectTransform();
        auto corners = WindowCorners(rt, project);
        if (!corners) continue;
        const std::string source = PathOf(g);

        if (auto* text = dynamic_cast<Text*>(graphic)) {
          const Vector2 tl = (*corners)[1];
          // Measured between projected corners, so the box has its size in window pixels even on a
          // world canvas. The text itself is laid out upright from the top-left corner.
          const float width = Vector2::Distance(tl, (*corners)[2]);
          const float height = Vector2::Distance(tl, (*corners)[0]);
          const Rect local = rt.rect();
          // Window pixels per local unit: a rectangle 100 wide that covers 200 pixels gives 2, and
          // a font size of 14 becomes 28.
          const float scale = local.width > 0 ? width / local.width : 1.0f;
          TextLayoutInput in;
          in.runs = text->supportRichText ? ParseRichText(text->text) : std::vector<TextRun>{Plain(text->text)};
          // Sizes set in the markup are in the same local units as the font size, so they need the
          // same factor.
          for (TextRun& r : in.runs)
            if (r.size) *r.size *= scale;
          in.fontSize = static_cast<float>(text->fontSize) * scale;
          in.color = color;
          in.bold = text->fontStyle == FontStyle::Bold || text->fontStyle == FontStyle::BoldAndItalic;
          in.italic = text->fontStyle == FontStyle::Italic || text->fontStyle == FontStyle::BoldAndItalic;
          in.box = {width, height};
          in.alignment = text->alignment;
          in.wrap = text->horizontalOverflow == HorizontalWrapMode::Wrap;
          in.truncate = text->verticalOverflow == VerticalWrapMode::Truncate;
          in.lineSpacing = text->lineSpacing;
          in.bestFit = text->resizeTextForBestFit;
          // LayoutText tries whole sizes, so the limits are rounded after scaling: 10 at a scale
          // of 1.5 becomes 15.
          in.minSize = static_cast<int>(std::lround(static_cast<float>(text->resizeTextMinSize) * scale));
          in.maxSize = static_cast<int>(std::lround(static_cast<float>(text->resizeTextMaxSize) * scale));
          const TextLayout layout = LayoutText(in, font);
          for (const PlacedText& piece : layout.pieces) {
            PlacedText p = piece;
            // The layout counts from the box's top-left corner; this moves the piece into the
            // window.
            p.position = p.position + tl;
            out.AddText(std::move(p), clip, source);
          }
          // The focused field's caret, blinking twice a second.
          const bool caret = std::any_of(focused.begin(), focused.end(),
                                         [&](const InputField* f) { return f->textComponent.get() == text; });
          // Visible in the first half of each second. It depends on time alone, so typing does not
          // restart the blink.
          if (caret && std::fmod(time, 1.0) < 0.5) {
            // Uses the size after best fit, so the caret matches the text actually drawn.
            const float h = font.LineHeight(layout.fontSize);
            const Vector2 at = tl + layout.end;
            out.AddRect({at.x + 1, at.y, std::max(1.0f, scale * 1.5f), h}, color, clip, source + "#caret");
          }
          continue;
        }

        std::string texture;
        Rect uvRect{0, 0, 1, 1};
        Rect pixelRect;
        // The whole rectangle in fan order; it is replaced below when the image is partly filled.
        std::vector<Vector2> polygon{{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        if (auto* image = dynamic_cast<Image*>(graphic)) {
          if (const Sprite* sprite = image->sprite.get()) {
            texture = sprite->texture;
            pixelRect = sprite->rect;
            if (image->preserveAspect && sprite->rect.width > 0 && sprite->rect.height > 0) {
              const float w = Vector2::Distance((*corners)[1], (*corners)[2]);
              const float h = Vector2::Distance((*corners)[1], (*corners)[0]);
              const float boxAspect = h > 0 ? w / h : 1, spriteAspect = sprite->rect.width / sprite->rect.height;
              // The fraction of the box's longer direction that the sprite uses. A square sprite
              // in a 200x100 box gives 0.5, so it spans x 0.25 to 0.75 and is 100 pixels wide,
              // centred.
              const float k = spriteAspect > boxAspect ? boxAspect / spriteAspect : spriteAspect / boxAspect;
              const Vector2 a = spriteAspect > boxAspect ? Vector2{0, 0.5f - k * 0.5f} : Vector2{0.5f - k * 0.5f, 0};
              const Vector2 b = spriteAspect > boxAspect ? Vector2{1, 0.5f + k * 0.5f} : Vector2{0.5f + k * 0.5f, 1};
              // The new corners are all points of the original quad, so they are computed from a
              // copy of it.
              const std::array<Vector2, 4> c = *corners;
              *corners = {Bilinear(c, {a.x, a.y}), Bilinear(c, {a.x, b.y}), Bilinear(c, {b.x, b.y}),
                          Bilinear(c, {b.x, a.y})};
            }
          }
          // The fill is a shape in the unit square, so after aspect fitting it applies to the
          // shrunken quad.
          if (image->type == Image::Type::Filled) polygon = FillPolygon(*image);
        } else if (auto* raw = dynamic_cast<RawImage*>(graphic)) {
          texture = raw->texture;
          uvRect = raw->uvRect;
        } else {
          continue;  // a graphic type this painter does not know how to draw
        }
        if (polygon.size() < 3) continue;
        // The reference stays valid while the command is filled because nothing else is appended
        // to the list meanwhile.
        DrawCommand2D& d = out.commands.emplace_back();
        d.clip = clip;
        d.source = source;
        d.texture = texture;
        d.uvRect = uvRect;
        d.pixelRect = pixelRect;
        // Splits the fan into triangles that share point 0: four points give 0, 1, 2 and 0, 2, 3.
        // The unit-square point is stored next to the position, so a partial fill shows the
        // matching part of the picture.
        for (size_t i = 1; i + 1 < polygon.size(); ++i)
          for (size_t k : {size_t{0}, i, i + 1})
            d.vertices.push_back({Bilinear(*corners, polygon[k]), polygon[k], color});
      }
    });
  }
}

// The mouse must be in the same coordinates as the control rectangles, since it is compared with
// them directly.
void UiPainter::PaintGui(GuiModule& gui, const FontMetrics& font, Vector2 mouse, bool mouseHeld, double time,
                         DrawList2D& out) const {
  // Lays the text out inside the padded area and moves the pieces back to window positions. The
  // style is a parameter so that a toggle can pass one with changed padding.
  auto label = [&](const GuiControl& c, const Rect& area, Color color, const GuiStyle& style) {
    if (c.text.empty()) return;
    const RectOffset& pad = style.padding;
    const Rect inner{area.x + static_cast<float>(pad.left), area.y + static_cast<float>(pad.top),
                     area.width - static_cast<float>(pad.horizontal()),
                     area.height - static_cast<float>(pad.vertical())};
    TextLayoutInput in;
    in.runs = style.richText ? ParseRichText(c.text) : std::vector<TextRun>{Plain(c.text)};
    in.fontSize = static_cast<float>(c.fontSize > 0 ? c.fontSize : GuiStyle::kDefaultFontSize);
    in.color = color;
    in.bold = c.bold;
    in.italic = style.fontStyle == FontStyle::Italic || style.fontStyle == FontStyle::BoldAndItalic;
    // Padding larger than the control gives a size of zero, not a negative one. With zero width
    // LayoutText does not wrap.
    in.box = {std::max(0.0f, inner.width), std::max(0.0f, inner.height)};
    in.alignment = style.alignment;
    in.wrap = style.wordWrap;
    in.truncate = false;
    // Lines are not dropped here; text that runs over is cut at the control's edge if the style
    // clips, else at the surrounding clip.
    const Rect clip = style.clipping ? Intersect(c.clip, area) : c.clip;
    for (PlacedText p : LayoutText(in, font).pieces) {
      p.position = p.position + inner.position();
      out.AddText(std::move(p), clip, c.text);
    }
  };
  auto background = [&](const GuiControl& c, const Rect& area, Color color, Color tint) {
    // A fully transparent background adds no command.
    if (color.a > 0) out.AddRect(area, color * tint, c.clip, c.text);
  };

  for (const GuiControl& c : gui.controls()) {
    if (!c.visible) continue;
    const GuiStyle& s = c.style;
    // The clip is tested too, so the part of a control that is scrolled out of view does not react
    // to the mouse.
    const bool over = c.clip.Contains(mouse) && c.rect.Contains(mouse);
    // Judged from the current position alone: dragging onto a control with the button held shows
    // it pressed.
    const bool pressed = over && mouseHeld;
    // Disabled takes precedence over pressed, and pressed over hover.
    const GuiStyleState& state = !c.enabled ? s.normal : pressed ? s.active : over ? s.hover : s.normal;
    // A control drawn while the GUI is disabled shows at half strength as a whole: its
    // background, box and marks too, not only its text.
    Color textColor = c.color, tint = c.backgroundTint;
    if (!c.enabled) {
      textColor.a *= 0.5f;
      tint.a *= 0.5f;
    }
    switch (c.kind) {
      case GuiControlKind::Label:
      case GuiControlKind::Box:
      case GuiControlKind::Window:
        background(c, c.rect, s.normal.background, tint);
        label(c, c.rect, textColor, s);
        break;
      case GuiControlKind::Button:
      case GuiControlKind::RepeatButton:
      case GuiControlKind::ToolbarButton: {
        // A selected toolbar button keeps the active look with or without the mouse over it.
        const bool on = c.kind == GuiControlKind::ToolbarButton && c.value > 0.5f;
        background(c, c.rect, on ? s.active.background : state.background, tint);
        label(c, c.rect, textColor, s);
        break;
      }
      case GuiControlKind::Toggle: {
        const float box = std::min(c.rect.height, 16.0f);
        // The box is centred in the row: a 16 pixel box in a row 24 high sits 4 pixels down.
        const Rect square{c.rect.x, c.rect.y + (c.rect.height - box) * 0.5f, box, box};
        background(c, c.rect, state.background, tint);
        out.AddRect(square, Color(0.1f, 0.1f, 0.1f, 1) * tint, c.clip, c.text);
        if (c.value > 0.5f)
          out.AddRect({square.x + 3, square.y + 3, box - 6, box - 6}, textColor, c.clip, c.text + "#check");
        // A copy, because the control's own style must stay unchanged. The text starts 4 pixels
        // right of the box, at 20 for a full-size one, unless the padding is already larger.
        GuiStyle shifted = s;
        shifted.padding.left = std::max(shifted.padding.left, static_cast<int>(box) + 4);
        label(c, c.rect, textColor, shifted);
        break;
      }
      case GuiControlKind::TextField:
      case GuiControlKind::PasswordField:
      case GuiControlKind::TextArea: {
        // The focused background is used if it is visible at all; otherwise the field keeps its
        // normal one.
        background(
            c, c.rect,
            c.focused ? s.focused.background.a > 0 ? s.focused.background : s.normal.background : s.normal.background,
            tint);
        // Four strips one pixel wide form the frame, at 60 percent of the text's alpha.
        if (c.focused) {
          Color edge = textColor;
          edge.a *= 0.6f;
          const Rect r = c.rect;
          out.AddRect({r.x, r.y, r.width, 1}, edge, c.clip, c.text);
          out.AddRect({r.x, r.yMax() - 1, r.width, 1}, edge, c.clip, c.text);
          out.AddRect({r.x, r.y, 1, r.height}, edge, c.clip, c.text);
          out.AddRect({r.xMax() - 1, r.y, 1, r.height}, edge, c.clip, c.text);
        }
        label(c, c.rect, textColor, s);
        if (c.focused && std::fmod(time, 1.0) < 0.5) {
          // Caret after the text.
          TextLayoutInput in;
          // The text is laid out a second time just to find where it ends; the pieces of this
          // layout are not drawn.
          in.runs = {Plain(c.text)};
          in.fontSize = static_cast<float>(c.fontSize > 0 ? c.fontSize : GuiStyle::kDefaultFontSize);
          in.box = {c.rect.width - static_cast<float>(s.padding.horizontal()),
                    c.rect.height - static_cast<float>(s.padding.vertical())};
          in.alignment = s.alignment;
          in.wrap = s.wordWrap;
          const TextLayout l = LayoutText(in, font);
          // The layout starts at the padded corner, so the padding is added back to reach window
          // coordinates.
          const Vector2 at{c.rect.x + static_cast<float>(s.padding.left) + l.end.x,
                           c.rect.y + static_cast<float>(s.padding.top) + l.end.y};
          out.AddRect({at.x, at.y, 1.5f, font.LineHeight(in.fontSize)}, textColor, c.clip, c.text + "#caret");
        }
        break;
      }
      case GuiControlKind::HorizontalSlider:
      case GuiControlKind::VerticalSlider: {
        const bool vertical = c.kind == GuiControlKind::VerticalSlider;
        const GuiSkin& skin = gui.skin();
        const GuiStyle& thumbStyle = vertical ? skin.verticalSliderThumb : skin.horizontalSliderThumb;
        const Rect r = c.rect;
        const Rect track =
            vertical ? Rect{r.center().x - 2, r.y, 4, r.height} : Rect{r.x, r.center().y - 2, r.width, 4};
        Color trackColor = s.normal.background.a > 0 ? s.normal.background : Color(0.1f, 0.1f, 0.1f, 1);
        out.AddRect(track, trackColor * tint, c.clip, "slider");
        const float span = c.maxValue - c.minValue;
        // An empty range puts the knob at the start and avoids dividing by zero. A reversed range
        // works as well: value 2 from 10 to 0 gives 0.8.
        const float t = span != 0 ? Mathf::Clamp01((c.value - c.minValue) / span) : 0;
        const float thumb = 10;
        // The knob travels the length minus its own size and so stays inside the control: on a
        // slider 110 wide, 0.5 puts it 50 pixels in.
        const Rect knob = vertical ? Rect{r.x, r.y + t * (r.height - thumb), r.width, thumb}
                                   : Rect{r.x + t * (r.width - thumb), r.y, thumb, r.height};
        Color knobColor =
            thumbStyle.normal.background.a > 0 ? thumbStyle.normal.background : Color(0.6f, 0.6f, 0.6f, 1);
        // Pressing anywhere on the slider highlights the knob, because `pressed` covers the whole
        // control.
        if (pressed) knobColor = thumbStyle.active.background.a > 0 ? thumbStyle.active.background : Color::white;
        out.AddRect(knob, knobColor * tint, c.clip, "slider#thumb");
        break;
      }
      case GuiControlKind::Texture: {
        // AddRect returns the command it has just added, so the texture and uv must be set before
        // something else is appended.
        DrawCommand2D& d = out.AddRect(c.rect, textColor, c.clip, c.texture);  // its colour, dimmed alike
        d.texture = c.texture;
        d.uvRect = c.uv;  // an atlas part (DrawTextureWithTexCoords), else the whole texture
        break;
      }
      case GuiControlKind::ScrollView:
      case GuiControlKind::Group: background(c, c.rect, s.normal.background, tint); break;
    }
  }
}

}  // namespace vel
