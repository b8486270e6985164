#pragma once

#include <memory>

#include "platform/core/asset.h"
#include "platform/core/component.h"
#include "platform/render/mesh.h"
#include "platform/render/renderer.h"

namespace vel {

// Holds the mesh that a MeshRenderer on the same object draws. `mesh()` gives the filter its
// own editable copy on first use (and uses it from then on); `sharedMesh` is the assigned one.
class MeshFilter : public Component {
public:
  const Mesh* sharedMesh() const { return instance_ ? instance_.get() : shared_.get(); }
  void SetSharedMesh(std::shared_ptr<const Mesh> m, std::string path = {});
  // Own copy; an empty mesh when none is assigned.
  Mesh& mesh();
  void SetMesh(Mesh m) { instance_ = std::make_shared<Mesh>(std::move(m)); }

  void Visit(FieldVisitor& v) override { v("mesh", shared_); }

private:
  Asset<Mesh> shared_;
  std::shared_ptr<Mesh> instance_;
};

// Draws the mesh of the MeshFilter on its object.
class MeshRenderer : public Renderer {
public:
  std::optional<Bounds> worldBounds() const override;
};

}  // namespace vel
