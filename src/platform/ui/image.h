#pragma once

#include "platform/core/asset.h"
#include "platform/ui/graphic.h"
#include "platform/ui/sprite.h"

namespace vel {

// A sprite (or a plain colour when it has none) drawn in the rectangle.
class Image : public Graphic {
public:
  enum class Type { Simple, Sliced, Tiled, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
  // fillOrigin values: Horizontal: 0 left, 1 right; Vertical: 0 bottom, 1 top; radial methods:
  // 0 bottom, 1 right, 2 top, 3 left (Radial90: corners bottom-left, top-left, top-right, bottom-right).

  Asset<Sprite> sprite;
  Type type = Type::Simple;  // "imageType" in scene data, where "type" names the component
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool fillCenter = true;
  bool preserveAspect = false;

  // 0..1; set values are clamped (NaN reads as 0).
  float fillAmount() const;
  void SetFillAmount(float value);
  // Sprite from code (an asset made elsewhere or by LoadSprite).
  void SetSprite(std::shared_ptr<const Sprite> s);
  // Sizes the rectangle to the sprite's pixels.
  void SetNativeSize();

  float preferredWidth() const override;
  float preferredHeight() const override;

  void Visit(FieldVisitor& v) override;

private:
  float fillAmount_ = 1;
};

// A graphic without a picture, used as an invisible hit area or a plain fill.
class RawImage : public Graphic {
public:
  std::string texture;
  Rect uvRect{0, 0, 1, 1};
  void Visit(FieldVisitor& v) override;
};

}  // namespace vel
