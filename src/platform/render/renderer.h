#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/core/component.h"
#include "platform/math/bounds.h"
#include "platform/math/matrix4x4.h"
#include "platform/render/material.h"

namespace vel {

class Camera;

enum class ShadowCastingMode { Off = 0, On = 1, TwoSided = 2, ShadowsOnly = 3 };

// Something a camera draws: it has world bounds, materials and a visibility flag. The render
// module culls every enabled renderer against every enabled camera each frame; `isVisible`
// tells whether some camera drew it in the last rendered frame.
//
// Materials: `sharedMaterials` are the materials as assigned (usually shared with other
// renderers). `materials()` or `material()` gives this renderer its own copy of every slot
// that still holds a shared material; it draws with the copies from then on (and
// `sharedMaterials` then returns them), so changes made through them never reach the shared
// ones. Assigning a shared material to a slot makes that slot shared again.
class Renderer : public Component {
public:
  bool isVisible() const { return isVisible_; }
  // The world-space box around what is drawn, from the current transforms (a box of zero size
  // at the object's position when there is nothing to draw).
  Bounds bounds() const;
  // The world-space box, or none when there is nothing to draw (never visible then).
  virtual std::optional<Bounds> worldBounds() const = 0;

  std::vector<std::shared_ptr<Material>> sharedMaterials() const;
  void SetSharedMaterials(std::vector<std::shared_ptr<Material>> list);
  std::shared_ptr<Material> sharedMaterial() const;  // the first, or null
  void SetSharedMaterial(std::shared_ptr<Material> m);
  // This renderer's own copies (made on first use). Empty slots stay null.
  std::vector<std::shared_ptr<Material>> materials();
  std::shared_ptr<Material> material();  // the own copy of the first, or null
  // Assigns materials this renderer owns from now on (no further copy is made).
  void SetMaterials(std::vector<std::shared_ptr<Material>> list);
  void SetMaterial(std::shared_ptr<Material> m);
  int materialCount() const { return static_cast<int>(materials_.size()); }
  // Some slot holds a material this renderer owns.
  bool hasInstanceMaterials() const;

  ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;
  bool receiveShadows = true;

  void Visit(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

  // The world box around a local box carried through a matrix (its eight corners).
  static Bounds TransformBounds(const Matrix4x4& localToWorld, const Bounds& local);

private:
  friend class RenderModule;
  std::vector<Asset<Material>> materials_;
  std::vector<bool> own_;  // per slot: the material is this renderer's own copy
  bool isVisible_ = false;
  bool seen_ = false;  // drawn by some camera since the last frame's render pass ended
};

// A component that wants a call each time a camera is about to draw a renderer on its object
// (planar reflections and the like). Derive a Component from this as well.
class WillRenderObjectReceiver {
public:
  virtual ~WillRenderObjectReceiver() = default;
  virtual void OnWillRenderObject(Camera& camera) = 0;
};

}  // namespace vel
