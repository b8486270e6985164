#pragma once
// A machine for Device tests: environment, files, links and interfaces set by the test.
#include <map>
#include <string>
#include <vector>

#include "platform/device/device.h"

namespace vel::testing_device {

struct FakeMachine {
  std::map<std::string, std::string, std::less<>> env;
  std::map<std::string, std::string> files;
  std::map<std::string, std::string> links;
  std::vector<NetworkInterface> interfaces;

  // The host reads this machine; it must outlive every Device made with it.
  DeviceHost Host() const {
    DeviceHost host;
    host.getEnv = [this](std::string_view name) -> std::optional<std::string> {
      auto it = env.find(name);
      if (it == env.end()) return std::nullopt;
      return it->second;
    };
    host.readFile = [this](const std::string& path) -> std::optional<std::string> {
      auto it = files.find(path);
      if (it == files.end()) return std::nullopt;
      return it->second;
    };
    host.readLink = [this](const std::string& path) -> std::optional<std::string> {
      auto it = links.find(path);
      if (it == links.end()) return std::nullopt;
      return it->second;
    };
    host.networkInterfaces = [this] { return interfaces; };
    return host;
  }
};

}  // namespace vel::testing_device
