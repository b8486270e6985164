/*
 * Tests the camera's conversions between world, viewport, screen and ray, and the state that feeds
 * them. Viewport coordinates run from 0 to 1 across the camera's rect and screen coordinates are
 * pixels; in both, z is the depth along the view direction. The results follow the transform, the
 * lens settings, the rect and the size of the screen or target texture, until a matrix or aspect
 * set by hand takes over and holds up to its reset. The last tests cover copying settings and
 * choosing the main camera.
 */
#include <cmath>

#include "render_fixture.h"

namespace vel {
namespace {

using CameraTest = RenderTest;

TEST_F(CameraTest, KnownPointsLandOnTheViewportEdges) {
  Camera& cam = MakeCamera(Vector3::zero);
  // Half of the 60 degree vertical field of view. At depth 10 the view reaches 10 * 0.577 = 5.77
  // up and, times the aspect of 4/3, 7.70 to the side.
  const float t30 = std::tan(30 * Mathf::Deg2Rad);
  const float aspect = 800.0f / 600.0f;
  struct Case {
    Vector3 world;
    Vector3 viewport;
  } cases[] = {
      {{0, 0, 10}, {0.5f, 0.5f, 10}},
      {{0, 10 * t30, 10}, {0.5f, 1, 10}},
      {{0, -5 * t30, 5}, {0.5f, 0, 5}},
      {{10 * t30 * aspect, 0, 10}, {1, 0.5f, 10}},
      {{-20 * t30 * aspect, 20 * t30, 20}, {0, 1, 20}},
  };
  for (const Case& c : cases) {
    ExpectNear(cam.WorldToViewportPoint(c.world), c.viewport, 1e-4f, ToString(c.world));
    const Vector3 screen{c.viewport.x * 800, c.viewport.y * 600, c.viewport.z};
    ExpectNear(cam.WorldToScreenPoint(c.world), screen, 0.05f, ToString(c.world));
  }

  // Turned to face +x: the camera's right is now -z.
  cam.transform().SetRotation(Quaternion::Euler(0, 90, 0));
  ExpectNear(cam.WorldToViewportPoint({10, 0, 0}), {0.5f, 0.5f, 10}, 1e-4f);
  EXPECT_GT(cam.WorldToViewportPoint({10, 0, -2}).x, 0.5f);
  EXPECT_LT(cam.WorldToViewportPoint({-10, 0, 0}).z, 0.0f);  // behind: negative depth
}

TEST_F(CameraTest, ViewportAndScreenRoundTrips) {
  Camera& cam = MakeCamera({3, 2, -7}, Quaternion::Euler(20, 35, 5));
  // The last point lies outside the 0..1 range on both axes; the conversions must still invert it
  // rather than clamp it.
  const Vector3 points[] = {{0.5f, 0.5f, 1}, {0, 0, 0.3f}, {1, 1, 50}, {0.25f, 0.8f, 7.5f}, {-0.2f, 1.3f, 12}};
  for (bool ortho : {false, true}) {
    cam.orthographic = ortho;
    for (const Vector3& v : points) {
      const Vector3 world = cam.ViewportToWorldPoint(v);
      ExpectNear(cam.WorldToViewportPoint(world), v, 2e-4f, ToString(v));
      // The depth is measured along the view direction.
      EXPECT_NEAR(Vector3::Dot(world - cam.transform().position(), cam.transform().forward()), v.z, 1e-3f);
      const Vector3 screen = cam.ViewportToScreenPoint(v);
      ExpectNear(cam.WorldToScreenPoint(cam.ScreenToWorldPoint(screen)), screen, 0.05f, ToString(screen));
    }
  }
}

TEST_F(CameraTest, ScreenPointRaysStartOnTheNearPlaneAndPassThroughThePoint) {
  Camera& cam = MakeCamera({1, 5, 2}, Quaternion::Euler(-10, 200, 0));
  // The middle pixel of 800 by 600 looks straight along the camera's forward axis.
  const Ray centre = cam.ScreenPointToRay({400, 300, 0});
  ExpectNear(centre.direction, cam.transform().forward(), 1e-4f);
  for (Vector3 s : {Vector3{0, 0, 0}, Vector3{800, 600, 0}, Vector3{123, 456, 0}}) {
    const Ray ray = cam.ScreenPointToRay(s);
    EXPECT_NEAR(Vector3::Dot(ray.origin - cam.transform().position(), cam.transform().forward()), cam.nearClipPlane,
                1e-4f);
    const Vector3 p = cam.ScreenToWorldPoint({s.x, s.y, 25});
    const Vector3 offset = p - ray.origin;
    // Removes the part of the offset that runs along the ray, so the length left is the point's
    // distance from the ray. This relies on the direction having unit length.
    const Vector3 off = offset - ray.direction * Vector3::Dot(offset, ray.direction);
    EXPECT_LT(off.magnitude(), 1e-3f) << ToString(s);
  }
  cam.orthographic = true;
  const Ray a = cam.ScreenPointToRay({0, 0, 0}), b = cam.ScreenPointToRay({800, 600, 0});
  ExpectNear(a.direction, b.direction, 1e-5f);  // parallel rays
  EXPECT_GT(Vector3::Distance(a.origin, b.origin), 1.0f);
}

TEST_F(CameraTest, PixelSizeComesFromTheScreenOrTheTargetTexture) {
  Camera& cam = MakeCamera(Vector3::zero);
  EXPECT_EQ(cam.pixelWidth(), 800);
  EXPECT_EQ(cam.pixelHeight(), 600);
  EXPECT_FLOAT_EQ(cam.aspect(), 800.0f / 600.0f);

  cam.rect = {0, 0, 0.5f, 1};
  EXPECT_EQ(cam.pixelWidth(), 400);
  // Viewport coordinates are relative to rect, screen coordinates to the whole screen. Pixel 400
  // is therefore the right edge of the left half here and the left edge of the right half below.
  ExpectNear(cam.ViewportToScreenPoint({1, 1, 3}), {400, 600, 3}, 1e-4f);
  cam.rect = {0.5f, 0, 0.5f, 1};
  ExpectNear(cam.ViewportToScreenPoint({0, 0, 3}), {400, 0, 3}, 1e-4f);

  // A target texture replaces the screen as the source of the pixel size, so the aspect becomes
  // 256 / 128 = 2.
  cam.targetTexture = std::make_shared<RenderTexture>(256, 128, 24);
  cam.rect = {0, 0, 1, 1};
  EXPECT_EQ(cam.pixelWidth(), 256);
  EXPECT_EQ(cam.pixelHeight(), 128);
  EXPECT_FLOAT_EQ(cam.aspect(), 2.0f);
  cam.SetAspect(1.0f);
  EXPECT_FLOAT_EQ(cam.aspect(), 1.0f);
  cam.ResetAspect();
  EXPECT_FLOAT_EQ(cam.aspect(), 2.0f);

  module->screen.SetResolution(0, -5, false);  // refused sizes become one pixel
  // Without the texture the size comes from the screen again. At least one pixel each way keeps
  // the aspect from dividing by zero.
  cam.targetTexture.reset();
  EXPECT_EQ(cam.pixelWidth(), 1);
  EXPECT_EQ(cam.pixelHeight(), 1);
}

TEST_F(CameraTest, SetMatricesStayUntilReset) {
  Camera& cam = MakeCamera(Vector3::zero);
  const Vector3 p{2, 1, 10};
  const Vector3 before = cam.WorldToViewportPoint(p);

  const Matrix4x4 custom = Matrix4x4::Ortho(-10, 10, -10, 10, 0.1f, 100);
  cam.SetProjectionMatrix(custom);
  cam.fieldOfView = 20;  // ignored while the set projection holds
  // The box spans -10 to 10, so x 2 becomes 2 / 10 = 0.2 and lands at 0.5 + 0.2 / 2 = 0.6; y 1
  // gives 0.55 in the same way.
  ExpectNear(cam.WorldToViewportPoint(p), {0.6f, 0.55f, 10}, 1e-4f);
  cam.ResetProjectionMatrix();
  // The 20 degrees set earlier take effect now: x moves from about 0.63 to about 0.93.
  EXPECT_GT(cam.WorldToViewportPoint(p).x, before.x);  // narrower view: the point moves outward

  // A set view matrix ignores later moves of the transform.
  cam.fieldOfView = 60;
  // Setting the matrix to its current value changes no result yet, but pins the view before the
  // transform moves.
  cam.SetWorldToCameraMatrix(cam.worldToCameraMatrix());
  cam.transform().SetPosition({100, 0, 0});
  ExpectNear(cam.WorldToViewportPoint(p), before, 1e-4f);
  ExpectNear(cam.ViewportToWorldPoint(before), p, 1e-3f);
  cam.ResetWorldToCameraMatrix();
  // The transform counts again: the camera is at x 100, with the point 98 m to its left.
  EXPECT_LT(cam.WorldToViewportPoint(p).x, 0.0f);
}

TEST_F(CameraTest, ObliqueMatrixPutsTheNearPlaneOnTheClipPlane) {
  Camera& cam = MakeCamera(Vector3::zero);
  const Vector3 n = Vector3(0, 0.4f, 1).normalized();
  const Vector3 onPlane{0, 0, 5};
  // The plane as a normal and an offset: its dot product with (p, 1) is 0 on the plane and
  // positive on the side n points to.
  const Vector4 clip(n, -Vector3::Dot(n, onPlane));
  const Matrix4x4 oblique = cam.CalculateObliqueMatrix(clip);
  const Matrix4x4 plain = cam.projectionMatrix();
  // The first two rows produce x and y. They must stay as they were, or the image would shift
  // along with the near plane.
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 4; ++col) EXPECT_FLOAT_EQ(oblique(row, col), plain(row, col));

  // Depth after the perspective divide, where -1 is the near plane and anything below it is
  // clipped.
  auto ndcZ = [&](Vector3 view) {
    const Vector4 c = oblique * Vector4(view, 1);
    return c.z / c.w;
  };
  // Points of the plane (in view, at different heights) sit on the new near plane.
  const Vector3 side = Vector3::Cross(n, Vector3::right).normalized();
  for (float s : {-2.0f, 0.0f, 1.5f}) EXPECT_NEAR(ndcZ(onPlane + side * s), -1.0f, 1e-3f);
  EXPECT_GT(ndcZ(onPlane + n * 2), -1.0f);  // visible side
  EXPECT_LT(ndcZ(onPlane - n * 2), -1.0f);  // clipped away
}

TEST_F(CameraTest, CopyFromTakesSettingsButNotTheTarget) {
  Camera& a = MakeCamera(Vector3::zero);
  Camera& b = MakeCamera({5, 5, 5}, Quaternion::identity, "Untagged");
  a.fieldOfView = 35;
  a.nearClipPlane = 0.05f;
  a.farClipPlane = 250;
  a.clearFlags = CameraClearFlags::SolidColor;
  a.backgroundColor = Color::red;
  a.cullingMask = 0x0f;
  a.orthographic = true;
  a.orthographicSize = 3;
  // Set on the source so that the null check on the copy proves the target was left out.
  a.targetTexture = std::make_shared<RenderTexture>(64, 64);
  b.CopyFrom(a);
  EXPECT_FLOAT_EQ(b.fieldOfView, 35);
  EXPECT_FLOAT_EQ(b.nearClipPlane, 0.05f);
  EXPECT_FLOAT_EQ(b.farClipPlane, 250);
  EXPECT_EQ(b.clearFlags, CameraClearFlags::SolidColor);
  EXPECT_EQ(b.backgroundColor, Color::red);
  EXPECT_EQ(b.cullingMask, 0x0f);
  EXPECT_TRUE(b.orthographic);
  EXPECT_FLOAT_EQ(b.orthographicSize, 3);
  EXPECT_EQ(b.targetTexture, nullptr);
  ExpectNear(b.transform().position(), {5, 5, 5}, 0);
}

TEST_F(CameraTest, MainCameraIsTheFirstEnabledOneTaggedMainCamera) {
  EXPECT_EQ(module->mainCamera(), nullptr);
  Camera& plain = MakeCamera(Vector3::zero, Quaternion::identity, "Untagged");
  EXPECT_EQ(module->mainCamera(), nullptr);
  EXPECT_EQ(module->allCameras().size(), 1u);

  Camera& first = MakeCamera(Vector3::zero);
  first.SetEnabled(false);
  EXPECT_EQ(module->mainCamera(), nullptr);
  Camera& second = MakeCamera(Vector3::zero);
  EXPECT_EQ(module->mainCamera(), &second);
  first.SetEnabled(true);
  EXPECT_EQ(module->mainCamera(), &second);  // enabled later, so not first
  // Deactivating the object takes its camera out just as disabling the camera does, so the next
  // enabled one moves up.
  second.gameObject().SetActive(false);
  EXPECT_EQ(module->mainCamera(), &first);
  first.gameObject().SetTag("Untagged");
  EXPECT_EQ(module->mainCamera(), nullptr);
  EXPECT_EQ(module->allCameras().size(), 2u);  // plain and first
  (void)plain;
}

}  // namespace
}  // namespace vel
