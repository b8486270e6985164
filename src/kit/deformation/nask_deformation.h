#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/vector3.h"
#include "platform/physics/layer_mask.h"

namespace vel {

class MeshFilter;
class Transform;

enum class DeformationMode { Smooth = 0, Fast = 1 };
enum class RepairState { Repairing = 0, Repaired = 1 };
enum class DeformState { Deforming = 0, Deformed = 1 };

// One vertex list per mesh: the rest shape, or the dent target.
struct MeshVertexStructure {
  std::vector<Vector3> meshVerts;
};

// Dents the meshes of its object where something hits it hard enough, and repairs them back
// to their rest shape on request. The visible meshes move toward the dent target (or the rest
// shape) at once (Fast) or eased (Smooth).
class Nask_Deformation : public Component {
public:
  std::vector<Ref<MeshFilter>> meshFilters;
  DeformationMode deformationMode = DeformationMode::Fast;
  int deformResolution = 100;
  int deformFilter = LayerMask::AllLayers;
  float randomizeVertices = 0;
  float deformRadius = 1;
  float deformMultiplier = 1;
  float maximumDeformation = 1;
  float minimumDeformationImpulse = 0.1f;
  bool recalculateNormals = true, recalculateBounds = true;

  static constexpr float minimumVertDistanceForDamagedMesh = 0.002f;
  std::vector<MeshVertexStructure> originalMeshData, damagedMeshData;
  RepairState repairState = RepairState::Repaired;
  DeformState deformState = DeformState::Deformed;
  Ref<Transform> collisionDirection;
  Vector3 contactPoint;
  Vector3 contactNormal;
  float overallDeform = 0;
  int latestProcessedVertexCount = 0;

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnCollisionEnter(const Collision& col) override { HandleHit(col); }

  // The hit handling of a collision on this object or a child mesh.
  void HandleHit(const Collision& col);
  void Repair();
  void DamageMesh(float impulse);
  // The mesh vertex nearest to `point` (compared in the filter's space), in world space.
  Vector3 NearestVertex(const Transform& t, const MeshFilter& filter, Vector3 point) const;
  void AddAllMeshes();
  void CheckMeshData();
  void UpdateDeformation();
  void UpdateRepair();
  // The share of a frame's gap a Smooth pass closes: `rate` x the frame time, at most all of it.
  static float SmoothFraction(float rate, float dt);

  void Visit(FieldVisitor& v) override;

private:
  void WriteBack(MeshFilter& filter, std::vector<Vector3> vertices);
};

// Added to the child meshes of a deformable object: hands their collisions to it.
class Nask_CollisionInvoker : public Component {
public:
  Ref<Nask_Deformation> deformationParent;
  void Awake() override;
  void OnCollisionEnter(const Collision& col) override;
  void Visit(FieldVisitor& v) override { v("deformationParent", deformationParent); }
};

}  // namespace vel
