/*
 * Switches a filter between its assigned mesh and a private copy, and derives world bounds from
 * whichever is in use.
 */
#include "platform/render/mesh_renderer.h"

#include "platform/core/game_object.h"

namespace vel {

void MeshFilter::SetSharedMesh(std::shared_ptr<const Mesh> m, std::string path) {
  shared_ = Asset<Mesh>(std::move(m), std::move(path));
  // Without this, sharedMesh() would go on returning the old private copy.
  instance_.reset();
}

Mesh& MeshFilter::mesh() {
  if (!instance_) instance_ = shared_ ? std::make_shared<Mesh>(*shared_.get()) : std::make_shared<Mesh>();
  return *instance_;
}

std::optional<Bounds> MeshRenderer::worldBounds() const {
  const MeshFilter* filter = gameObject().GetComponent<MeshFilter>();
  const Mesh* mesh = filter ? filter->sharedMesh() : nullptr;
  if (!mesh) return std::nullopt;
  return TransformBounds(transform().localToWorldMatrix(), mesh->bounds);
}

}  // namespace vel
