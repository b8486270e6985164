#pragma once

#include <optional>

#include "platform/math/ray.h"
#include "platform/math/vector2.h"
#include "platform/math/vector3.h"

namespace vel {

class Component;
class RectTransform;

// Screen points against UI rectangles. `camera` is only looked at for world canvases (and for
// rectangles outside any canvas): overlay and camera canvases are laid out in screen pixels, so
// pass null (or the canvas camera; it changes nothing). A world canvas needs the camera whose
// view the point is in, and the camera projector of the UI module.
namespace RectTransformUtility {

bool RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint, const Component* camera = nullptr);
// The point on the rectangle's plane under the screen point, in its local space (pivot at
// the origin); nothing when the plane is not hit.
std::optional<Vector2> ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                          const Component* camera = nullptr);
std::optional<Vector3> ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                          const Component* camera = nullptr);
// World point to screen pixels: the point itself for screen-space UI (camera null).
Vector2 WorldToScreenPoint(const Component* camera, const Vector3& world);
// The ray through a screen point: along +z at the point for screen-space UI (camera null).
std::optional<Ray> ScreenPointToRay(const Component* camera, Vector2 screenPoint);

}  // namespace RectTransformUtility
}  // namespace vel
