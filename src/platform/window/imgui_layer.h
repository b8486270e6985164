#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/math/vector2.h"
#include "platform/window/draw_list_2d.h"
#include "platform/window/text_layout.h"

namespace vel {

class TextureCache;

// The 2D layer on Dear ImGui's draw lists and its OpenGL 3 renderer: fonts (regular, bold,
// italic, bold italic) covering Latin, Greek, Cyrillic and common symbols, and the drawing of
// DrawList2D commands over the 3D view. Needs a current GL 3.3 context.
class ImGuiLayer final : public FontMetrics {
public:
  // `fontDir` holds the sans-serif faces; without them the built-in ASCII font is used
  // (with a warning). Null and *error when the renderer cannot start.
  static std::unique_ptr<ImGuiLayer> Create(const std::filesystem::path& fontDir, std::string* error);
  ~ImGuiLayer() override;
  ImGuiLayer(const ImGuiLayer&) = delete;
  ImGuiLayer& operator=(const ImGuiLayer&) = delete;

  float Advance(char32_t c, float size, bool bold, bool italic) const override;
  bool HasGlyph(char32_t c) const override;

  // Draws the list into a `width` x `height` frame buffer.
  void Draw(const DrawList2D& list, int width, int height, float dt, TextureCache& textures);

private:
  struct State;
  ImGuiLayer();
  std::unique_ptr<State> state_;
};

}  // namespace vel
