#pragma once

#include <memory>

#include "platform/core/component.h"
#include "platform/math/color.h"
#include "platform/render/texture.h"

namespace vel {

enum class LightType { Spot = 0, Directional = 1, Point = 2, Area = 3 };
enum class LightShadows { None = 0, Hard = 1, Soft = 2 };

// A light source. Directional lights shine along their object's forward axis.
class Light : public Component {
public:
  LightType type = LightType::Point;
  Color color = Color::white;
  float intensity = 1;
  float range = 10;
  float spotAngle = 30;
  LightShadows shadows = LightShadows::None;
  float shadowStrength = 1;
  int cullingMask = -1;
  std::shared_ptr<const Texture> cookie;
  float cookieSize = 10;

  void Visit(FieldVisitor& v) override {
    v("lightType", type);  // "type" names the component in scene data
    v("color", color);
    v("intensity", intensity);
    v("range", range);
    v("spotAngle", spotAngle);
    v("shadows", shadows);
    v("shadowStrength", shadowStrength);
    v("cullingMask", cullingMask);
    v("cookieSize", cookieSize);
  }
};

}  // namespace vel
