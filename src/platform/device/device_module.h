#pragma once

#include "platform/core/engine_module.h"
#include "platform/device/device.h"

namespace vel {

class Engine;

// The device services as the game reaches them: engine.GetModule<DeviceModule>()->device().
// A quit asked of the device ends the frame loop after the current frame.
class DeviceModule final : public EngineModule {
public:
  DeviceModule() = default;
  DeviceModule(DeviceHost host, DeviceClock clock) : device_(std::move(host), std::move(clock)) {}
  Device& device() { return device_; }
  void EndFrame(Engine& engine) override;

private:
  Device device_;
};

// Adds the device module (once).
DeviceModule& RegisterDevice(Engine& engine);
// The engine's device services; they are added on first use.
Device& DeviceOf(Engine& engine);

}  // namespace vel
