/*
 * Holds a polyline's points and works out its width and world bounds. The indexed accessors check
 * their range and report a bad index once per renderer, a record that OnDestroy() clears.
 */
#include "platform/render/line_renderer.h"

#include "platform/core/game_object.h"
#include "platform/log/log.h"

namespace vel {

void LineRenderer::SetPositionCount(int count) { positions_.resize(count < 0 ? 0 : static_cast<size_t>(count)); }

void LineRenderer::SetPosition(int index, const Vector3& p) {
  if (index < 0 || index >= positionCount()) {
    Debug::LogErrorOnce(this, "position-index",
                        Format("LineRenderer on '{0}': position index {1} is outside 0..{2}", gameObject().name(),
                               index, positionCount() - 1));
    return;
  }
  positions_[index] = p;
}

Vector3 LineRenderer::GetPosition(int index) const {
  if (index < 0 || index >= positionCount()) {
    // Uses the same key as SetPosition(), so the two share one report.
    Debug::LogErrorOnce(this, "position-index",
                        Format("LineRenderer on '{0}': position index {1} is outside 0..{2}", gameObject().name(),
                               index, positionCount() - 1));
    return Vector3::zero;
  }
  return positions_[index];
}

float LineRenderer::WidthAt(float t) const {
  // Only t is clamped, and the multiplier applies last: widths 1 and 3 with multiplier 2 give 4 at
  // t 0.5.
  return Mathf::Lerp(startWidth, endWidth, Mathf::Clamp01(t)) * widthMultiplier;
}

std::optional<Bounds> LineRenderer::worldBounds() const {
  if (positions_.empty()) return std::nullopt;
  const Matrix4x4 m = transform().localToWorldMatrix();
  auto world = [&](const Vector3& p) { return useWorldSpace ? p : m.MultiplyPoint3x4(p); };
  // Seeded with the first point; starting from an empty box at the origin would stretch the bounds
  // to include it.
  Bounds b(world(positions_.front()), Vector3::zero);
  for (const Vector3& p : positions_) b.Encapsulate(world(p));
  // Pads for the widest end. The absolute values stop negative widths from shrinking the box: 1
  // and -3 with multiplier -2 give 6.
  b.Expand(Mathf::Max(Mathf::Abs(startWidth), Mathf::Abs(endWidth)) * Mathf::Abs(widthMultiplier));
  return b;
}

void LineRenderer::Visit(FieldVisitor& v) {
  Renderer::Visit(v);
  v("positions", positions_);
  v("startWidth", startWidth);
  v("endWidth", endWidth);
  v("widthMultiplier", widthMultiplier);
  v("startColor", startColor);
  v("endColor", endColor);
  v("useWorldSpace", useWorldSpace);
  v("loop", loop);
}

// The records are kept under this pointer, which a later object could reuse.
void LineRenderer::OnDestroy() { Debug::ForgetOnce(this); }

}  // namespace vel
