#include "app/registration.h"

#include "platform/audio/audio_module.h"
#include "platform/core/engine.h"
#include "platform/device/device_module.h"
#include "platform/http/http_module.h"

namespace vel {

void RegisterGame(Engine& engine) {
  RegisterDevice(engine);
  RegisterHttp(engine);
  RegisterAudio(engine);
}

}  // namespace vel
