#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// Private to platform/multiplayer: HTTP requests and WebSocket connections on
// one event loop that the frame loop polls (no threads). Boost.Beast stays
// behind this interface.
namespace vel::net_io {

// host:port, taken from "ws://host:port", "http://host:port" or "host:port".
struct Address {
  std::string host;
  std::string port;
};
std::optional<Address> ParseAddress(std::string_view text);

struct HttpResult {
  bool ok = false;  // an answer arrived (any status)
  int status = 0;
  std::string body;
  std::string error;  // why no answer arrived
};

// One WebSocket connection. What happens on it queues up as events, taken
// with Next() after the loop has been polled.
class WebSocket {
public:
  struct Event {
    enum class Kind { Opened, Message, Closed } kind = Kind::Opened;
    std::string data;   // a message's bytes, or why it closed
    int closeCode = 0;  // the peer's close code; 0: the connection broke without one
  };
  virtual ~WebSocket() = default;
  virtual void Send(std::string bytes) = 0;  // binary; queued until open
  virtual void Close(int code) = 0;          // a close frame, then the end
  virtual void Abort() = 0;                  // the end at once, no close frame
  virtual std::optional<Event> Next() = 0;
  virtual bool ended() const = 0;
};

class NetLoop {
public:
  NetLoop();
  ~NetLoop();
  NetLoop(const NetLoop&) = delete;
  NetLoop& operator=(const NetLoop&) = delete;

  // Runs the handlers that are ready; never blocks.
  void Poll();
  // Runs handlers for up to `duration` (tools and tests that wait for the network).
  void RunFor(std::chrono::milliseconds duration);

  // POSTs a JSON body; `done` runs inside Poll() or RunFor().
  void PostJson(const Address& address, const std::string& target, std::string body, std::chrono::milliseconds timeout,
                std::function<void(HttpResult)> done);
  std::shared_ptr<WebSocket> OpenWebSocket(const Address& address, const std::string& target,
                                           std::chrono::milliseconds timeout);

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vel::net_io
