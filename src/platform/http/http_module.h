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
  // Scripted runs on a stepped clock: while requests are in flight each frame first waits a
  // little real time for them, so that a reply takes about the same game time however fast
  // the frames are stepped.
  void SetWaitForRequestsEachFrame(bool wait) { waitEachFrame_ = wait; }
  void EarlyUpdate(Engine&) override {
    if (waitEachFrame_ && client_.inFlight() > 0) client_.WaitForActivity(kFrameWaitMilliseconds);
    client_.Poll();
  }

private:
  static constexpr int kFrameWaitMilliseconds = 10;
  HttpClient client_;
  bool waitEachFrame_ = false;
};

// Adds the HTTP module (once).
HttpModule& RegisterHttp(Engine& engine);

}  // namespace vel
