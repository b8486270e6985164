#pragma once

#include <cstddef>
#include <memory>

#include "platform/http/web_request.h"

namespace vel {

// Runs web requests on the calling thread. The frame loop calls Poll() once per frame; Poll never
// blocks. Several requests may be in flight at once; each completes, and runs its OnDone
// callback, inside a Poll.
class HttpClient {
public:
  HttpClient();
  ~HttpClient();  // requests still in flight end with ConnectionError, without callbacks
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Starts the request. False (logged) when it was sent before. Problems setting the transfer up
  // are reported as the request's result at the next Poll.
  bool Send(WebRequest& request);

  // Moves every transfer on as far as it can without waiting, then completes the finished ones.
  void Poll();

  // Requests sent whose completion has not been delivered by Poll yet.
  std::size_t inFlight() const;

  // Blocks until a transfer has something to do, at most maxMilliseconds. For tests and tools:
  // the game never waits.
  void WaitForActivity(int maxMilliseconds);

  struct Core;

private:
  std::shared_ptr<Core> core_;
};

// Polls until nothing is in flight (true) or maxSeconds have passed (false), sleeping in between
// on the transfers' sockets. For tests and tools.
bool WaitAll(HttpClient& client, double maxSeconds);

}  // namespace vel
