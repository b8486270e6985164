#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/math/color.h"
#include "platform/math/rect.h"
#include "platform/math/vector2.h"
#include "platform/window/text_layout.h"

namespace vel {

// Window pixels from the top-left corner, y down.
struct Vertex2D {
  Vector2 position;
  Vector2 uv;  // 0..1 over the picture, (0, 0) its bottom-left
  Color color;
};

// One thing to draw on top of the 3D view, cut to `clip`.
struct DrawCommand2D {
  enum class Kind { Triangles, Text };
  Kind kind = Kind::Triangles;
  Rect clip;
  std::string source;  // the object or control that drew it

  // Triangles: three vertices each; `texture` is a resource path (empty: plain colour).
  std::vector<Vertex2D> vertices;
  std::string texture;
  Rect uvRect{0, 0, 1, 1};  // the part of the texture the uv range covers, normalised
  Rect pixelRect;           // the same in texture pixels when the size is not known yet (sprites)

  // Text: one placed run; its position is in window pixels.
  PlacedText text;
};

struct DrawList2D {
  std::vector<DrawCommand2D> commands;

  // Corners in window pixels: bottom-left, top-left, top-right, bottom-right.
  DrawCommand2D& AddQuad(const std::array<Vector2, 4>& corners, Color color, const Rect& clip, std::string source = {});
  DrawCommand2D& AddRect(const Rect& rect, Color color, const Rect& clip, std::string source = {});
  DrawCommand2D& AddText(PlacedText text, const Rect& clip, std::string source = {});
};

}  // namespace vel
