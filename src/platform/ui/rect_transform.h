#pragma once

#include <array>

#include "platform/core/component.h"
#include "platform/math/rect.h"
#include "platform/math/vector2.h"
#include "platform/math/vector3.h"

namespace vel {

class GameObject;

enum class RectAxis { Horizontal, Vertical };
enum class RectEdge { Left, Right, Top, Bottom };

// The layout rectangle of a UI object, added beside its Transform. Anchors are fractions of the
// parent's rectangle; the pivot is a fraction of this one. `anchoredPosition` places the pivot
// relative to the anchor reference point (the point of the anchor rectangle at the pivot's
// fractions); `sizeDelta` is the size beyond what the anchors span.
//
// The Transform's local position follows: every setter writes it (and moves the children,
// whose reference points depend on this rectangle). Code that moves the Transform directly is
// read back: the next read of `anchoredPosition` follows the Transform's local x and y.
//
// On an overlay or camera canvas, world coordinates are screen pixels (the root canvas is
// placed and scaled so), so GetWorldCorners gives screen positions.
class RectTransform final : public Component {
public:
  Vector2 anchorMin() const { return anchorMin_; }
  Vector2 anchorMax() const { return anchorMax_; }
  Vector2 pivot() const { return pivot_; }
  Vector2 anchoredPosition() const;
  Vector3 anchoredPosition3D() const;
  Vector2 sizeDelta() const { return sizeDelta_; }
  // Corners relative to the anchors' corners.
  Vector2 offsetMin() const;
  Vector2 offsetMax() const;

  void SetAnchorMin(Vector2 v);
  void SetAnchorMax(Vector2 v);
  void SetAnchors(Vector2 min, Vector2 max);
  void SetPivot(Vector2 v);
  void SetAnchoredPosition(Vector2 v);
  void SetAnchoredPosition3D(Vector3 v);
  void SetSizeDelta(Vector2 v);
  void SetOffsetMin(Vector2 v);
  void SetOffsetMax(Vector2 v);
  void SetSizeWithCurrentAnchors(RectAxis axis, float size);
  // Anchors to one parent edge, `inset` from it, with the given size along that axis.
  void SetInsetAndSizeFromParentEdge(RectEdge edge, float inset, float size);

  // In local space: the pivot is the origin.
  Rect rect() const;
  // Bottom-left, top-left, top-right, bottom-right.
  std::array<Vector3, 4> GetLocalCorners() const;
  std::array<Vector3, 4> GetWorldCorners() const;
  void GetWorldCorners(Vector3 out[4]) const;
  // The parent's RectTransform, or null.
  RectTransform* parentRect() const;
  // Anchor reference point in the parent's local space.
  Vector2 anchorReferencePoint() const;

  // Writes the Transform's local position from the anchors, then does so for the children.
  void Apply();

  void Awake() override;
  void Visit(FieldVisitor& v) override;

private:
  void Sync() const;
  void ApplySelf();

  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  mutable Vector2 anchoredPosition_;
  Vector2 sizeDelta_{100, 100};
  mutable Vector3 written_;  // the local position last written
  mutable bool applied_ = false;
};

// The object's RectTransform, added when it has none (UI components call it when they wake).
RectTransform& EnsureRectTransform(GameObject& object);

}  // namespace vel
