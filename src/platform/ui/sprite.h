#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/math/rect.h"
#include "platform/math/vector2.h"

namespace vel {

class Resources;

// A picture for an image: a texture path and the part of it shown. Headless, sprites are known
// by name; a renderer resolves `texture` to pixels. The size is 0 when nothing says otherwise.
struct Sprite {
  std::string name;
  std::string texture;  // resource path of the texture
  Rect rect;            // pixels of the texture used
  Vector2 pivot{0.5f, 0.5f};
  float pixelsPerUnit = 100;
};

// The loader the UI registers: a path "Icons/Rex" gives the sprite "Rex" on texture "Icons/Rex",
// sized from an optional "<path>.sprite.json" ({ "width": 64, "height": 64 }) under the resource root.
std::shared_ptr<const Sprite> LoadSprite(Resources& resources, std::string_view path);

}  // namespace vel
