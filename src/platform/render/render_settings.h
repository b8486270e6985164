/*
 * A plain record of defaults with no logic of its own, held by value in the render module: the
 * skybox material is shared by pointer, while the sun is held through a Ref.
 */
#pragma once

#include <memory>

#include "platform/core/object.h"
#include "platform/math/color.h"
#include "platform/render/material.h"

namespace vel {

class Light;

enum class FogMode { Linear = 1, Exponential = 2, ExponentialSquared = 3 };
// The numbers are explicit and skip 2, so code must not count through them.
enum class AmbientMode { Skybox = 0, Trilight = 1, Flat = 3 };

// Scene-wide lighting and fog.
struct RenderSettings {
  bool fog = false;
  Color fogColor{0.5f, 0.5f, 0.5f, 1};
  FogMode fogMode = FogMode::ExponentialSquared;
  float fogDensity = 0.01f;
  float fogStartDistance = 0;
  float fogEndDistance = 300;
  AmbientMode ambientMode = AmbientMode::Skybox;
  Color ambientLight{0.212f, 0.227f, 0.259f, 1};
  float ambientIntensity = 1;
  float reflectionIntensity = 1;
  std::shared_ptr<Material> skybox;
  Ref<Light> sun;
};

}  // namespace vel
