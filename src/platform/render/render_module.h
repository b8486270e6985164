#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine_module.h"
#include "platform/core/object.h"
#include "platform/render/quality_settings.h"
#include "platform/render/render_settings.h"
#include "platform/render/screen.h"
#include "platform/render/texture.h"

namespace vel {

class Camera;
class Material;
class Engine;
class GameObject;
class ParticleSystem;
class Renderer;
class Resources;
class Transform;
enum class PrimitiveType;

// What one camera drew in one render.
struct RenderedView {
  Ref<Camera> camera;
  std::vector<Ref<Renderer>> renderers;
  bool manual = false;  // from Camera::Render rather than the frame's pass
};

// Rendering state and the headless render pass. Each frame, after the late update, it
// advances the particle systems, then lets every enabled camera (in depth order) cull every
// enabled renderer whose layer it draws: a renderer whose world bounds touch the camera's
// frustum is drawn. `isVisible` of each renderer then tells whether any camera drew it in this
// frame. What each camera saw is kept as the frame record.
class RenderModule : public EngineModule {
public:
  explicit RenderModule(Resources* resources = nullptr) : resources_(resources) {}
  ~RenderModule() override;
  Screen screen;
  RenderSettings renderSettings;
  QualitySettings quality;
  bool invertCulling = false;  // mirrors the winding of faces (reflections)

  // The first enabled camera on an active object tagged "MainCamera"; null when none.
  Camera* mainCamera() const;
  // Enabled cameras on active objects, in the order they were enabled.
  const std::vector<Camera*>& allCameras() const { return cameras_; }
  // The camera drawing right now (inside a render), else null.
  Camera* current() const { return current_; }
  const std::vector<Renderer*>& renderers() const { return renderers_; }

  // The views drawn in the last finished frame (manual renders since the frame before
  // included), and whether a camera drew a renderer in it.
  const std::vector<RenderedView>& lastFrame() const { return lastFrame_; }
  bool Saw(const Camera& camera, const Renderer& renderer) const;
  long framesRendered() const { return framesRendered_; }

  // Pooled render targets: a released texture of the same size, depth and format is handed
  // out again. Sizes below one pixel are raised to one.
  std::shared_ptr<RenderTexture> GetTemporary(int width, int height, int depthBits = 0,
                                              RenderTextureFormat format = RenderTextureFormat::ARGB32);
  void ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture);
  // A render target known by name, so that a picture of the UI can show what a camera draws
  // into it (a raw image whose texture is that name). The first call with a name makes it at
  // that size; later calls return the same texture.
  std::shared_ptr<RenderTexture> NamedTexture(const std::string& name, int width, int height);
  const std::vector<std::shared_ptr<RenderTexture>>& namedTextures() const { return named_; }

  // The material primitives are made with.
  const std::shared_ptr<Material>& defaultMaterial();
  // Seeds for particle systems that pick their own: a fixed sequence, so runs repeat.
  std::uint32_t NextParticleSeed() { return 0x9e3779b9u * ++particleSeeds_; }

  // Draws one camera now (Camera::Render).
  void RenderCamera(Camera& camera, bool manual);

  // Registration, from the components' OnEnable / OnDisable.
  void Add(Camera& c);
  void Remove(Camera& c);
  void Add(Renderer& r);
  void Remove(Renderer& r);
  void Add(ParticleSystem& p);
  void Remove(ParticleSystem& p);

  void Render(Engine& engine) override;
  void OnObjectDestroyed(Engine& engine, Object& object) override;

private:
  std::vector<Camera*> cameras_;
  std::vector<Renderer*> renderers_;
  std::vector<ParticleSystem*> particles_;
  Camera* current_ = nullptr;
  int renderDepth_ = 0;
  std::vector<RenderedView> pending_;  // views drawn since the last pass ended
  std::vector<RenderedView> lastFrame_;
  long framesRendered_ = 0;
  struct PooledTexture {
    std::shared_ptr<RenderTexture> texture;
    bool inUse;
  };
  std::vector<PooledTexture> pool_;
  std::vector<std::shared_ptr<RenderTexture>> named_;
  std::shared_ptr<Material> defaultMaterial_;
  Resources* resources_;  // whose load errors were reported once (forgotten with the module)
  std::uint32_t particleSeeds_ = 0;
};

// Adds the render module and registers the render component types.
void RegisterRender(Engine& engine);

// A new object in the active scene with a MeshFilter holding the shape and a MeshRenderer.
GameObject& CreatePrimitive(Engine& engine, PrimitiveType type, std::string name = {}, Transform* parent = nullptr);

}  // namespace vel
