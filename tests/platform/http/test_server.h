#pragma once

// A small HTTP/1.1 server on 127.0.0.1 for the client tests. It runs in a forked child process
// (one grandchild per connection, so slow answers do not hold others up) and is killed with its
// whole process group when the object goes. It stops by itself after a minute in any case.
// Each finished answer (sent, or given up on because the client went) is signalled on a pipe, so a
// test waits for the server instead of sleeping: WaitAnswered.
//
// Routes (the query is ignored for routing):
//   /echo           200; the body tells what arrived: "METHOD TARGET\n", "Name: value\n" per
//                   header, "\n", then the body. Answer headers X-Method and X-Reply: hello.
//   /status/N       status N (404, 500, 401, 201, 204, 301, ...) with body "status N"
//   /slow/MS        waits MS milliseconds, then answers 200 "slow MS"
//   /silent         reads the request and never answers (closes after 10 s)
//   /drop           closes the connection without an answer
//   /bytes/N        200 with N bytes of 'x'
//   /utf8           200, UTF-8 text

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace vel::test {

inline constexpr const char* kUtf8Body =
    "\xc3\xb1"
    "and\xc3\xba \xf0\x9f\xa6\x96 \"dino\"";

class TestServer {
public:
  TestServer() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 64) != 0) {
      close(fd);
      return;
    }
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    int answered[2];
    if (pipe(answered) != 0) {
      close(fd);
      port_ = 0;
      return;
    }
    pid_ = fork();
    if (pid_ == 0) {
      setpgid(0, 0);
      close(answered[0]);
      Serve(fd, answered[1]);
      _exit(0);
    }
    if (pid_ > 0) setpgid(pid_, pid_);
    close(fd);
    close(answered[1]);
    answered_ = answered[0];
  }

  ~TestServer() {
    if (pid_ > 0) {
      kill(-pid_, SIGKILL);
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (answered_ >= 0) close(answered_);
  }

  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  bool running() const { return pid_ > 0 && port_ != 0; }
  std::string Url(std::string_view pathAndQuery) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(pathAndQuery);
  }

  // Waits until `count` more answers have been finished (the budget only stops a broken test).
  bool WaitAnswered(int count, int budgetMs = 10000) {
    while (count > 0) {
      pollfd p{answered_, POLLIN, 0};
      if (poll(&p, 1, budgetMs) != 1) return false;
      char signals[16];
      ssize_t n = read(answered_, signals, static_cast<std::size_t>(std::min(count, 16)));
      if (n <= 0) return false;
      count -= static_cast<int>(n);
    }
    return true;
  }

  // A port on which nothing listens (bound, then released).
  static int ClosedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
  }

private:
  static void Serve(int listener, int answered) {
    signal(SIGCHLD, SIG_IGN);  // connection handlers reap themselves
    alarm(60);                 // never outlive the test run
    for (;;) {
      int connection = accept(listener, nullptr, nullptr);
      if (connection < 0) continue;
      pid_t handler = fork();
      if (handler == 0) {
        close(listener);
        Handle(connection);
        const char signal = 1;
        if (write(answered, &signal, 1) != 1) _exit(1);
        _exit(0);
      }
      close(connection);
    }
  }

  static bool SendAll(int fd, std::string_view data) {
    while (!data.empty()) {
      ssize_t n = send(fd, data.data(), data.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  static const char* Reason(int status) {
    switch (status) {
      case 200: return "OK";
      case 201: return "Created";
      case 204: return "No Content";
      case 301: return "Moved Permanently";
      case 401: return "Unauthorized";
      case 404: return "Not Found";
      case 409: return "Conflict";
      case 500: return "Internal Server Error";
      default: return "Other";
    }
  }

  static void Answer(int fd, int status, const std::string& body, const std::string& extraHeaders, bool head) {
    std::string out = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) + "\r\n";
    if (status != 204) out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    out += "Connection: close\r\n" + extraHeaders + "\r\n";
    if (!head && status != 204) out += body;
    SendAll(fd, out);
    shutdown(fd, SHUT_WR);
    char drain[256];
    while (recv(fd, drain, sizeof drain, 0) > 0) {}
    close(fd);
  }

  static void Handle(int fd) {
    std::string data;
    char buffer[4096];
    std::size_t end = std::string::npos;
    while ((end = data.find("\r\n\r\n")) == std::string::npos) {
      ssize_t n = recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0 || data.size() > (1u << 20)) {
        close(fd);
        return;
      }
      data.append(buffer, static_cast<std::size_t>(n));
    }
    std::string head = data.substr(0, end);
    std::string body = data.substr(end + 4);

    std::size_t lineEnd = head.find("\r\n");
    std::string requestLine = head.substr(0, lineEnd);
    std::string method = requestLine.substr(0, requestLine.find(' '));
    std::size_t targetStart = requestLine.find(' ') + 1;
    std::string target = requestLine.substr(targetStart, requestLine.find(' ', targetStart) - targetStart);
    std::string path = target.substr(0, target.find('?'));

    std::string headerEcho;
    std::size_t contentLength = 0;
    std::size_t at = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    while (at < head.size()) {
      std::size_t next = head.find("\r\n", at);
      if (next == std::string::npos) next = head.size();
      std::string line = head.substr(at, next - at);
      at = next + 2;
      std::size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      std::string name = line.substr(0, colon);
      std::string value = line.substr(colon + 1);
      while (!value.empty() && value.front() == ' ') value.erase(0, 1);
      headerEcho += name + ": " + value + "\n";
      if (strcasecmp(name.c_str(), "Content-Length") == 0) contentLength = std::strtoul(value.c_str(), nullptr, 10);
    }
    while (body.size() < contentLength) {
      ssize_t n = recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      body.append(buffer, static_cast<std::size_t>(n));
    }
    bool isHead = method == "HEAD";

    if (path == "/echo") {
      Answer(fd, 200, method + " " + target + "\n" + headerEcho + "\n" + body,
             "Content-Type: text/plain\r\nX-Method: " + method + "\r\nX-Reply: hello\r\n", isHead);
    } else if (path.starts_with("/status/")) {
      int status = std::atoi(path.c_str() + 8);
      std::string extra = status == 301 ? "Location: /echo\r\n" : "";
      Answer(fd, status, "status " + std::to_string(status), extra, isHead);
    } else if (path.starts_with("/slow/")) {
      int ms = std::atoi(path.c_str() + 6);
      usleep(static_cast<useconds_t>(ms) * 1000);
      Answer(fd, 200, "slow " + std::to_string(ms), "", isHead);
    } else if (path == "/silent") {
      sleep(10);
      close(fd);
    } else if (path == "/drop") {
      close(fd);
    } else if (path.starts_with("/bytes/")) {
      Answer(fd, 200, std::string(std::strtoul(path.c_str() + 7, nullptr, 10), 'x'), "", isHead);
    } else if (path == "/utf8") {
      Answer(fd, 200, kUtf8Body, "Content-Type: text/plain; charset=utf-8\r\n", isHead);
    } else {
      Answer(fd, 404, "no route", "", isHead);
    }
  }

  int port_ = 0;
  pid_t pid_ = -1;
  int answered_ = -1;  // read end of the answer signals
};

}  // namespace vel::test
