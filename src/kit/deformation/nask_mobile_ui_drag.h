#pragma once

#include "kit/deformation/nask_camera_controller.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/ui/pointer_handlers.h"

namespace vel {

// A screen area whose drags turn the demo's camera; the camera is found in the scene on the
// first drag. Without one, drags do nothing.
class Nask_MobileUIDrag : public Component, public DragHandler {
public:
  Ref<Nask_CameraController> cameraController;

  void OnDrag(const PointerEventData& e) override;

  void Visit(FieldVisitor& v) override { v("cameraController", cameraController); }
};

}  // namespace vel
