/*
 * Dents meshes where collisions strike and can ease them back to their first shape. A hit moves
 * vertices in a stored target copy, damagedMeshData; Update then brings the displayed mesh towards
 * that copy over the following frames. Repair reverses this, using originalMeshData as the goal.
 * Both copies share their index with meshFilters and must be taken before any dent. Hits on child
 * objects arrive through an invoker component that OnEnable adds to them.
 */
#include "kit/deformation/nask_deformation.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/physics/collision.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"

namespace vel {

namespace {

constexpr float kImpulseScale = 10000;
constexpr float kMaximumImpulse = 10;
// A displayed vertex this close to its target, in the mesh's local units, counts as arrived and is
// left there.
constexpr float kDentReached = 0.05f;

}  // namespace

// The stored vertex copies and the marker are not passed, so they are no part of the visited
// settings.
void Nask_Deformation::Visit(FieldVisitor& v) {
  v("meshFilters", meshFilters);
  v("deformationMode", deformationMode);
  v("deformResolution", deformResolution);
  v("deformFilter", deformFilter);
  v("randomizeVertices", randomizeVertices);
  v("deformRadius", deformRadius);
  v("deformMultiplier", deformMultiplier);
  v("maximumDeformation", maximumDeformation);
  v("minimumDeformationImpulse", minimumDeformationImpulse);
  v("recalculateNormals", recalculateNormals);
  v("recalculateBounds", recalculateBounds);
  v("repairState", repairState);
  v("deformState", deformState);
  v("overallDeform", overallDeform);
  v("latestProcessedVertexCount", latestProcessedVertexCount);
}

void Nask_Deformation::Awake() {
  // A scratch transform: DamageMesh places and turns it to work out where each vertex is pushed.
  GameObject& marker = engine().CreateGameObject("CollisionDirection", &transform());
  collisionDirection = &marker.transform();
}

void Nask_Deformation::OnEnable() {
  if (meshFilters.empty()) AddAllMeshes();
  for (const Ref<MeshFilter>& f : meshFilters)
    if (f && &f->gameObject() != &gameObject() && !f->GetComponent<Nask_CollisionInvoker>())
      f->gameObject().AddComponent<Nask_CollisionInvoker>();
}

void Nask_Deformation::AddAllMeshes() {
  meshFilters.clear();
  for (MeshFilter* f : gameObject().GetComponentsInChildren<MeshFilter>(true))
    if (f->sharedMesh()) meshFilters.emplace_back(f);
}

// Takes the snapshot once; later calls return while it holds entries. A missing mesh still gets an
// empty entry, otherwise index i would no longer match meshFilters[i].
void Nask_Deformation::CheckMeshData() {
  if (!originalMeshData.empty()) return;
  for (const Ref<MeshFilter>& f : meshFilters) {
    const Mesh* mesh = f ? f->sharedMesh() : nullptr;
    std::vector<Vector3> verts = mesh ? mesh->vertices : std::vector<Vector3>{};
    // The copy has to come before the move on the next line, which empties verts.
    originalMeshData.push_back({verts});
    damagedMeshData.push_back({std::move(verts)});
  }
}

// Turns a collision into a strength from 0 to 10 and starts the dent. An impulse of 25000 gives
// 2.5, and 200000 gives 20, cut to 10. Anything below minimumDeformationImpulse is ignored.
void Nask_Deformation::HandleHit(const Collision& col) {
  if (!col.gameObject || !LayerMask::Contains(deformFilter, col.gameObject->layer())) return;
  float impulse = col.impulse.magnitude() / kImpulseScale;
  if (impulse < minimumDeformationImpulse) impulse = 0;
  impulse = std::min(impulse, kMaximumImpulse);
  if (impulse <= 0) return;
  // A new hit cancels a running repair; otherwise Update would pull the vertices both ways.
  repairState = RepairState::Repaired;
  deformState = DeformState::Deforming;
  if (!col.contacts.empty()) {
    contactPoint = col.contacts.front().point;
    contactNormal = col.contacts.front().normal;
  }
  if (!meshFilters.empty()) DamageMesh(impulse);
  // Restarts the count that UpdateDeformation builds up over the next frames.
  latestProcessedVertexCount = 0;
}

// Searches every vertex in local space, comparing squared lengths to avoid square roots, and
// returns a world position. Without vertices it falls back to the object's own position.
Vector3 Nask_Deformation::NearestVertex(const Transform& t, const MeshFilter& filter, Vector3 point) const {
  const Mesh* mesh = filter.sharedMesh();
  if (!mesh || mesh->vertices.empty()) return t.position();
  const Vector3 local = t.InverseTransformPoint(point);
  const Vector3* best = &mesh->vertices.front();
  for (const Vector3& v : mesh->vertices)
    if ((v - local).sqrMagnitude() < (*best - local).sqrMagnitude()) best = &v;
  return t.TransformPoint(*best);
}

void Nask_Deformation::DamageMesh(float impulse) {
  CheckMeshData();
  // A higher resolution means smaller steps: 0 visits every 11th vertex, 55 every 6th, 110 or more
  // each one. The clamp keeps the stride at 1 or above, so the loop below advances.
  const int stride = static_cast<int>(11 - 10 * Mathf::Clamp(deformResolution / 110.0f, 0.0f, 1.0f));
  Random& random = engine().random();
  Transform* marker = collisionDirection.get();
  if (!marker) return;
  for (size_t i = 0; i < meshFilters.size() && i < damagedMeshData.size(); ++i) {
    MeshFilter* f = meshFilters[i].get();
    if (!f || !f->sharedMesh() || !f->gameObject().activeInHierarchy()) continue;
    const Transform& ft = f->transform();
    // A cheap way out for a mesh whose nearest vertex is already beyond the radius.
    if (Vector3::Distance(NearestVertex(ft, *f, contactPoint), contactPoint) > deformRadius) continue;
    // Forward now points along the contact normal, the direction of the push. It is set again for
    // each mesh because the random turns below add up from vertex to vertex.
    marker->SetRotation(Quaternion::FromToRotation(Vector3::forward, contactNormal));
    const Vector3 localContact = ft.InverseTransformPoint(contactPoint);
    // The targets are changed here, not the displayed mesh, so repeated hits deepen earlier dents.
    std::vector<Vector3>& verts = damagedMeshData[i].meshVerts;
    const std::vector<Vector3>& rest = originalMeshData[i].meshVerts;
    const float n = static_cast<float>(std::max<size_t>(verts.size(), 1));
    for (size_t j = 0; j < verts.size(); j += static_cast<size_t>(stride)) {
      const float d = Vector3::Distance(localContact, verts[j]);
      if (d > deformRadius) continue;
      const float t = Mathf::Clamp(d / deformRadius, 0.0f, 1.0f);
      const float rx = random.Range(-randomizeVertices, randomizeVertices);
      const float ry = random.Range(-randomizeVertices, randomizeVertices);
      const float rz = random.Range(-randomizeVertices, randomizeVertices);
      marker->SetPosition(ft.TransformPoint(verts[j]));
      if (randomizeVertices > 0) marker->SetLocalRotation(marker->localRotation() * Quaternion::Euler(rx, ry, rz));
      // Full strength at the contact, fading to zero at the radius. An impulse of 2 halfway out
      // gives 1, which moves the vertex 0.1 world units at a multiplier of 1.
      const float push = impulse * (1 - t);
      marker->SetPosition(marker->position() + marker->forward() * (push * deformMultiplier / 10));
      verts[j] = ft.InverseTransformPoint(marker->position());
      if (maximumDeformation > 0 && j < rest.size()) {
        const Vector3 offset = verts[j] - rest[j];
        // Limits the total distance from the rest shape over all hits: with a maximum of 0.5, an
        // offset of 0.8 is shortened to 0.5 in the same direction. A maximum of 0 turns the limit
        // off.
        if (offset.magnitude() > maximumDeformation) {
          const Vector3 dir = offset.magnitude() < 1e-5f ? Vector3::zero : offset.normalized();
          verts[j] = rest[j] + dir * maximumDeformation;
        }
      }
      // Adds the push as averaged over the mesh's vertices, before the limit above is applied.
      overallDeform += push * deformMultiplier / n;
    }
  }
}

// At 1/60 s a rate of 20 closes a third of the gap; a frame of 0.1 s would give 2 and is cut to 1.
float Nask_Deformation::SmoothFraction(float rate, float dt) { return Mathf::Clamp(dt * rate, 0.0f, 1.0f); }

// The new vertices go in first, because normals and bounds are computed from them.
void Nask_Deformation::WriteBack(MeshFilter& filter, std::vector<Vector3> vertices) {
  Mesh& mesh = filter.mesh();
  mesh.vertices = std::move(vertices);
  if (recalculateNormals) mesh.RecalculateNormals();
  if (recalculateBounds) mesh.RecalculateBounds();
}

// HandleHit and Repair each end the other's state, so one of the two normally runs.
void Nask_Deformation::Update() {
  if (deformState == DeformState::Deforming) UpdateDeformation();
  if (repairState == RepairState::Repairing) UpdateRepair();
}

void Nask_Deformation::UpdateDeformation() {
  CheckMeshData();
  // Eased by the frame's share of the gap, never past the target (a long frame would overshoot).
  const float k = SmoothFraction(20, engine().time().deltaTime);
  // Stays true in a frame that finds every vertex within reach. Even Fast mode therefore needs a
  // further frame after its jump to finish.
  bool done = true;
  for (size_t i = 0; i < meshFilters.size() && i < damagedMeshData.size(); ++i) {
    MeshFilter* f = meshFilters[i].get();
    if (!f || !f->sharedMesh()) continue;
    std::vector<Vector3> verts = f->sharedMesh()->vertices;
    const std::vector<Vector3>& target = damagedMeshData[i].meshVerts;
    for (size_t j = 0; j < verts.size() && j < target.size(); ++j) {
      if (Vector3::Distance(verts[j], target[j]) <= kDentReached) continue;
      verts[j] = deformationMode == DeformationMode::Fast ? target[j] : verts[j] + (target[j] - verts[j]) * k;
      done = false;
      ++latestProcessedVertexCount;
    }
    WriteBack(*f, std::move(verts));
  }
  if (done) deformState = DeformState::Deformed;
}

void Nask_Deformation::UpdateRepair() {
  CheckMeshData();
  const float k = SmoothFraction(5, engine().time().deltaTime);
  bool repaired = true;
  for (size_t i = 0; i < meshFilters.size() && i < originalMeshData.size(); ++i) {
    MeshFilter* f = meshFilters[i].get();
    if (!f || !f->sharedMesh()) continue;
    std::vector<Vector3> verts = f->sharedMesh()->vertices;
    const std::vector<Vector3>& rest = originalMeshData[i].meshVerts;
    for (size_t j = 0; j < verts.size() && j < rest.size(); ++j) {
      verts[j] = deformationMode == DeformationMode::Fast ? rest[j] : verts[j] + (rest[j] - verts[j]) * k;
      // Measured after the step, so a repair can finish in the same frame as its last move.
      if (Vector3::Distance(verts[j], rest[j]) >= minimumVertDistanceForDamagedMesh) repaired = false;
    }
    // The target follows the repair, so a hit halfway through dents the current shape and does not
    // bring old dents back.
    damagedMeshData[i].meshVerts = verts;
    WriteBack(*f, std::move(verts));
  }
  if (repaired) repairState = RepairState::Repaired;
}

// Just switches the states; Update does the work. Ending the deformation keeps it from pulling
// towards the dents.
void Nask_Deformation::Repair() {
  repairState = RepairState::Repairing;
  deformState = DeformState::Deformed;
}

void Nask_CollisionInvoker::Awake() {
  deformationParent = gameObject().GetComponentInParent<Nask_Deformation>();
  // Without a deformation component above it there is no one to report to, so the invoker removes
  // itself.
  if (!deformationParent) engine().Destroy(this);
}

void Nask_CollisionInvoker::OnCollisionEnter(const Collision& col) {
  // Hits on the object that carries the deformation component itself are not forwarded from here.
  if (deformationParent && deformationParent.get() != GetComponent<Nask_Deformation>())
    deformationParent->HandleHit(col);
}

}  // namespace vel
