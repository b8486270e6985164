#include "app/registration.h"

#include "backend/backend_registration.h"
#include "platform/ads/ads_module.h"
#include "platform/animation/animation_module.h"
#include "platform/audio/audio_module.h"
#include "platform/core/engine.h"
#include "platform/device/device_module.h"
#include "platform/http/http_module.h"
#include "platform/multiplayer/rooms_module.h"
#include "platform/render/render_module.h"

namespace vel {

void RegisterGame(Engine& engine) {
  RegisterDevice(engine);
  RegisterHttp(engine);
  RegisterRender(engine);
  RegisterAnimation(engine);
  RegisterAudio(engine);
  RegisterRooms(engine);
  RegisterAds(engine);
  RegisterBackend(engine);
}

}  // namespace vel
