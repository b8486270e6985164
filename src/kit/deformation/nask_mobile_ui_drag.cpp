/*
 * Forwards drag events to the camera controller; a failed lookup is tried again on the next drag,
 * since the reference stays empty.
 */
#include "kit/deformation/nask_mobile_ui_drag.h"

#include "kit/deformation/nask_camera_controller.h"
#include "platform/core/engine.h"

namespace vel {

void Nask_MobileUIDrag::OnDrag(const PointerEventData& e) {
  if (!cameraController) cameraController = engine().FindObjectOfType<Nask_CameraController>();
  if (Nask_CameraController* camera = cameraController.get()) camera->OnDrag(e);
}

}  // namespace vel
