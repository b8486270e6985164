#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vel {

enum class HttpMethod { Get, Head, Post, Patch, Delete };

enum class WebRequestResult {
  InProgress,          // not sent yet, or its completion has not been seen by HttpClient::Poll
  Success,             // an answer with a 2xx status
  ConnectionError,     // no answer: refused, unreachable, timed out, aborted, cut off
  ProtocolError,       // an answer outside 2xx (redirects are not followed)
  DataProcessingError  // an answer that could not be taken in (too large, bad encoding)
};

// One HTTP request and, once done, its answer. Single use: made, configured, sent once through an
// HttpClient. It owns its transfer: destroying it (or assigning over it) while in flight removes
// the transfer, and its completion callback is then never called.
class WebRequest {
public:
  // Used when no time-out is set: a request never waits without limit.
  static constexpr int kDefaultTimeoutSeconds = 30;
  // Larger answers fail with DataProcessingError.
  static constexpr std::size_t kMaxResponseBytes = 64u << 20;

  WebRequest(HttpMethod method, std::string url);
  static WebRequest Get(std::string url);
  static WebRequest Head(std::string url);
  static WebRequest Post(std::string url, std::string body, std::string contentType = "application/json");
  static WebRequest Patch(std::string url, std::string body, std::string contentType = "application/json");
  static WebRequest Delete(std::string url);

  WebRequest(WebRequest&& other) noexcept;
  WebRequest& operator=(WebRequest&& other) noexcept;
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;
  ~WebRequest();

  // --- Before sending.
  // Sets a request header, replacing an earlier one of the same name (any case). False (logged,
  // nothing set) for a name that is not an HTTP token or a value holding CR, LF or NUL.
  bool SetRequestHeader(std::string_view name, std::string_view value);
  // The body (sent with POST, PATCH and DELETE) and its Content-Type, unless a "Content-Type"
  // request header is set.
  void SetBody(std::string body, std::string contentType = "application/json");
  // Whole seconds for the whole exchange; 0 (the default) or less means kDefaultTimeoutSeconds.
  void SetTimeout(int seconds);
  int timeout() const;
  // Called once from HttpClient::Poll when the request is done (also after an Abort), with this
  // request. Set after the completion was delivered, it is called at once.
  void OnDone(std::function<void(const WebRequest&)> callback);

  HttpMethod method() const;
  const std::string& url() const;

  // --- After completion.
  bool isDone() const;
  WebRequestResult result() const;
  long responseCode() const;         // 0 when no answer came
  const std::string& text() const;   // the answer's body, for every result
  const std::string& error() const;  // empty on Success
  // The first answer header of that name (any case).
  std::optional<std::string> GetResponseHeader(std::string_view name) const;
  const std::vector<std::pair<std::string, std::string>>& responseHeaders() const;

  // Stops the transfer. The request is done at once with ConnectionError and "Request aborted";
  // OnDone runs at the next Poll. No effect on a request already done.
  void Abort();

  struct State;

private:
  friend class HttpClient;
  void Release();
  std::shared_ptr<State> state_;
};

const char* ToString(WebRequestResult result);

}  // namespace vel
