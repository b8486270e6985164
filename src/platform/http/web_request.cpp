/*
 * Keeps a request and its answer in one shared state object, which an HttpClient also references
 * while the transfer runs. The setters fill that state before sending, and the getters read what
 * the client has written into it. The state's owner pointer names the WebRequest that holds it
 * now: moving updates it, and Release clears it so that no callback reaches a request that is
 * gone. Release and Abort both take a running transfer off the client before failing the state,
 * because Fail frees the curl handle that the lookup needs.
 */
#include "platform/http/web_request.h"

#include <cctype>

#include "platform/http/internal_log.h"
#include "platform/http/request_state.h"

namespace vel {

namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// RFC 9110 token characters.
bool IsToken(std::string_view name) {
  if (name.empty()) return false;
  for (char ch : name) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (std::isalnum(c)) continue;
    if (std::string_view("!#$%&'*+-.^_`|~").find(ch) == std::string_view::npos) return false;
  }
  return true;
}

// The getters return references, so a moved-from request without a state needs lasting empty
// objects to refer to.
const std::string kEmpty;
const std::vector<std::pair<std::string, std::string>> kNoHeaders;

}  // namespace

WebRequest::WebRequest(HttpMethod method, std::string url) : state_(std::make_shared<State>()) {
  state_->method = method;
  state_->url = std::move(url);
  state_->owner = this;
}

WebRequest WebRequest::Get(std::string url) { return WebRequest(HttpMethod::Get, std::move(url)); }
WebRequest WebRequest::Head(std::string url) { return WebRequest(HttpMethod::Head, std::move(url)); }
WebRequest WebRequest::Delete(std::string url) { return WebRequest(HttpMethod::Delete, std::move(url)); }

WebRequest WebRequest::Post(std::string url, std::string body, std::string contentType) {
  WebRequest request(HttpMethod::Post, std::move(url));
  request.SetBody(std::move(body), std::move(contentType));
  return request;
}

WebRequest WebRequest::Patch(std::string url, std::string body, std::string contentType) {
  WebRequest request(HttpMethod::Patch, std::move(url));
  request.SetBody(std::move(body), std::move(contentType));
  return request;
}

// Only the pointer to the state moves, so a transfer in flight goes on and curl's pointers into
// the state stay valid.
WebRequest::WebRequest(WebRequest&& other) noexcept : state_(std::move(other.state_)) {
  if (state_) state_->owner = this;
}

WebRequest& WebRequest::operator=(WebRequest&& other) noexcept {
  // Without this test, assigning a request to itself would release the very state it is about to
  // take.
  if (this != &other) {
    Release();
    state_ = std::move(other.state_);
    if (state_) state_->owner = this;
  }
  return *this;
}

WebRequest::~WebRequest() { Release(); }

void WebRequest::Release() {
  if (!state_) return;
  // Notify may still hold this state in the batch it is delivering; with owner and callback
  // cleared it makes no call.
  state_->owner = nullptr;
  state_->callback = nullptr;
  if (state_->phase == RequestPhase::InFlight) {
    if (auto client = state_->client.lock()) client->Remove(*state_);
    state_->Fail(WebRequestResult::ConnectionError, "Request abandoned");
  }
  state_.reset();
}

bool WebRequest::SetRequestHeader(std::string_view name, std::string_view value) {
  if (!IsToken(name)) {
    internal::LogWarning("HTTP request header refused: the name is not a valid header name");
    return false;
  }
  // The explicit length 3 keeps the NUL in the set. A line break would end the header early and
  // let the rest pass as another header.
  if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
    internal::LogWarning("HTTP request header refused: the value of \"" + std::string(name) +
                         "\" holds a line break or NUL");
    return false;
  }
  for (auto& [existing, existingValue] : state_->headers) {
    if (EqualsIgnoringCase(existing, name)) {
      // The name is replaced too, so the latest spelling is the one sent.
      existing = name;
      existingValue = value;
      return true;
    }
  }
  state_->headers.emplace_back(name, value);
  return true;
}

void WebRequest::SetBody(std::string body, std::string contentType) {
  state_->body = std::move(body);
  state_->contentType = std::move(contentType);
  // Recorded even for an empty body: it decides whether DELETE sends one and whether contentType
  // is used.
  state_->hasBody = true;
}

void WebRequest::SetTimeout(int seconds) { state_->timeoutSeconds = seconds; }
int WebRequest::timeout() const { return state_->timeoutSeconds; }

void WebRequest::OnDone(std::function<void(const WebRequest&)> callback) {
  // Notify skips a state already marked as notified, so a callback stored now would not run.
  if (state_->notified) {
    if (callback) callback(*this);
    return;
  }
  state_->callback = std::move(callback);
}

HttpMethod WebRequest::method() const { return state_->method; }
const std::string& WebRequest::url() const { return state_ ? state_->url : kEmpty; }

bool WebRequest::isDone() const { return state_ && state_->phase == RequestPhase::Done; }
WebRequestResult WebRequest::result() const { return state_ ? state_->result : WebRequestResult::InProgress; }
long WebRequest::responseCode() const { return state_ ? state_->responseCode : 0; }
const std::string& WebRequest::text() const { return state_ ? state_->text : kEmpty; }
const std::string& WebRequest::error() const { return state_ ? state_->error : kEmpty; }

const std::vector<std::pair<std::string, std::string>>& WebRequest::responseHeaders() const {
  return state_ ? state_->responseHeaders : kNoHeaders;
}

std::optional<std::string> WebRequest::GetResponseHeader(std::string_view name) const {
  for (const auto& [key, value] : responseHeaders()) {
    if (EqualsIgnoringCase(key, name)) return value;
  }
  return std::nullopt;
}

void WebRequest::Abort() {
  if (!state_ || state_->phase == RequestPhase::Done) return;
  // Read before Fail changes the phase. A request aborted before it was sent belongs to no client,
  // so it is not queued and no callback follows.
  bool wasInFlight = state_->phase == RequestPhase::InFlight;
  std::shared_ptr<HttpClient::Core> client = state_->client.lock();
  if (client) client->Remove(*state_);
  state_->Fail(WebRequestResult::ConnectionError, "Request aborted");
  if (wasInFlight && client) client->pending.push_back(state_);
}

const char* ToString(WebRequestResult result) {
  switch (result) {
    case WebRequestResult::InProgress: return "InProgress";
    case WebRequestResult::Success: return "Success";
    case WebRequestResult::ConnectionError: return "ConnectionError";
    case WebRequestResult::ProtocolError: return "ProtocolError";
    case WebRequestResult::DataProcessingError: return "DataProcessingError";
  }
  // Reached only for a value outside the enumerators.
  return "Unknown";
}

}  // namespace vel
