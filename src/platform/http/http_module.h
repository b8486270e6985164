#pragma once

#include "platform/core/engine_module.h"
#include "platform/http/http_client.h"

namespace vel {

class Engine;

// The game's HTTP client, polled at the start of every frame so that finished requests
// resume their routines before the frame's updates.
class HttpModule final : public EngineModule {
public:
  HttpClient& client() { return client_; }
  void EarlyUpdate(Engine&) override { client_.Poll(); }

private:
  HttpClient client_;
};

// Adds the HTTP module (once).
HttpModule& RegisterHttp(Engine& engine);

}  // namespace vel
