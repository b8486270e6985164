/*
 * Renders the camera on the same object a single time at start; without a camera it logs a warning
 * and draws nothing.
 */
#include "rooms/minimap_picture.h"

#include "platform/core/game_object.h"
#include "platform/log/log.h"
#include "platform/render/camera.h"

namespace vel {

void MinimapPicture::Start() {
  Camera* camera = gameObject().GetComponent<Camera>();
  if (!camera) {
    Debug::LogWarning("[Minimap] " + gameObject().name() + " no tiene cámara: el mapa queda vacío");
    return;
  }
  camera->Render();
}

}  // namespace vel
