// The request form on the wire: what each kind of database request carries.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "backend/database_request.h"
#include "platform/http/http_client.h"

namespace vel {
namespace {

// Takes one request on a loopback port and answers "[]"; everything in one thread, driven
// between the client's polls.
class OneRequestListener {
public:
  // A port of zero in the address lets the kernel pick a free one, and getsockname reads back
  // which it chose. If bind or listen fails, port_ stays 0, which the test asserts against before
  // it builds a client.
  OneRequestListener() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener_, 4) != 0)
      return;
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // The same thread drives the client, so a blocking accept would stall the very side it waits
    // for. Non-blocking, accept returns -1 until a connection is there and Capture simply tries
    // again on its next turn.
    fcntl(listener_, F_SETFL, O_NONBLOCK);
  }
  ~OneRequestListener() {
    if (connection_ >= 0) close(connection_);
    if (listener_ >= 0) close(listener_);
  }
  int port() const { return port_; }

  // Runs the client until the request is captured and answered; the raw request text.
  std::string Capture(HttpClient& client, WebRequest& request) {
    // Bounds the loop if the client never finishes. Whatever text arrived by then is still
    // returned, and the caller finds the failure through request.isDone().
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!request.isDone() && std::chrono::steady_clock::now() < deadline) {
      client.Poll();
      if (connection_ < 0) {
        connection_ = accept(listener_, nullptr, nullptr);
        if (connection_ >= 0) fcntl(connection_, F_SETFL, O_NONBLOCK);
      }
      // Once the answer is out nothing more is read, so data_ keeps the text of a single request.
      if (connection_ >= 0 && !answered_) Read();
      client.WaitForActivity(5);
    }
    return data_;
  }

private:
  // Takes what the socket has now and answers only when the request is complete. An early return
  // is normal: data_ keeps the partial text and the next call from Capture continues it.
  void Read() {
    char buffer[4096];
    ssize_t n;
    while ((n = recv(connection_, buffer, sizeof buffer, 0)) > 0) data_.append(buffer, static_cast<size_t>(n));
    const size_t end = data_.find("\r\n\r\n");
    if (end == std::string::npos) return;
    // Stays 0 for a request without a Content-Length header, which is then complete at the blank
    // line.
    size_t length = 0;
    // The position must lie before the blank line, so the same words inside a body are not taken
    // for the header. The 16 added below is the length of "Content-Length: ".
    if (size_t at = data_.find("Content-Length: "); at != std::string::npos && at < end)
      length = std::stoul(data_.substr(at + 16));
    // The 4 is the blank line's own "\r\n\r\n". For the body {"a":1} the length is 7, so the
    // answer waits for end + 11 bytes.
    if (data_.size() < end + 4 + length) return;
    const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n[]";
    // With MSG_NOSIGNAL a connection the client already closed gives an error here instead of a
    // SIGPIPE that would end the test process.
    send(connection_, reply.data(), reply.size(), MSG_NOSIGNAL);
    answered_ = true;
  }

  int listener_ = -1;
  int connection_ = -1;
  int port_ = 0;
  bool answered_ = false;
  std::string data_;
};

// The line break on both sides makes this a match of the whole header line: "apikey: the-key" does
// not match a longer value. The comparison is case-sensitive.
bool HasHeader(const std::string& raw, const std::string& line) {
  return raw.find("\r\n" + line + "\r\n") != std::string::npos;
}
// Finds a header whatever its value. Together with HasHeader it shows that a request expected to
// have no Authorization carries none at all, not merely a different one.
bool HasHeaderName(const std::string& raw, const std::string& name) {
  return raw.find("\r\n" + name + ":") != std::string::npos;
}

TEST(RequestForm, EachKindCarriesItsHeadersAndBody) {
  struct Case {
    const char* what;
    bool networkCheck;
    // Used only when networkCheck is false; the network check leaves it empty, so the body
    // comparison is skipped for it.
    DatabaseRequest request;
    const char* requestLine;
    bool authorization, contentType, prefer;
  };
  const Case cases[] = {
      {"network check", true, {}, "HEAD /rest/v1/ HTTP/1.1", false, false, false},
      {"reading",
       false,
       {HttpMethod::Get, "users", "id=eq.3&select=oro,silver", std::nullopt, 10, false},
       "GET /rest/v1/users?id=eq.3&select=oro,silver HTTP/1.1",
       true,
       false,
       false},
      {"row creation",
       false,
       {HttpMethod::Post, "users", "", std::string(R"({"a":1})"), 0, true},
       "POST /rest/v1/users HTTP/1.1",
       true,
       true,
       true},
      {"row update",
       false,
       {HttpMethod::Patch, "users", "id=eq.3", std::string(R"({"oro":1})"), 15, false},
       "PATCH /rest/v1/users?id=eq.3 HTTP/1.1",
       true,
       true,
       false},
  };
  for (const Case& c : cases) {
    // A new listener and client for each case, because a listener takes one connection and keeps
    // its text.
    OneRequestListener listener;
    ASSERT_GT(listener.port(), 0);
    const DatabaseConnection connection{"http://127.0.0.1:" + std::to_string(listener.port()), "the-key"};
    HttpClient client;
    WebRequest request = c.networkCheck ? MakeNetworkCheck(connection) : MakeDatabaseRequest(connection, c.request);
    ASSERT_TRUE(client.Send(request));
    const std::string raw = listener.Capture(client, request);
    ASSERT_TRUE(request.isDone()) << c.what;
    EXPECT_EQ(request.result(), WebRequestResult::Success) << c.what << ": " << request.error();
    EXPECT_EQ(raw.substr(0, raw.find("\r\n")), c.requestLine) << c.what;
    EXPECT_TRUE(HasHeader(raw, "apikey: the-key")) << c.what;
    EXPECT_EQ(HasHeader(raw, "Authorization: Bearer the-key"), c.authorization) << c.what;
    EXPECT_EQ(HasHeaderName(raw, "Authorization"), c.authorization) << c.what;
    EXPECT_EQ(HasHeader(raw, "Content-Type: application/json"), c.contentType) << c.what;
    EXPECT_EQ(HasHeader(raw, "Prefer: return=representation"), c.prefer) << c.what;
    if (c.request.body) {
      EXPECT_EQ(raw.substr(raw.find("\r\n\r\n") + 4), *c.request.body) << c.what;
    }
  }
}

TEST(RequestForm, TimeOutsAreWholeSecondsWithAFiniteDefault) {
  // These requests are only built and never sent, so nothing has to listen on this port.
  const DatabaseConnection connection{"http://127.0.0.1:9", "k"};
  EXPECT_EQ(MakeNetworkCheck(connection).timeout(), 5);
  EXPECT_EQ(
      MakeDatabaseRequest(connection, {HttpMethod::Patch, "users", "id=eq.1", std::string("{}"), 15, false}).timeout(),
      15);
  // "No time-out" still ends: the client's default.
  EXPECT_EQ(MakeDatabaseRequest(connection, {HttpMethod::Post, "users", "", std::string("{}"), 0, true}).timeout(),
            WebRequest::kDefaultTimeoutSeconds);
}

}  // namespace
}  // namespace vel
