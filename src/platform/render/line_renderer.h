#pragma once

#include <vector>

#include "platform/math/color.h"
#include "platform/math/vector3.h"
#include "platform/render/renderer.h"

namespace vel {

// A polyline drawn with a width that runs from startWidth to endWidth. Points are in world
// space, or in the object's space when `useWorldSpace` is off.
class LineRenderer : public Renderer {
public:
  float startWidth = 1;
  float endWidth = 1;
  float widthMultiplier = 1;
  Color startColor = Color::white;
  Color endColor = Color::white;
  bool useWorldSpace = true;
  bool loop = false;

  int positionCount() const { return static_cast<int>(positions_.size()); }
  // New points are at the origin; a negative count counts as zero.
  void SetPositionCount(int count);
  // An index outside 0..positionCount-1 is skipped with one error line per renderer.
  void SetPosition(int index, const Vector3& p);
  Vector3 GetPosition(int index) const;  // zero (and the error line) outside the range
  void SetPositions(const std::vector<Vector3>& points) { positions_ = points; }
  const std::vector<Vector3>& GetPositions() const { return positions_; }
  // Width at t in 0..1 along the line.
  float WidthAt(float t) const;

  std::optional<Bounds> worldBounds() const override;
  void Visit(FieldVisitor& v) override;
  void OnDestroy() override;

private:
  std::vector<Vector3> positions_;
};

}  // namespace vel
