/*
 * Gives a skinned mesh its world box by picking a local box and the transform that carries it, and
 * passes its fields to the visitor after the base renderer's.
 */
#include "platform/render/skinned_mesh_renderer.h"

namespace vel {

namespace {
// Bounds as a nested record { "center": [...], "extents": [...] } in scene data.
struct BoundsField {
  Bounds& b;
  template <class V>
  void Visit(V& v) {
    v("center", b.center);
    v("extents", b.extents);
  }
};
}  // namespace

std::optional<Bounds> SkinnedMeshRenderer::worldBounds() const {
  Bounds local = localBounds;
  if (local.extents == Vector3::zero) {
    if (!sharedMesh) return Bounds(rootBone ? rootBone->position() : transform().position(), Vector3::zero);
    local = sharedMesh->bounds;
  }
  const Transform& space = rootBone ? *rootBone : transform();
  return TransformBounds(space.localToWorldMatrix(), local);
}

void SkinnedMeshRenderer::Visit(FieldVisitor& v) {
  Renderer::Visit(v);
  v("bones", bones);
  v("rootBone", rootBone);
  // The wrapper refers to localBounds, so a value the visitor writes through it lands in the
  // member.
  BoundsField bounds{localBounds};
  v("localBounds", bounds);
  v("mesh", sharedMesh);
  v("updateWhenOffscreen", updateWhenOffscreen);
}

}  // namespace vel
