#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/math/color.h"
#include "platform/math/vector3.h"
#include "platform/window/scene_geometry.h"

namespace vel {

class Camera;
class Engine;
class Material;
class RenderModule;
class Renderer;
struct Mesh;

// Height grids to draw as ground this frame (from the scene's terrains).
struct GroundView {
  const void* key = nullptr;   // stable while the grid lives
  std::uint64_t revision = 0;  // changes when the heights change
  const std::vector<float>* heights = nullptr;
  int resolution = 0;
  Vector3 size;
  Vector3 origin;
  int layer = 0;
  float detailDistance = 0;  // grass: how far it is drawn
  float detailDensity = 0;   // and what share of it, 0..1
};
std::vector<GroundView> CollectGround(Engine& engine);

// A renderer counts as water when its material (shader or name) or its object is named so:
// it is drawn see-through at its height, and what lies under it is tinted and fogged.
bool IsWater(const Renderer& renderer);

// The flat colour a material draws with: its colour times its main texture's average colour
// (or a pale tint from the texture's name when its pixels are unknown).
Color MaterialColor(const Material* material);

// Draws the 3D views of the render module's last frame with OpenGL 3.3: per camera its clear,
// the ground, opaque renderers (meshes, skeletons as limbs, boxes of their bounds), water, line
// ribbons and particles as points, lit by the scene's lights with its ambient light and fog.
class GlSceneRenderer {
public:
  // Needs a current GL 3.3 context; false (and *error) when the shaders do not build.
  static std::unique_ptr<GlSceneRenderer> Create(std::string* error);
  ~GlSceneRenderer();
  GlSceneRenderer(const GlSceneRenderer&) = delete;
  GlSceneRenderer& operator=(const GlSceneRenderer&) = delete;

  // Into the default frame buffer of `width` x `height` pixels.
  void Draw(Engine& engine, int width, int height);

  // The colour textures of the named render targets drawn so far, for the 2D layer.
  struct NamedTarget {
    std::string name;
    unsigned texture = 0;
    int width = 0, height = 0;
  };
  std::vector<NamedTarget> NamedTargets() const;

  // Triangles drawn by the last Draw (for a sanity check in tests and logs).
  long trianglesDrawn() const { return triangles_; }

private:
  struct Gpu;
  GlSceneRenderer();
  void DrawView(Engine& engine, RenderModule& render, Camera& camera, const std::vector<Renderer*>& renderers);
  std::unique_ptr<Gpu> gpu_;
  long triangles_ = 0;
  long frame_ = 0;
};

}  // namespace vel
