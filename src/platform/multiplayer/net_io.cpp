/*
 * Runs HTTP posts and WebSocket connections as chains of asynchronous steps on one Asio context,
 * whose handlers run only inside Poll() or RunFor(). Each step's handler holds a shared pointer to
 * its object and starts the next step. A post reports through its callback, while a socket queues
 * events that its user takes with Next().
 */
#include "platform/multiplayer/net_io.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

namespace vel::net_io {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using ErrorCode = beast::error_code;

std::optional<Address> ParseAddress(std::string_view text) {
  for (std::string_view scheme : {"ws://", "http://"}) {
    if (text.substr(0, scheme.size()) == scheme) text.remove_prefix(scheme.size());
  }
  if (const auto slash = text.find('/'); slash != std::string_view::npos) text = text.substr(0, slash);
  const auto colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 == text.size()) return std::nullopt;
  Address address{std::string(text.substr(0, colon)), std::string(text.substr(colon + 1))};
  for (char c : address.port) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  return address;
}

struct NetLoop::Impl {
  asio::io_context io;
};

namespace {

// One POST from resolve to the answer; keeps itself alive through its handlers.
class HttpCall : public std::enable_shared_from_this<HttpCall> {
public:
  HttpCall(asio::io_context& io, std::function<void(HttpResult)> done)
      : resolver_(io), stream_(io), done_(std::move(done)) {}

  void Start(const Address& address, const std::string& target, std::string body, std::chrono::milliseconds timeout) {
    request_ = {http::verb::post, target, 11};
    request_.set(http::field::host, address.host);
    request_.set(http::field::content_type, "application/json");
    request_.body() = std::move(body);
    // Derives the content length from the body, so it must come after the body is set.
    request_.prepare_payload();
    timeout_ = timeout;
    resolver_.async_resolve(address.host, address.port,
                            [self = shared_from_this()](ErrorCode ec, tcp::resolver::results_type results) {
                              self->OnResolved(ec, results);
                            });
  }

private:
  void OnResolved(ErrorCode ec, const tcp::resolver::results_type& results) {
    if (ec) return Finish("resolve: " + ec.message());
    // The deadline starts once the name is resolved and then covers connect, write and read
    // together, as it is not renewed between them.
    stream_.expires_after(timeout_);
    stream_.async_connect(results, [self = shared_from_this()](ErrorCode e, const tcp::endpoint&) {
      if (e) return self->Finish("connect: " + e.message());
      http::async_write(self->stream_, self->request_, [self](ErrorCode we, std::size_t) {
        if (we) return self->Finish("write: " + we.message());
        http::async_read(self->stream_, self->buffer_, self->response_, [self](ErrorCode re, std::size_t) {
          if (re) return self->Finish("read: " + re.message());
          // A complete answer counts as a success whatever its status, so the callback has to look
          // at the code: a 404 arrives as true with 404.
          HttpResult result{true, static_cast<int>(self->response_.result_int()), self->response_.body(), {}};
          ErrorCode ignored;
          self->stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
          self->done_(std::move(result));
        });
      });
    });
  }

  void Finish(std::string error) { done_(HttpResult{false, 0, {}, std::move(error)}); }

  tcp::resolver resolver_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  http::request<http::string_body> request_;
  http::response<http::string_body> response_;
  std::chrono::milliseconds timeout_{10000};
  std::function<void(HttpResult)> done_;
};

class BeastWebSocket final : public WebSocket, public std::enable_shared_from_this<BeastWebSocket> {
public:
  explicit BeastWebSocket(asio::io_context& io) : resolver_(io), ws_(io) {}

  void Start(const Address& address, const std::string& target, std::chrono::milliseconds timeout) {
    host_ = address.host + ":" + address.port;
    target_ = target;
    timeout_ = timeout;
    resolver_.async_resolve(address.host, address.port,
                            [self = shared_from_this()](ErrorCode ec, tcp::resolver::results_type results) {
                              if (ec) return self->End(0, "resolve: " + ec.message());
                              self->Connect(results);
                            });
  }

  // Messages sent before the handshake is done wait in outbox_ and go out after it; once the
  // socket has ended they are dropped.
  void Send(std::string bytes) override {
    if (ended_) return;
    outbox_.push_back(std::move(bytes));
    if (open_) Write();
  }

  void Close(int code) override {
    if (ended_ || closing_) return;
    closing_ = true;
    // Before the handshake there is no WebSocket session to close politely, so the socket is cut.
    if (!open_) return Abort();
    outbox_.clear();
    if (writing_) {
      closeAfterWrite_ = code;
      return;
    }
    StartClose(code);
  }

  void Abort() override {
    if (ended_) return;
    ErrorCode ignored;
    // Pending operations fail because of this, but their handlers run later from the loop. By then
    // End() has recorded "aborted" and ignores their errors.
    beast::get_lowest_layer(ws_).socket().close(ignored);
    End(0, "aborted");
  }

  // Events can still be waiting when ended() is already true, so a caller should read until this
  // returns none.
  std::optional<Event> Next() override {
    if (events_.empty()) return std::nullopt;
    Event e = std::move(events_.front());
    events_.pop_front();
    return e;
  }

  bool ended() const override { return ended_; }

private:
  void Connect(const tcp::resolver::results_type& results) {
    // One deadline covers both the connect and the handshake; it is lifted only when the socket
    // opens.
    beast::get_lowest_layer(ws_).expires_after(timeout_);
    beast::get_lowest_layer(ws_).async_connect(
        results, [self = shared_from_this()](ErrorCode ec, const tcp::endpoint&) {
          if (ec) return self->End(0, "connect: " + ec.message());
          // Abort() may have ended the socket while this step was under way; going on could report
          // it as opened after it was closed.
          if (self->ended_) return;
          beast::get_lowest_layer(self->ws_).socket().set_option(tcp::no_delay(true));
          self->ws_.binary(true);
          // The limit is 1,048,576 bytes; a longer message fails the read, which ends the
          // connection.
          self->ws_.read_message_max(1 << 20);
          self->ws_.async_handshake(self->host_, self->target_, [self](ErrorCode he) {
            if (he) return self->End(0, "handshake: " + he.message());
            if (self->ended_) return;
            // From here the rooms protocol's heartbeats watch the connection.
            beast::get_lowest_layer(self->ws_).expires_never();
            self->open_ = true;
            self->events_.push_back(Event{Event::Kind::Opened, {}, 0});
            self->Read();
            if (self->closing_) return self->StartClose(websocket::close_code::normal);
            if (!self->outbox_.empty()) self->Write();
          });
        });
  }

  void Read() {
    ws_.async_read(buffer_, [self = shared_from_this()](ErrorCode ec, std::size_t) {
      if (ec) {
        // The peer's close code has a meaning only after a close handshake; other failures report
        // 0.
        const int code = self->ws_.reason().code;
        return self->End(ec == websocket::error::closed ? code : 0, ec.message());
      }
      self->events_.push_back(Event{Event::Kind::Message, beast::buffers_to_string(self->buffer_.data()), 0});
      // The buffer keeps its bytes until they are consumed, so without this the next message would
      // be appended to this one.
      self->buffer_.consume(self->buffer_.size());
      self->Read();
    });
  }

  void Write() {
    // The stream allows one write at a time. When Send() calls this during a write it returns at
    // once, and the write's handler calls it again for the next message.
    if (writing_ || outbox_.empty() || ended_) return;
    writing_ = true;
    ws_.async_write(asio::buffer(outbox_.front()), [self = shared_from_this()](ErrorCode ec, std::size_t) {
      self->writing_ = false;
      if (ec) return self->End(0, "write: " + ec.message());
      if (!self->outbox_.empty()) self->outbox_.pop_front();
      if (self->closeAfterWrite_) return self->StartClose(*self->closeAfterWrite_);
      self->Write();
    });
  }

  void StartClose(int code) {
    closeAfterWrite_.reset();
    // The peer's close frame ends the read loop; a peer that never answers is cut off.
    beast::get_lowest_layer(ws_).expires_after(std::chrono::seconds(2));
    ws_.async_close(websocket::close_reason(static_cast<std::uint16_t>(code)), [self = shared_from_this()](ErrorCode) {
      ErrorCode ignored;
      beast::get_lowest_layer(self->ws_).socket().close(ignored);
    });
  }

  void End(int code, std::string why) {
    // A failure can reach this from several handlers. The first cause wins, and the user sees a
    // single Closed event.
    if (ended_) return;
    ended_ = true;
    open_ = false;
    outbox_.clear();
    events_.push_back(Event{Event::Kind::Closed, std::move(why), code});
  }

  tcp::resolver resolver_;
  websocket::stream<beast::tcp_stream> ws_;
  beast::flat_buffer buffer_;
  std::string host_;
  std::string target_;
  std::chrono::milliseconds timeout_{10000};
  std::deque<std::string> outbox_;
  std::deque<Event> events_;
  bool open_ = false;
  bool writing_ = false;
  bool closing_ = false;
  bool ended_ = false;
  std::optional<int> closeAfterWrite_;
};

}  // namespace

NetLoop::NetLoop() : impl_(std::make_unique<Impl>()) {}
NetLoop::~NetLoop() = default;

void NetLoop::Poll() {
  // Runs the handlers that are ready, without waiting. The context stops when it runs out of work,
  // and without the restart later calls would run nothing.
  impl_->io.poll();
  impl_->io.restart();
}

void NetLoop::RunFor(std::chrono::milliseconds duration) {
  // Waits up to `duration` for handlers, but returns early when no work is left.
  impl_->io.run_for(duration);
  impl_->io.restart();
}

void NetLoop::PostJson(const Address& address, const std::string& target, std::string body,
                       std::chrono::milliseconds timeout, std::function<void(HttpResult)> done) {
  // The pending handlers keep the call alive after this pointer is gone. `done` runs from a later
  // Poll() or RunFor(), not within this function.
  std::make_shared<HttpCall>(impl_->io, std::move(done))->Start(address, target, std::move(body), timeout);
}

std::shared_ptr<WebSocket> NetLoop::OpenWebSocket(const Address& address, const std::string& target,
                                                  std::chrono::milliseconds timeout) {
  // Handed out before anything is connected, so a failure to connect arrives as a Closed event and
  // not as a null pointer.
  auto socket = std::make_shared<BeastWebSocket>(impl_->io);
  socket->Start(address, target, timeout);
  return socket;
}

}  // namespace vel::net_io
