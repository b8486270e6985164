/*
 * Keeps a renderer's material slots beside a parallel list of ownership flags, works out its world
 * box, and registers it with the render module while it is enabled. Reading materials() swaps
 * shared materials for private copies in place, so later reads and the shared getters see those
 * copies. The setters rewrite the flags together with the slots, but visiting the fields fills the
 * slots alone, so code that reads the flags first has to allow for a different length.
 */
#include "platform/render/renderer.h"

#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/render/render_module.h"

namespace vel {

Bounds Renderer::bounds() const {
  if (auto b = worldBounds()) return *b;
  return Bounds(transform().position(), Vector3::zero);
}

Bounds Renderer::TransformBounds(const Matrix4x4& m, const Bounds& local) {
  const Vector3 c = local.center, e = local.extents;
  // Starts from the carried centre, because an empty box at the origin would stretch the result to
  // include the origin. Bits 0, 1 and 2 of i pick the sign of x, y and z: i = 5 is (+x, -y, +z). A
  // box with extents of 1 turned 45 degrees about z comes out about 1.414 wide in x and y and 1 in
  // z.
  Bounds out(m.MultiplyPoint3x4(c), Vector3::zero);
  for (int i = 0; i < 8; ++i) {
    const Vector3 corner{c.x + ((i & 1) ? e.x : -e.x), c.y + ((i & 2) ? e.y : -e.y), c.z + ((i & 4) ? e.z : -e.z)};
    out.Encapsulate(m.MultiplyPoint3x4(corner));
  }
  return out;
}

std::vector<std::shared_ptr<Material>> Renderer::sharedMaterials() const {
  std::vector<std::shared_ptr<Material>> out;
  out.reserve(materials_.size());
  for (auto& m : materials_) out.push_back(m.ptr);
  return out;
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> list) {
  materials_.clear();
  for (auto& m : list) materials_.emplace_back(std::move(m));
  own_.assign(materials_.size(), false);
}

std::shared_ptr<Material> Renderer::sharedMaterial() const {
  return materials_.empty() ? nullptr : materials_.front().ptr;
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
  if (materials_.empty()) materials_.emplace_back();
  own_.resize(materials_.size(), false);
  materials_.front() = Asset<Material>(std::move(m));
  own_.front() = false;
}

std::vector<std::shared_ptr<Material>> Renderer::materials() {
  // Flags added here are false, so slots filled by Visit count as shared and get copied.
  own_.resize(materials_.size(), false);
  for (size_t i = 0; i < materials_.size(); ++i) {
    // Skipping owned slots makes repeated calls return the same copies, so earlier edits to them
    // are kept.
    if (own_[i] || !materials_[i].ptr) continue;
    auto copy = std::make_shared<Material>(*materials_[i].ptr);
    copy->name = materials_[i].ptr->name + " (Instance)";
    materials_[i] = Asset<Material>(std::move(copy));
    own_[i] = true;
  }
  return sharedMaterials();
}

std::shared_ptr<Material> Renderer::material() {
  auto list = materials();
  return list.empty() ? nullptr : list.front();
}

void Renderer::SetMaterials(std::vector<std::shared_ptr<Material>> list) {
  SetSharedMaterials(std::move(list));
  // Must follow the shared setter, which resets each flag to false.
  own_.assign(materials_.size(), true);
}

void Renderer::SetMaterial(std::shared_ptr<Material> m) {
  SetSharedMaterial(std::move(m));
  own_.front() = true;
}

bool Renderer::hasInstanceMaterials() const {
  for (size_t i = 0; i < materials_.size() && i < own_.size(); ++i)
    if (own_[i] && materials_[i].ptr) return true;
  return false;
}

void Renderer::Visit(FieldVisitor& v) {
  v("materials", materials_);
  v("shadowCastingMode", shadowCastingMode);
  v("receiveShadows", receiveShadows);
}

void Renderer::OnEnable() {
  if (auto* m = engine().GetModule<RenderModule>())
    m->Add(*this);
  else
    Debug::LogWarningOnce(&engine(), "render:no-module", "Renderers need the render module; call RegisterRender");
}

void Renderer::OnDisable() {
  if (auto* m = engine().GetModule<RenderModule>()) m->Remove(*this);
  isVisible_ = false;
  seen_ = false;
}

}  // namespace vel
