#pragma once

#include <string>

#include "platform/core/version.h"

namespace vel {

// Where and as what a client connects. A cluster (app id, version, region) is
// a world of its own: clients in different clusters never see each other.
struct ConnectSettings {
  std::string appId = "veldarra";
  std::string appVersion = kGameVersion;
  std::string fixedRegion;    // empty: the region with the best ping
  bool useNameServer = true;  // with no fixed region, report the region list first
  std::string userId;         // empty: the server assigns one
};

// One region of the service and the round trip measured to it.
struct RegionPing {
  std::string code;
  int pingMs = 0;
};

}  // namespace vel
