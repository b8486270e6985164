#pragma once

#include <vector>

#include "platform/core/asset.h"
#include "platform/core/transform.h"
#include "platform/render/mesh.h"
#include "platform/render/renderer.h"

namespace vel {

// A mesh deformed by a skeleton. Its bounds are `localBounds` in the space of `rootBone` (or of
// its own transform without one), so they follow the skeleton as it moves; with empty local
// bounds the mesh's own bounds are used.
class SkinnedMeshRenderer : public Renderer {
public:
  std::vector<Ref<Transform>> bones;
  Ref<Transform> rootBone;
  Bounds localBounds;
  Asset<Mesh> sharedMesh;
  bool updateWhenOffscreen = false;

  std::optional<Bounds> worldBounds() const override;
  void Visit(FieldVisitor& v) override;
};

}  // namespace vel
