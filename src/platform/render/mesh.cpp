/*
 * Builds triangle meshes, either by generating simple shapes or by reading JSON, and derives
 * bounds and normals from the vertices. LoadMesh is the entry for both: a path under Primitives/
 * goes through PrimitiveTypeFromName to CreatePrimitiveMesh, and other paths are parsed, checked
 * with Validate and then completed. The shape helpers append to a mesh that may already hold
 * vertices, so their indices start from the current count. AddTriangle reads the normals to choose
 * the winding, so vertices go in before the triangles that use them.
 */
#include "platform/render/mesh.h"

#include <filesystem>

#include "platform/core/resources.h"
#include "platform/json/json_value.h"
#include "platform/log/log.h"
#include "platform/math/mathf.h"

namespace vel {

void Mesh::RecalculateBounds() {
  if (vertices.empty()) {
    bounds = Bounds();
    return;
  }
  // Starting from a real vertex keeps the origin out of the box: vertices at x = 2 and x = 5 give
  // 2..5, not 0..5.
  Vector3 lo = vertices.front(), hi = vertices.front();
  for (const Vector3& v : vertices) {
    lo = Vector3::Min(lo, v);
    hi = Vector3::Max(hi, v);
  }
  bounds.SetMinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
  normals.assign(vertices.size(), Vector3::zero);
  const size_t n = vertices.size();
  // Testing t + 2 leaves out one or two leftover indices, and avoids the unsigned wrap that size()
  // - 2 would give on an empty list.
  for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
    const int a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
    if (a < 0 || b < 0 || c < 0 || static_cast<size_t>(a) >= n || static_cast<size_t>(b) >= n ||
        static_cast<size_t>(c) >= n)
      continue;
    // Unnormalised cross product: its length is twice the area, which weights the sum.
    const Vector3 face = Vector3::Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
    normals[a] += face;
    normals[b] += face;
    normals[c] += face;
  }
  for (Vector3& v : normals) v = v.normalized();
}

void Mesh::Clear() {
  vertices.clear();
  normals.clear();
  uv.clear();
  triangles.clear();
  bounds = Bounds();
}

bool Mesh::Validate(std::string* error) const {
  if (triangles.size() % 3 != 0) {
    if (error) *error = "triangle index count " + std::to_string(triangles.size()) + " is not a multiple of 3";
    return false;
  }
  // The message gives the position in the index list, not the vertex number found there: {0, 1, 7}
  // with three vertices reports index 2.
  for (size_t i = 0; i < triangles.size(); ++i)
    if (triangles[i] < 0 || static_cast<size_t>(triangles[i]) >= vertices.size()) {
      if (error) *error = "triangle index " + std::to_string(i) + " is out of range";
      return false;
    }
  if (!normals.empty() && normals.size() != vertices.size()) {
    if (error) *error = "normals and vertices differ in count";
    return false;
  }
  if (!uv.empty() && uv.size() != vertices.size()) {
    if (error) *error = "uv and vertices differ in count";
    return false;
  }
  return true;
}

namespace {

// Appends a triangle wound so that its face normal agrees with the vertex normals.
void AddTriangle(Mesh& m, int a, int b, int c) {
  // Callers may pass the corners in either order. For the quad facing -z, edges (0,1,0) and
  // (1,1,0) give a face of (0,0,-1), which agrees with the normals, so b and c stay; a negative
  // dot product swaps them.
  const Vector3 face = Vector3::Cross(m.vertices[b] - m.vertices[a], m.vertices[c] - m.vertices[a]);
  const Vector3 wanted = m.normals[a] + m.normals[b] + m.normals[c];
  if (Vector3::Dot(face, wanted) < 0) std::swap(b, c);
  m.triangles.insert(m.triangles.end(), {a, b, c});
}

int AddVertex(Mesh& m, Vector3 p, Vector3 n, Vector2 uv) {
  m.vertices.push_back(p);
  m.normals.push_back(n);
  m.uv.push_back(uv);
  return static_cast<int>(m.vertices.size()) - 1;
}

// A grid of quads spanning corner + s*a + t*b for s, t in 0..1, all with normal n.
void AddPatch(Mesh& m, Vector3 corner, Vector3 a, Vector3 b, Vector3 n, int cells) {
  const int first = m.vertexCount();
  for (int j = 0; j <= cells; ++j)
    for (int i = 0; i <= cells; ++i) {
      const float s = static_cast<float>(i) / cells, t = static_cast<float>(j) / cells;
      AddVertex(m, corner + a * s + b * t, n, {s, t});
    }
  const int row = cells + 1;
  for (int j = 0; j < cells; ++j)
    for (int i = 0; i < cells; ++i) {
      // Neighbouring cells share vertices. With cells = 10 and first = 0 a row has 11 of them, so
      // the cell i = 2, j = 1 has v00 = 13, v10 = 14, v01 = 24 and v11 = 25.
      const int v00 = first + j * row + i, v10 = v00 + 1, v01 = v00 + row, v11 = v01 + 1;
      AddTriangle(m, v00, v01, v11);
      AddTriangle(m, v00, v11, v10);
    }
}

// Rings of a surface of revolution about y: each ring is (y, radius, normal y, normal radial).
struct Ring {
  float y, radius, ny, nr;
};
void AddRevolution(Mesh& m, const std::vector<Ring>& rings, int segments) {
  // Each ring has segments + 1 vertices: the last lies on the first but carries u = 1 instead of
  // 0, so the texture does not run backwards across the seam. At least two rings are needed, since
  // v divides by rings.size() - 1.
  const int first = m.vertexCount();
  for (size_t r = 0; r < rings.size(); ++r)
    for (int s = 0; s <= segments; ++s) {
      const float angle = 2.0f * Mathf::PI * s / segments;
      const float cx = std::sin(angle), cz = std::cos(angle);
      const Ring& g = rings[r];
      AddVertex(m, {cx * g.radius, g.y, cz * g.radius}, Vector3(cx * g.nr, g.ny, cz * g.nr).normalized(),
                {static_cast<float>(s) / segments, 1.0f - static_cast<float>(r) / (rings.size() - 1)});
    }
  const int row = segments + 1;
  for (size_t r = 0; r + 1 < rings.size(); ++r)
    for (int s = 0; s < segments; ++s) {
      const int a = first + static_cast<int>(r) * row + s, b = a + 1, c = a + row, d = c + 1;
      // Skip the degenerate halves at the poles.
      if (rings[r].radius > 1e-6f) AddTriangle(m, a, b, d);
      // The vertices of a zero-radius ring coincide, so a-b at the top or c-d at the bottom has no
      // length and only the other triangle has area. A sphere of 17 rings and 24 segments thus has
      // 768 - 48 = 720 triangles.
      if (rings[r + 1].radius > 1e-6f) AddTriangle(m, a, d, c);
    }
}

void AddDisc(Mesh& m, float y, float radius, float ny, int segments) {
  // The rim gets vertices of its own even where a side wall ends there, because the cap needs a
  // normal along y and the wall a radial one.
  const int centre = AddVertex(m, {0, y, 0}, {0, ny, 0}, {0.5f, 0.5f});
  const int first = m.vertexCount();
  for (int s = 0; s <= segments; ++s) {
    const float angle = 2.0f * Mathf::PI * s / segments;
    AddVertex(m, {std::sin(angle) * radius, y, std::cos(angle) * radius}, {0, ny, 0},
              {0.5f + 0.5f * std::sin(angle), 0.5f + 0.5f * std::cos(angle)});
  }
  for (int s = 0; s < segments; ++s) AddTriangle(m, centre, first + s, first + s + 1);
}

}  // namespace

// Each case sets the name that PrimitiveTypeFromName accepts, which lets CreatePrimitive turn it
// back into a path.
Mesh CreatePrimitiveMesh(PrimitiveType type) {
  Mesh m;
  constexpr int kSegments = 24;
  switch (type) {
    case PrimitiveType::Cube: {
      m.name = "Cube";
      const Vector3 axes[3] = {Vector3::right, Vector3::up, Vector3::forward};
      for (int k = 0; k < 3; ++k)
        for (float side : {1.0f, -1.0f}) {
          const Vector3 n = axes[k] * side;
          // The next two axes in cyclic order span the plane of the face. For side = 1 the patch
          // winding opposes n and AddTriangle flips it; for side = -1 it already agrees.
          const Vector3 a = axes[(k + 1) % 3], b = axes[(k + 2) % 3];
          AddPatch(m, n * 0.5f - a * 0.5f - b * 0.5f, a, b, n, 1);
        }
      break;
    }
    case PrimitiveType::Sphere: {
      m.name = "Sphere";
      std::vector<Ring> rings;
      constexpr int kRings = 16;
      for (int r = 0; r <= kRings; ++r) {
        const float phi = Mathf::PI * r / kRings;
        rings.push_back({0.5f * std::cos(phi), 0.5f * std::sin(phi), std::cos(phi), std::sin(phi)});
      }
      AddRevolution(m, rings, kSegments);
      break;
    }
    case PrimitiveType::Capsule: {
      m.name = "Capsule";
      std::vector<Ring> rings;
      constexpr int kHalf = 8;
      for (int r = 0; r <= kHalf; ++r) {
        const float phi = 0.5f * Mathf::PI * r / kHalf;
        rings.push_back({0.5f + 0.5f * std::cos(phi), 0.5f * std::sin(phi), std::cos(phi), std::sin(phi)});
      }
      // The widest ring is entered twice, at y = 0.5 and y = -0.5, and the band between the two is
      // the straight wall.
      for (int r = 0; r <= kHalf; ++r) {
        const float phi = 0.5f * Mathf::PI + 0.5f * Mathf::PI * r / kHalf;
        rings.push_back({-0.5f + 0.5f * std::cos(phi), 0.5f * std::sin(phi), std::cos(phi), std::sin(phi)});
      }
      AddRevolution(m, rings, kSegments);
      break;
    }
    case PrimitiveType::Cylinder: {
      m.name = "Cylinder";
      AddRevolution(m, {{1, 0.5f, 0, 1}, {-1, 0.5f, 0, 1}}, kSegments);
      AddDisc(m, 1, 0.5f, 1, kSegments);
      AddDisc(m, -1, 0.5f, -1, kSegments);
      break;
    }
    case PrimitiveType::Plane:
      m.name = "Plane";
      AddPatch(m, {-5, 0, -5}, {10, 0, 0}, {0, 0, 10}, Vector3::up, 10);
      break;
    case PrimitiveType::Quad:
      m.name = "Quad";
      AddPatch(m, {-0.5f, -0.5f, 0}, {1, 0, 0}, {0, 1, 0}, Vector3::back, 1);
      break;
  }
  m.RecalculateBounds();
  return m;
}

std::optional<PrimitiveType> PrimitiveTypeFromName(std::string_view name) {
  if (name == "Sphere") return PrimitiveType::Sphere;
  if (name == "Capsule") return PrimitiveType::Capsule;
  if (name == "Cylinder") return PrimitiveType::Cylinder;
  if (name == "Cube") return PrimitiveType::Cube;
  if (name == "Plane") return PrimitiveType::Plane;
  if (name == "Quad") return PrimitiveType::Quad;
  return std::nullopt;
}

std::shared_ptr<const Mesh> LoadMesh(Resources& resources, std::string_view path) {
  const std::string p(path);
  std::string file;  // once known: every error names the file itself
  auto fail = [&](const std::string& why) -> std::shared_ptr<const Mesh> {
    const std::string where = file.empty() || why.starts_with(file) ? why : file + ": " + why;
    Debug::LogErrorOnce(&resources, "mesh:" + p, "Mesh '" + p + "' could not be loaded: " + where);
    return nullptr;
  };
  constexpr std::string_view kPrimitives = "Primitives/";
  if (path.substr(0, kPrimitives.size()) == kPrimitives) {
    auto type = PrimitiveTypeFromName(path.substr(kPrimitives.size()));
    if (!type) return fail("no such primitive");
    return std::make_shared<Mesh>(CreatePrimitiveMesh(*type));
  }
  if (p.empty() || p.find("..") != std::string::npos || p.front() == '/') return fail("not a store path");
  std::string error;
  file = (resources.root() / "Meshes" / (p + ".json")).string();
  auto j = resources.ReadJson(std::filesystem::path("Meshes") / (p + ".json"), &error);
  if (!j) return fail(error);
  auto mesh = std::make_shared<Mesh>();
  mesh->name = std::filesystem::path(p).filename().string();
  // at() throws on a missing key or a vector that is too short, and get() on a wrong type; both
  // end in the catch below, and the half-filled mesh is dropped.
  try {
    for (auto& v : j->at("vertices"))
      mesh->vertices.push_back({v.at(0).get<float>(), v.at(1).get<float>(), v.at(2).get<float>()});
    for (auto& t : j->at("triangles")) mesh->triangles.push_back(t.get<int>());
    if (j->contains("normals"))
      for (auto& v : j->at("normals"))
        mesh->normals.push_back({v.at(0).get<float>(), v.at(1).get<float>(), v.at(2).get<float>()});
    if (j->contains("uv"))
      for (auto& v : j->at("uv")) mesh->uv.push_back({v.at(0).get<float>(), v.at(1).get<float>()});
  } catch (const nlohmann::json::exception& e) {
    return fail(std::string("bad data: ") + e.what());
  }
  // Validate has to come first: it rejects a normals list of the wrong length, while an empty or
  // absent one is then filled in from the triangles.
  if (!mesh->Validate(&error)) return fail(error);
  if (mesh->normals.empty()) mesh->RecalculateNormals();
  mesh->RecalculateBounds();
  return mesh;
}

}  // namespace vel
