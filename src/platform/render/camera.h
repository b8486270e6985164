#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/component.h"
#include "platform/math/color.h"
#include "platform/math/matrix4x4.h"
#include "platform/math/plane.h"
#include "platform/math/ray.h"
#include "platform/math/rect.h"
#include "platform/math/vector4.h"
#include "platform/render/texture.h"

namespace vel {

class RenderModule;

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

// A view into the world. Conventions (those of Matrix4x4): camera space is the camera's own
// frame, x right, y up, +z the viewing direction; projections give OpenGL clip space.
//   viewport points: x, y in 0..1 from the bottom-left of the camera's rect, z the camera-space
//                    depth in world units (positive in front);
//   screen points:   the same in pixels of the screen (or of the target texture).
// An enabled camera on an active object takes part in the render pass each frame; a disabled
// one draws only when `Render()` is called.
class Camera : public Component {
public:
  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  bool orthographic = false;
  float orthographicSize = 5;  // half the view height in world units
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor{0.192f, 0.302f, 0.475f, 0};
  int cullingMask = -1;   // layers drawn, one bit per layer
  float depth = 0;        // draw order: lower first
  Rect rect{0, 0, 1, 1};  // normalised viewport
  // Draws into this texture instead of the screen; its size sets the pixel size.
  std::shared_ptr<RenderTexture> targetTexture;
  // Scene data: draws into the render module's named texture of this name (square, this many
  // pixels a side) when no target is set.
  std::string targetTextureName;
  int targetTextureSize = 256;

  bool DrawsLayer(int layer) const { return (static_cast<unsigned>(cullingMask) >> (layer & 31)) & 1u; }

  int pixelWidth() const;
  int pixelHeight() const;
  Rect pixelRect() const;
  // pixelWidth / pixelHeight unless set; a zero height counts as one pixel.
  float aspect() const;
  void SetAspect(float a) { aspect_ = a; }
  void ResetAspect() { aspect_.reset(); }

  // From the transform unless set; a set matrix stays until reset.
  Matrix4x4 worldToCameraMatrix() const;
  void SetWorldToCameraMatrix(const Matrix4x4& m) { worldToCamera_ = m; }
  void ResetWorldToCameraMatrix() { worldToCamera_.reset(); }
  Matrix4x4 cameraToWorldMatrix() const { return worldToCameraMatrix().inverse(); }
  // From field of view (or orthographic size), aspect and clip planes unless set.
  Matrix4x4 projectionMatrix() const;
  void SetProjectionMatrix(const Matrix4x4& m) { projection_ = m; }
  void ResetProjectionMatrix() { projection_.reset(); }
  bool hasCustomProjection() const { return projection_.has_value(); }
  // The projection with its near plane moved onto `clipPlane`, given in camera space as
  // (normal, distance) with the visible side positive.
  Matrix4x4 CalculateObliqueMatrix(const Vector4& clipPlane) const;
  // Inward planes left, right, bottom, top, near, far of the current view.
  std::array<Plane, 6> frustumPlanes() const;

  Vector3 WorldToViewportPoint(const Vector3& world) const;
  Vector3 WorldToScreenPoint(const Vector3& world) const;
  Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
  Vector3 ScreenToWorldPoint(const Vector3& screen) const;
  Vector3 ScreenToViewportPoint(const Vector3& screen) const;
  Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
  // From the near plane through the point, toward the far plane.
  Ray ViewportPointToRay(const Vector3& viewport) const;
  Ray ScreenPointToRay(const Vector3& screen) const;

  // Takes the other camera's settings (not its transform, target, or set matrices).
  void CopyFrom(const Camera& other);
  // Draws once now, also when disabled; counts for renderer visibility like the frame's pass.
  void Render();

  void Visit(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

private:
  // The named target of the scene data, made on first use.
  void NameTarget(RenderModule& render);
  // Camera-space point on the ray through the NDC (x, y) at NDC depth z; none when singular.
  std::optional<Vector3> Unproject(float ndcX, float ndcY, float ndcZ) const;

  std::optional<float> aspect_;
  std::optional<Matrix4x4> worldToCamera_;
  std::optional<Matrix4x4> projection_;
};

// Turns a camera's lens flares on or off (state only, headless).
class FlareLayer : public Component {};

}  // namespace vel
