#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/bounds.h"
#include "platform/math/vector2.h"
#include "platform/math/vector3.h"

namespace vel {

class Resources;

enum class PrimitiveType { Sphere = 0, Capsule = 1, Cylinder = 2, Cube = 3, Plane = 4, Quad = 5 };

// Triangle mesh in the owner's local space. Triangles index `vertices` three at a time,
// clockwise seen from the front (the left-handed convention).
struct Mesh {
  std::string name;
  std::vector<Vector3> vertices;
  std::vector<Vector3> normals;
  std::vector<Vector2> uv;
  std::vector<int> triangles;
  Bounds bounds;

  int vertexCount() const { return static_cast<int>(vertices.size()); }
  // Box around the vertices (empty at the origin when there are none).
  void RecalculateBounds();
  // Area-weighted vertex normals from the triangles; triangles with an index out of range
  // are skipped.
  void RecalculateNormals();
  void Clear();
  // Indices that point outside `vertices`, or a count that is not a multiple of three.
  bool Validate(std::string* error = nullptr) const;
};

// The built-in shapes, all centred on the origin: cube 1 m, sphere diameter 1 m, capsule and
// cylinder 2 m tall and 1 m wide, plane 10 x 10 m in x-z facing up, quad 1 x 1 m in x-y facing -z.
Mesh CreatePrimitiveMesh(PrimitiveType type);
std::optional<PrimitiveType> PrimitiveTypeFromName(std::string_view name);

// "Primitives/Cube" (Sphere, Capsule, Cylinder, Plane, Quad) gives a built-in shape; any other
// path loads "Meshes/<path>.json": { "vertices": [[x,y,z], ...], "triangles": [0,1,2, ...],
// "normals": [[x,y,z], ...] (optional), "uv": [[u,v], ...] (optional) }. Missing or broken
// data gives null and one error line per path.
std::shared_ptr<const Mesh> LoadMesh(Resources& resources, std::string_view path);

}  // namespace vel
