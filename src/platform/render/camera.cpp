/*
 * Derives a camera's pixel size, matrices and view planes from its settings and transform, and
 * maps points between world, viewport and screen space. pixelRect() feeds the pixel sizes, which
 * feed the aspect and then the projection, unless an aspect or projection has been set. Going out,
 * a point passes through the view and projection matrices; coming back, two clip depths are
 * unprojected to span the pixel's ray. Matrices are rebuilt on each call, so a changed field shows
 * at once. Enabling and disabling add the camera to the render module and remove it.
 */
#include "platform/render/camera.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/render/render_module.h"

namespace vel {

Rect Camera::pixelRect() const {
  float w = 0, h = 0;
  if (targetTexture) {
    w = static_cast<float>(targetTexture->width);
    h = static_cast<float>(targetTexture->height);
  } else if (auto* m = engine().GetModule<RenderModule>()) {
    w = static_cast<float>(m->screen.width);
    h = static_cast<float>(m->screen.height);
  } else {
    // Without a render module the default screen size stands in, so the point conversions still
    // work.
    const Screen fallback;
    w = static_cast<float>(fallback.width);
    h = static_cast<float>(fallback.height);
  }
  // The edges are clamped, not the size, so an overhanging rect is trimmed: x -0.25 and width 1 on
  // an 800 pixel wide target give edges 0 and 0.75, so 600 pixels from 0.
  const float x0 = Mathf::Clamp01(rect.xMin()), x1 = Mathf::Clamp01(rect.xMax());
  const float y0 = Mathf::Clamp01(rect.yMin()), y1 = Mathf::Clamp01(rect.yMax());
  return {x0 * w, y0 * h, (x1 - x0) * w, (y1 - y0) * h};
}

// The minimum of one pixel keeps aspect() from dividing by zero when the rect is empty.
int Camera::pixelWidth() const { return Mathf::Max(1, static_cast<int>(std::lround(pixelRect().width))); }
int Camera::pixelHeight() const { return Mathf::Max(1, static_cast<int>(std::lround(pixelRect().height))); }

float Camera::aspect() const {
  if (aspect_) return *aspect_;
  return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight());
}

Matrix4x4 Camera::worldToCameraMatrix() const {
  if (worldToCamera_) return *worldToCamera_;
  // Only position and rotation go in; the object's scale does not affect the view.
  return Matrix4x4::WorldToCamera(transform().position(), transform().rotation());
}

Matrix4x4 Camera::projectionMatrix() const {
  if (projection_) return *projection_;
  const float a = aspect();
  // orthographicSize is half the height, so the aspect widens x only: size 5 at aspect 2 shows 20
  // by 10 units.
  if (orthographic)
    return Matrix4x4::Ortho(-orthographicSize * a, orthographicSize * a, -orthographicSize, orthographicSize,
                            nearClipPlane, farClipPlane);
  return Matrix4x4::Perspective(fieldOfView, a, nearClipPlane, farClipPlane);
}

// Starts from projectionMatrix(), so a set projection is honoured. The result is only returned; it
// takes effect once passed to SetProjectionMatrix().
Matrix4x4 Camera::CalculateObliqueMatrix(const Vector4& clipPlane) const {
  return Matrix4x4::ObliqueProjection(projectionMatrix(), clipPlane);
}

std::array<Plane, 6> Camera::frustumPlanes() const {
  // The view matrix applies first, then the projection, so both set matrices count here too.
  return CalculateFrustumPlanes(projectionMatrix() * worldToCameraMatrix());
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
  const Vector3 view = worldToCameraMatrix().MultiplyPoint3x4(world);
  const Vector4 clip = projectionMatrix() * Vector4(view, 1);
  // A point in the eye plane has no projection; report the centre rather than infinities.
  if (clip.w == 0) return {0.5f, 0.5f, view.z};
  // Maps -1..1 to 0..1, e.g. 0.5 becomes 0.75. z stays the camera-space depth, which is what
  // ViewportToWorldPoint() expects back.
  return {(clip.x / clip.w + 1) * 0.5f, (clip.y / clip.w + 1) * 0.5f, view.z};
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& v) const {
  const Rect r = pixelRect();
  return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& s) const {
  const Rect r = pixelRect();
  // An empty rect divides by 1 instead of 0, which keeps the result finite.
  const float w = r.width > 0 ? r.width : 1, h = r.height > 0 ? r.height : 1;
  return {(s.x - r.x) / w, (s.y - r.y) / h, s.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
  return ViewportToScreenPoint(WorldToViewportPoint(world));
}

std::optional<Vector3> Camera::Unproject(float x, float y, float z) const {
  const Matrix4x4 inv = projectionMatrix().inverse();
  const Vector4 p = inv * Vector4(x, y, z, 1);
  // No finite point exists for such a w; callers must handle the empty result.
  if (p.w == 0 || !std::isfinite(p.w)) return std::nullopt;
  return p.xyz() / p.w;
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& v) const {
  const float x = v.x * 2 - 1, y = v.y * 2 - 1;
  // Clip depths -1 and 1 are the near and far planes in OpenGL clip space.
  const auto a = Unproject(x, y, -1), b = Unproject(x, y, 1);
  if (!a || !b) return transform().position();
  // Walk along the pixel's ray (near point to far point) to the asked camera-space depth.
  const float dz = b->z - a->z;
  // With a at depth 1, b at 11 and v.z 6 the factor is 0.5, halfway along. Depths outside the clip
  // planes extrapolate; equal depths keep the near point.
  const Vector3 view = dz == 0 ? *a : *a + (*b - *a) * ((v.z - a->z) / dz);
  return cameraToWorldMatrix().MultiplyPoint3x4(view);
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& s) const { return ViewportToWorldPoint(ScreenToViewportPoint(s)); }

Ray Camera::ViewportPointToRay(const Vector3& v) const {
  const float x = v.x * 2 - 1, y = v.y * 2 - 1;
  const auto a = Unproject(x, y, -1), b = Unproject(x, y, 1);
  const Matrix4x4 toWorld = cameraToWorldMatrix();
  if (!a || !b) return Ray(transform().position(), transform().forward());
  // Mapping both ends as points serves perspective and orthographic views alike: the origin lies
  // on the near plane in each.
  const Vector3 nearPoint = toWorld.MultiplyPoint3x4(*a), farPoint = toWorld.MultiplyPoint3x4(*b);
  return Ray(nearPoint, farPoint - nearPoint);
}

Ray Camera::ScreenPointToRay(const Vector3& s) const { return ViewportPointToRay(ScreenToViewportPoint(s)); }

void Camera::CopyFrom(const Camera& o) {
  fieldOfView = o.fieldOfView;
  nearClipPlane = o.nearClipPlane;
  farClipPlane = o.farClipPlane;
  orthographic = o.orthographic;
  orthographicSize = o.orthographicSize;
  clearFlags = o.clearFlags;
  backgroundColor = o.backgroundColor;
  cullingMask = o.cullingMask;
  depth = o.depth;
  rect = o.rect;
  // Copies the unset state as well, so a source without a set aspect clears this camera's.
  aspect_ = o.aspect_;
}

// A target that is already assigned wins over the name. Both OnEnable() and Render() call this,
// since a camera that was never enabled can still draw.
void Camera::NameTarget(RenderModule& render) {
  if (!targetTexture && !targetTextureName.empty())
    targetTexture = render.NamedTexture(targetTextureName, targetTextureSize, targetTextureSize);
}

void Camera::Render() {
  if (auto* m = engine().GetModule<RenderModule>()) {
    NameTarget(*m);
    m->RenderCamera(*this, true);
  } else
    Debug::LogWarningOnce(&engine(), "render:no-module", "Renderers need the render module; call RegisterRender");
}

// targetTexture, the set aspect and the set matrices are not visited; the target is described by
// its name and size instead.
void Camera::Visit(FieldVisitor& v) {
  v("fieldOfView", fieldOfView);
  v("nearClipPlane", nearClipPlane);
  v("farClipPlane", farClipPlane);
  v("orthographic", orthographic);
  v("orthographicSize", orthographicSize);
  v("clearFlags", clearFlags);
  v("backgroundColor", backgroundColor);
  v("cullingMask", cullingMask);
  v("depth", depth);
  v("rect", rect);
  v("targetTextureName", targetTextureName);
  v("targetTextureSize", targetTextureSize);
}

void Camera::OnEnable() {
  if (auto* m = engine().GetModule<RenderModule>()) {
    // Runs before Add() so the camera is registered with its target in place.
    NameTarget(*m);
    m->Add(*this);
  } else
    Debug::LogWarningOnce(&engine(), "render:no-module", "Renderers need the render module; call RegisterRender");
}

void Camera::OnDisable() {
  if (auto* m = engine().GetModule<RenderModule>()) m->Remove(*this);
}

}  // namespace vel
