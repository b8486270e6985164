/*
 * Appends 2D commands to a list, each with its own clip and source; a rectangle is built as a
 * quad. The returned reference lets the caller fill in more fields, but holds only until the next
 * append, which may move the vector's storage.
 */
#include "platform/window/draw_list_2d.h"

namespace vel {

DrawCommand2D& DrawList2D::AddQuad(const std::array<Vector2, 4>& c, Color color, const Rect& clip, std::string source) {
  DrawCommand2D& d = commands.emplace_back();
  d.clip = clip;
  d.source = std::move(source);
  const Vertex2D bl{c[0], {0, 0}, color}, tl{c[1], {0, 1}, color}, tr{c[2], {1, 1}, color}, br{c[3], {1, 0}, color};
  d.vertices = {bl, tl, tr, bl, tr, br};
  return d;
}

DrawCommand2D& DrawList2D::AddRect(const Rect& r, Color color, const Rect& clip, std::string source) {
  // With y down, yMax is the bottom edge.
  return AddQuad({Vector2{r.xMin(), r.yMax()}, Vector2{r.xMin(), r.yMin()}, Vector2{r.xMax(), r.yMin()},
                  Vector2{r.xMax(), r.yMax()}},
                 color, clip, std::move(source));
}

DrawCommand2D& DrawList2D::AddText(PlacedText text, const Rect& clip, std::string source) {
  DrawCommand2D& d = commands.emplace_back();
  d.kind = DrawCommand2D::Kind::Text;
  d.clip = clip;
  d.source = std::move(source);
  d.text = std::move(text);
  return d;
}

}  // namespace vel
