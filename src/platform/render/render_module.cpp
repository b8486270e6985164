/*
 * Keeps the lists of cameras, renderers and particle systems and turns them once per frame into a
 * record of which camera saw which renderer. Render advances the particles, runs RenderCamera for
 * the cameras in depth order, then publishes the views gathered in pending_ as lastFrame_, which
 * Saw reads. Hooks called while a camera draws may start further renders or destroy objects, so
 * the loops around them work on copies made of Refs and test each one before use. Components enter
 * and leave the lists through Add and Remove, and OnObjectDestroyed takes out whatever is left.
 */
#include "platform/render/render_module.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/line_renderer.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/renderer.h"
#include "platform/render/skinned_mesh_renderer.h"

namespace vel {

namespace {
// A reflection drawn while drawing a reflection, and so on, stops here.
constexpr int kMaxNestedRenders = 4;

template <class T>
void AddOnce(std::vector<T*>& list, T* item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}
// Compared as Object pointers because OnObjectDestroyed knows only the base; an object that is not
// in the list changes nothing.
template <class T>
void RemoveItem(std::vector<T*>& list, const Object* item) {
  list.erase(std::remove_if(list.begin(), list.end(), [&](T* t) { return static_cast<const Object*>(t) == item; }),
             list.end());
}
}  // namespace

RenderModule::~RenderModule() {
  // Another engine may reuse these addresses; let it report its own load errors.
  Debug::ForgetOnce(this);
  if (resources_) Debug::ForgetOnce(resources_);
}

Camera* RenderModule::mainCamera() const {
  // The camera added first wins when several carry the tag.
  for (Camera* c : cameras_)
    if (c->isActiveAndEnabled() && c->gameObject().CompareTag("MainCamera")) return c;
  return nullptr;
}

bool RenderModule::Saw(const Camera& camera, const Renderer& renderer) const {
  for (const RenderedView& view : lastFrame_) {
    if (view.camera.get() != &camera) continue;
    for (const Ref<Renderer>& r : view.renderers)
      if (r.get() == &renderer) return true;
  }
  return false;
}

std::shared_ptr<RenderTexture> RenderModule::GetTemporary(int width, int height, int depthBits,
                                                          RenderTextureFormat format) {
  // Clamped before the search, so that a request for 0 x 64 can find a pooled 1 x 64 texture.
  width = Mathf::Max(1, width);
  height = Mathf::Max(1, height);
  for (PooledTexture& p : pool_) {
    const RenderTexture& t = *p.texture;
    if (!p.inUse && t.width == width && t.height == height && t.depth == depthBits && t.format == format) {
      p.inUse = true;
      return p.texture;
    }
  }
  auto t = std::make_shared<RenderTexture>(width, height, depthBits, format);
  t->Create();
  pool_.push_back({t, true});
  return t;
}

void RenderModule::ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture) {
  // Only the flag changes; the pool keeps the texture for the next request with the same size,
  // depth and format.
  for (PooledTexture& p : pool_)
    if (p.texture == texture) p.inUse = false;
}

std::shared_ptr<RenderTexture> RenderModule::NamedTexture(const std::string& name, int width, int height) {
  // The first request fixes the size; a later one with the same name gets that texture whatever
  // size it asks for.
  for (const std::shared_ptr<RenderTexture>& t : named_)
    if (t->name == name) return t;
  auto t = std::make_shared<RenderTexture>(Mathf::Max(1, width), Mathf::Max(1, height), 24);
  t->name = name;
  t->Create();
  named_.push_back(t);
  return t;
}

const std::shared_ptr<Material>& RenderModule::defaultMaterial() {
  if (!defaultMaterial_) {
    defaultMaterial_ = std::make_shared<Material>("Standard");
    defaultMaterial_->name = "Default-Material";
  }
  return defaultMaterial_;
}

void RenderModule::RenderCamera(Camera& camera, bool manual) {
  // The depth counts renders already running, so one outer render and three nested ones are
  // allowed and the next is skipped.
  if (renderDepth_ >= kMaxNestedRenders) {
    Debug::LogWarningOnce(this, "nested-render", "Camera render nested too deeply; the inner render was skipped");
    return;
  }
  ++renderDepth_;
  Camera* outer = current_;
  current_ = &camera;
  const Ref<Camera> self(&camera);
  // Taken once, so a hook that moves the camera does not change the culling of this view.
  const auto planes = camera.frustumPlanes();
  RenderedView view{self, {}, manual};

  // Snapshot: hooks may enable, disable or destroy renderers while this camera draws.
  std::vector<Ref<Renderer>> list(renderers_.begin(), renderers_.end());
  std::vector<Ref<Component>> hooks;
  for (const Ref<Renderer>& ref : list) {
    Renderer* r = ref.get();
    if (!r || !self || !r->isActiveAndEnabled() || !camera.DrawsLayer(r->gameObject().layer())) continue;
    const auto box = r->worldBounds();
    if (!box || !TestPlanesAABB(planes, *box)) continue;
    // The hooks are copied as well, since one of them may add or remove components on this very
    // object.
    hooks.clear();
    for (auto& c : r->gameObject().components())
      if (dynamic_cast<WillRenderObjectReceiver*>(c.get())) hooks.emplace_back(c.get());
    for (const Ref<Component>& hook : hooks) {
      if (hook && hook->isActiveAndEnabled())
        dynamic_cast<WillRenderObjectReceiver*>(hook.get())->OnWillRenderObject(camera);
      if (!ref || !self) break;
    }
    if (!ref || !self) continue;
    // Reached only after the hooks, so a renderer destroyed by one of them is not recorded. The
    // flag holds until Render turns it into isVisible_, and one camera is enough to set it.
    r->seen_ = true;
    view.renderers.push_back(ref);
  }
  current_ = outer;
  --renderDepth_;
  // Stored at the end, so a nested view comes before its outer one. A render started between
  // frames waits here too and counts with the next Render.
  pending_.push_back(std::move(view));
}

void RenderModule::Render(Engine& engine) {
  const float dt = engine.time().deltaTime;
  std::vector<Ref<ParticleSystem>> systems(particles_.begin(), particles_.end());
  for (const Ref<ParticleSystem>& p : systems)
    if (p && p->isActiveAndEnabled()) p->Simulate(dt);

  std::vector<Camera*> order = cameras_;
  // Lower depth draws first; cameras of equal depth keep the order in which they were added.
  std::stable_sort(order.begin(), order.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  std::vector<Ref<Camera>> refs(order.begin(), order.end());
  for (const Ref<Camera>& c : refs)
    if (c && c->isActiveAndEnabled()) RenderCamera(*c, false);

  // Runs after the last camera, since clearing seen_ earlier would lose what the first ones saw.
  for (Renderer* r : renderers_) {
    r->isVisible_ = r->seen_;
    r->seen_ = false;
  }
  lastFrame_ = std::move(pending_);
  pending_.clear();
  ++framesRendered_;
}

void RenderModule::Add(Camera& c) { AddOnce(cameras_, &c); }
void RenderModule::Remove(Camera& c) { RemoveItem(cameras_, &c); }
void RenderModule::Add(Renderer& r) { AddOnce(renderers_, &r); }
void RenderModule::Remove(Renderer& r) { RemoveItem(renderers_, &r); }
void RenderModule::Add(ParticleSystem& p) { AddOnce(particles_, &p); }
void RenderModule::Remove(ParticleSystem& p) { RemoveItem(particles_, &p); }

void RenderModule::OnObjectDestroyed(Engine&, Object& object) {
  RemoveItem(cameras_, &object);
  RemoveItem(renderers_, &object);
  RemoveItem(particles_, &object);
  if (current_ && static_cast<Object*>(current_) == &object) current_ = nullptr;
  if (renderSettings.sun.get() && static_cast<Object*>(renderSettings.sun.get()) == &object) renderSettings.sun.Reset();
}

void RegisterRender(Engine& engine) {
  // A module added earlier is kept, along with its lists and settings.
  if (!engine.GetModule<RenderModule>()) engine.AddModule<RenderModule>(&engine.resources());
  ComponentRegistry& reg = engine.components();
  reg.Register<Camera>("Camera");
  reg.Register<FlareLayer>("FlareLayer");
  reg.Register<MeshFilter>("MeshFilter");
  reg.Register<MeshRenderer>("MeshRenderer");
  reg.Register<SkinnedMeshRenderer>("SkinnedMeshRenderer");
  reg.Register<LineRenderer>("LineRenderer");
  reg.Register<Light>("Light");
  reg.Register<ParticleSystem>("ParticleSystem");

  Resources& res = engine.resources();
  res.RegisterLoader<Texture2D>(LoadTexture);
  // One object per path whichever type asks: a Texture and a Texture2D of one path are the same.
  res.RegisterLoader<Texture>([](Resources& r, std::string_view path) -> std::shared_ptr<const Texture> {
    return r.LoadAsset<Texture2D>(path);
  });
  res.RegisterLoader<Material>(LoadMaterial);
  res.RegisterLoader<Mesh>(LoadMesh);
}

GameObject& CreatePrimitive(Engine& engine, PrimitiveType type, std::string name, Transform* parent) {
  const Mesh shape = CreatePrimitiveMesh(type);
  GameObject& go = engine.CreateGameObject(name.empty() ? shape.name : std::move(name), parent);
  const std::string path = "Primitives/" + shape.name;
  // With the loader registered, the path leads to LoadMesh, which strips the prefix and builds the
  // same shape from the name.
  auto mesh = engine.resources().LoadAsset<Mesh>(path);
  if (!mesh) mesh = std::make_shared<const Mesh>(shape);  // the mesh loader is not registered
  go.AddComponent<MeshFilter>().SetSharedMesh(mesh, path);
  auto& renderer = go.AddComponent<MeshRenderer>();
  if (auto* m = engine.GetModule<RenderModule>()) renderer.SetSharedMaterial(m->defaultMaterial());
  return go;
}

}  // namespace vel
