/*
 * Passes a quit asked of the device on to the engine at frame end, unless one is already pending,
 * whose code then stands.
 */
#include "platform/device/device_module.h"

#include "platform/core/engine.h"

namespace vel {

void DeviceModule::EndFrame(Engine& engine) {
  if (device_.quitRequested() && !engine.quitRequested()) engine.RequestQuit(device_.quitCode());
}

DeviceModule& RegisterDevice(Engine& engine) {
  if (DeviceModule* m = engine.GetModule<DeviceModule>()) return *m;
  return engine.AddModule<DeviceModule>();
}

Device& DeviceOf(Engine& engine) { return RegisterDevice(engine).device(); }

}  // namespace vel
