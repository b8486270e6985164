// The deformation demo's camera controls driven through the UI with the mouse: the stick's
// clamp to its rim and its reset, a stick without width, the fly camera in both modes (stick
// and drag area; keys and the secondary button) and over frames without time.
#include <gtest/gtest.h>

#include <cmath>

#include "kit/deformation/nask_camera_controller.h"
#include "kit/deformation/nask_mobile_ui_drag.h"
#include "kit/deformation/nask_ui_joystick.h"
#include "kit/kit_registration.h"
#include "platform/core/engine.h"
#include "platform/input/input_module.h"
#include "platform/log/log.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/pointer_event_data.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_module.h"

namespace vel {
namespace {

constexpr Vector2 kCentre{300, 200};  // the stick's centre in screen pixels; its rim is 100 px out

// An 800 x 600 screen with an overlay canvas of the given scale: a drag area over the whole
// screen, a 200-pixel stick centred at kCentre with an 80-pixel handle, and a camera.
struct ControlsScene {
  explicit ControlsScene(float canvasScale = 1, bool mobile = true) {
    RegisterKit(engine);
    ui.SetScreenSize(800, 600);
    GameObject& canvasObject = engine.CreateGameObject("Canvas");
    canvasObject.AddComponent<Canvas>().SetScaleFactor(canvasScale);

    // The drag area is created before the stick, which puts the stick on top. Presses at kCentre
    // therefore reach the stick and the rest of the screen goes to the area.
    GameObject& area = engine.CreateGameObject("DragArea", &canvasObject.transform());
    RectTransform& areaRect = EnsureRectTransform(area);
    // Anchors in opposite corners with a zero size delta stretch the area over the whole canvas.
    areaRect.SetAnchors({0, 0}, {1, 1});
    areaRect.SetSizeDelta({0, 0});
    area.AddComponent<Image>();
    area.AddComponent<Nask_MobileUIDrag>();

    GameObject& base = engine.CreateGameObject("Stick", &canvasObject.transform());
    baseRect = &EnsureRectTransform(base);
    baseRect->SetAnchors({0, 0}, {0, 0});
    // Sizes and positions are divided by the canvas scale so that they come out the same on
    // screen: at scale 2 the stick is 100 units wide, still 200 pixels.
    baseRect->SetSizeDelta(Vector2(200, 200) / canvasScale);
    baseRect->SetAnchoredPosition(kCentre / canvasScale);
    base.AddComponent<Image>();
    GameObject& handle = engine.CreateGameObject("Handle", &base.transform());
    handleRect = &EnsureRectTransform(handle);
    handleRect->SetSizeDelta(Vector2(80, 80) / canvasScale);
    stick = &base.AddComponent<Nask_UIJoystick>();
    stick->backgroundSprite = baseRect;
    stick->handleSprite = handleRect;

    GameObject& eye = engine.CreateGameObject("Camera");
    eye.transform().SetPosition({0, 2, -8});
    camera = &eye.AddComponent<Nask_CameraController>();
    camera->mobileController = mobile;
    camera->joystick = stick;
    // One frame runs before any input, so the stick has recorded its centre and the camera has
    // started when a test begins.
    Frame();
  }
  void Frame(float dt = 0.02f) { engine.Step(dt); }
  void Press(Vector2 at) {
    input.queue().QueueMouseMove(at);
    input.queue().QueueMouseButton(0, true);
    Frame();
  }
  void MoveTo(Vector2 at) {
    input.queue().QueueMouseMove(at);
    Frame();
  }
  void Release() {
    input.queue().QueueMouseButton(0, false);
    Frame();
  }
  // On an overlay canvas world positions are screen pixels, so the result compares directly with
  // pointer offsets.
  Vector2 HandleOnScreen() const {
    const Vector3 p = handleRect->transform().position();
    return Vector2(p.x, p.y) - kCentre;
  }

  // Members are initialised in this order before the constructor's body runs: the UI is registered
  // in the engine first, and only then can the input module be fetched from it.
  Engine engine;
  UIModule& ui = RegisterUI(engine);
  InputModule& input = *engine.GetModule<InputModule>();
  RectTransform* baseRect = nullptr;
  RectTransform* handleRect = nullptr;
  Nask_UIJoystick* stick = nullptr;
  Nask_CameraController* camera = nullptr;
};

void ExpectNear(Vector2 got, Vector2 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-3f) << what << " " << got;
  EXPECT_NEAR(got.y, want.y, 1e-3f) << what << " " << got;
}

// The input is the pointer's offset divided by the 100-pixel radius, cut to length 1. An offset of
// (-120, 160) has length 200, so it gives the direction (-0.6, 0.8). The handle sits at the input
// times 100.
TEST(NaskUIJoystick, TheStickReachesOneAtItsRimAndStaysThere) {
  struct Case {
    const char* name;
    Vector2 offset;  // pointer from the centre, screen pixels
    Vector2 input;
    float scale;
  };
  const std::vector<Case> cases = {
      {"half a radius", {50, 0}, {0.5f, 0}, 1},
      {"on the rim", {0, -100}, {0, -1}, 1},
      {"one and a half radii", {150, 0}, {1, 0}, 1},
      {"beyond, slanted", {-120, 160}, {-0.6f, 0.8f}, 1},
      {"half a radius, canvas scaled by 2", {50, 0}, {0.5f, 0}, 2},
      {"beyond, canvas scaled by 2", {0, 300}, {0, 1}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has its own scene because the canvas scale is fixed when it is built.
    ControlsScene s(c.scale);
    ExpectNear(s.stick->joystickPosition, kCentre, "centre");
    s.Press(kCentre);
    EXPECT_EQ(s.stick->inputVector, Vector2::zero) << "a press alone gives nothing";
    s.MoveTo(kCentre + c.offset);
    ExpectNear(s.stick->inputVector, c.input, "input");
    ExpectNear(s.HandleOnScreen(), c.input * 100, "handle");
    s.Release();
    EXPECT_EQ(s.stick->inputVector, Vector2::zero);
    ExpectNear(s.HandleOnScreen(), Vector2::zero, "handle after release");
  }
}

// The input is divided by half the background's width, so a width of zero has to be caught first.
// OnDrag is called directly, which keeps hit testing on the zero-sized stick out of it.
TEST(NaskUIJoystick, ABackgroundWithoutWidthGivesNoInputAndDisablingResets) {
  ControlsScene s;
  s.baseRect->SetSizeDelta({0, 0});
  LogCapture log(false);
  PointerEventData e;
  e.position = kCentre + Vector2(30, 0);
  s.stick->OnDrag(e);
  // The second drag shows that the warning isn't repeated while the width stays zero.
  s.stick->OnDrag(e);
  EXPECT_EQ(s.stick->inputVector, Vector2::zero);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1) << "reported once";
  EXPECT_TRUE(log.ContainsSubstring(LogLevel::Warning, "the background has no width"));

  s.baseRect->SetSizeDelta({200, 200});
  // With a radius of 100 again, the same event 30 pixels to the right gives 0.3.
  s.stick->OnDrag(e);
  ExpectNear(s.stick->inputVector, {0.3f, 0}, "with a width again");
  // Deactivating stands for a release that never comes: both the input and the handle return to
  // rest.
  s.stick->gameObject().SetActive(false);
  EXPECT_EQ(s.stick->inputVector, Vector2::zero);
  ExpectNear(s.HandleOnScreen(), Vector2::zero, "handle");
}

TEST(NaskCameraController, TheStickFliesItWhereItLooksAndDragsTurnIt) {
  ControlsScene s;
  EXPECT_EQ(s.engine.targetFrameRate(), 60);
  Transform& t = s.camera->transform();
  s.Press(kCentre);
  s.MoveTo(kCentre + Vector2(0, 150));  // full forward; this frame already flies 0.2
  // Two frames have now flown at full input, each 10 x 0.02 = 0.2, so z goes from -8 to -7.6. The
  // press itself gave no input and moved nothing.
  s.Frame();
  EXPECT_NEAR(t.position().z, -8 + 2 * 10 * 0.02f, 1e-4f);
  EXPECT_FLOAT_EQ(s.camera->verticalInput, 1);
  s.Frame(0);
  EXPECT_NEAR(t.position().z, -8 + 2 * 10 * 0.02f, 1e-4f) << "a frame without time moves nothing";
  s.Release();
  EXPECT_EQ(s.camera->verticalInput, 0);

  // A drag of (100, 50) px on the drag area: 10 degrees right, 5 up.
  s.Press({600, 450});
  s.MoveTo({700, 500});
  s.Release();
  // The orbit holds the pitch in x and the yaw in y. Turning up is negative, so 50 pixels at 0.1
  // degree each give -5.
  ExpectNear(s.camera->orbit, {-5, 10}, "orbit");
  EXPECT_NEAR(t.eulerAngles().y, 10, 1e-3f);

  // Taken after the turn, so the difference below is one frame of flight in the new direction.
  const Vector3 before = t.position();
  s.Press(kCentre);
  s.MoveTo(kCentre + Vector2(0, 150));
  const Vector3 step = t.position() - before;
  EXPECT_NEAR(step.magnitude(), 0.2f, 1e-4f);
  EXPECT_NEAR(Vector3::Angle(step, t.forward()), 0, 1e-2f) << "along where it looks";
  EXPECT_GT(step.x, 0);
  EXPECT_GT(step.y, 0);
}

TEST(NaskCameraController, KeysEaseTheMoveWithoutOvershootAndTheSecondaryButtonTurnsIt) {
  ControlsScene s(1, false);
  s.input.queue().QueueKey(KeyCode::D, true);
  s.Frame(0.02f);
  // The value closes a fraction of its gap to the target: from 0 towards 1, at 5 x 0.02, it gains
  // 0.1.
  EXPECT_NEAR(s.camera->horizontalInput, 5 * 0.02f, 1e-5f);
  s.Frame(0);
  EXPECT_NEAR(s.camera->horizontalInput, 5 * 0.02f, 1e-5f) << "no time, no easing";
  s.Frame(0.5f);  // 5 x 0.5 = 2.5 times the gap, clamped onto it
  EXPECT_FLOAT_EQ(s.camera->horizontalInput, 1);
  EXPECT_FLOAT_EQ(Nask_CameraController::EaseFraction(5, 0.5f), 1);

  // 10 px right and 4 down: "Mouse X" 1 and "Mouse Y" -0.4, times 5, only with button 1 held.
  s.input.queue().QueueMouseDelta({10, -4});
  s.Frame();
  ExpectNear(s.camera->orbit, {0, 0}, "without the button");
  s.input.queue().QueueMouseButton(1, true);
  s.input.queue().QueueMouseDelta({10, -4});
  s.Frame();
  // Sideways 1 x 5 is a yaw of 5. Vertically -0.4 x 5 is -2, and since pitch has the opposite sign
  // the orbit's x becomes 2.
  ExpectNear(s.camera->orbit, {2, 5}, "with the button");
}

// The area looks for a camera when it is dragged and holds none yet. A failed search isn't
// remembered, so a camera added later is found, and 100 pixels turn it by 10 degrees.
TEST(NaskMobileUIDrag, WithoutACameraInTheSceneADragDoesNothing) {
  Engine engine;
  RegisterKit(engine);
  Nask_MobileUIDrag& area = engine.CreateGameObject("DragArea").AddComponent<Nask_MobileUIDrag>();
  PointerEventData e;
  e.delta = {100, 0};
  area.OnDrag(e);
  EXPECT_FALSE(area.cameraController);
  Nask_CameraController& camera = engine.CreateGameObject("Camera").AddComponent<Nask_CameraController>();
  area.OnDrag(e);
  EXPECT_FLOAT_EQ(camera.orbit.y, 10) << "found on the next drag";
}

}  // namespace
}  // namespace vel
