/*
 * Supplies the common part of drawn UI elements and the geometry that maps between screen points
 * and rectangles. A hit test turns the screen point into a ray, meets it with the rectangle's
 * plane, moves the hit into local space and compares it with the rectangle's edges. A null camera
 * means that world x and y already are pixels. A step that cannot give an answer returns nothing,
 * which the hit test reports as a miss.
 */
#include "platform/ui/graphic.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rect_transform_utility.h"
#include "platform/ui/ui_module.h"

namespace vel {

// ---------------------------------------------------------------- graphic

RectTransform& Graphic::rectTransform() const { return EnsureRectTransform(gameObject()); }

Canvas* Graphic::canvas() const { return gameObject().GetComponentInParent<Canvas>(); }

Color Graphic::effectiveColor() const {
  Color c = color;
  // Applied to a copy, so `color` keeps its own alpha and group changes show at the next call.
  c.a *= GroupAlpha(gameObject());
  return c;
}

bool Graphic::Raycast(Vector2 screenPoint, const Component* camera) const {
  return RectTransformUtility::RectangleContainsScreenPoint(rectTransform(), screenPoint, camera);
}

void Graphic::Awake() { EnsureRectTransform(gameObject()); }

void Graphic::Visit(FieldVisitor& v) {
  v("color", color);
  v("raycastTarget", raycastTarget);
}

// ---------------------------------------------------------------- screen points

namespace RectTransformUtility {

namespace {

// The camera to project through, when the rectangle needs one.
const Component* ProjectingCamera(const RectTransform& rect, const Component* camera) {
  // A camera passed for a screen-space canvas is dropped, because positions there are already
  // pixels and projecting them would move the point. A rectangle outside a canvas keeps the
  // camera.
  if (!camera) return nullptr;
  Canvas* canvas = rect.gameObject().GetComponentInParent<Canvas>();
  if (canvas && canvas->screenSpace()) return nullptr;
  return camera;
}

const CameraProjector* Projector(const Component& camera) {
  UIModule* ui = camera.engine().GetModule<UIModule>();
  // Only the ray callback is needed here; WorldToScreenPoint tests for its own, so one can be set
  // without the other.
  if (!ui || !ui->cameraProjector().screenPointToRay) return nullptr;
  return &ui->cameraProjector();
}

}  // namespace

std::optional<Ray> ScreenPointToRay(const Component* camera, Vector2 p) {
  // Starts far in front of the UI and runs straight along z, so x and y stay the pixel coordinates
  // whatever depth is hit.
  if (!camera) return Ray(Vector3(p.x, p.y, -100000.0f), Vector3::forward);
  const CameraProjector* projector = Projector(*camera);
  if (!projector) return std::nullopt;
  return projector->screenPointToRay(*camera, p);
}

Vector2 WorldToScreenPoint(const Component* camera, const Vector3& world) {
  if (!camera) return {world.x, world.y};
  UIModule* ui = camera->engine().GetModule<UIModule>();
  // Falls back to the world x and y, unlike ScreenPointToRay, which returns nothing when it cannot
  // project.
  if (!ui || !ui->cameraProjector().worldToScreenPoint) return {world.x, world.y};
  const Vector3 s = ui->cameraProjector().worldToScreenPoint(*camera, world);
  return {s.x, s.y};
}

std::optional<Vector3> ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                          const Component* camera) {
  std::optional<Ray> ray = ScreenPointToRay(ProjectingCamera(rect, camera), screenPoint);
  if (!ray) return std::nullopt;
  const Transform& t = rect.transform();
  const Vector3 normal = t.rotation() * Vector3::forward;
  const float along = Vector3::Dot(ray->direction, normal);
  // A ray parallel to the plane has no single crossing, and the division below would blow up.
  if (std::fabs(along) < 1e-6f) return std::nullopt;
  // For pixel point (300, 200) and an unrotated rectangle at z = 0, this is 100000 / 1, and the
  // hit is (300, 200, 0).
  const float distance = Vector3::Dot(t.position() - ray->origin, normal) / along;
  if (!std::isfinite(distance)) return std::nullopt;
  return ray->GetPoint(distance);
}

std::optional<Vector2> ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                          const Component* camera) {
  std::optional<Vector3> world = ScreenPointToWorldPointInRectangle(rect, screenPoint, camera);
  if (!world) return std::nullopt;
  const Vector3 local = rect.transform().InverseTransformPoint(*world);
  // The point lies on the rectangle's plane, so its local z is about zero and can be dropped. The
  // result is relative to the transform's position, with rotation and scale undone.
  return Vector2(local.x, local.y);
}

bool RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint, const Component* camera) {
  std::optional<Vector2> local = ScreenPointToLocalPointInRectangle(rect, screenPoint, camera);
  if (!local) return false;
  const Rect r = rect.rect();
  // All four edges count as inside: with x from -50 to 50, a point at 50 hits. The size tests are
  // needed because inclusive edges would otherwise let an empty rectangle be hit at its own
  // position.
  return local->x >= r.xMin() && local->x <= r.xMax() && local->y >= r.yMin() && local->y <= r.yMax() && r.width > 0 &&
         r.height > 0;
}

}  // namespace RectTransformUtility
}  // namespace vel
