/*
 * Runs HTTP transfers through libcurl's multi interface on the thread that calls Poll. Send turns
 * a request's state into a configured easy handle and files it in the core's active map, or in its
 * pending list when setup fails. While Poll performs the transfers, libcurl feeds the answer to
 * OnHeader and OnBody, which write into that same state. Poll then collects the finished handles,
 * has Complete classify each one, and runs the callbacks last through Notify, so that user code
 * does not run in the middle of the bookkeeping.
 */
#include "platform/http/http_client.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>

#include "platform/core/version.h"
#include "platform/http/internal_log.h"
#include "platform/http/request_state.h"

namespace vel {

namespace {

// curl_global_init once per process, cleaned up at exit after every client is gone.
struct CurlGlobal {
  CURLcode code;
  CurlGlobal() : code(curl_global_init(CURL_GLOBAL_DEFAULT)) {}
  ~CurlGlobal() {
    if (code == CURLE_OK) curl_global_cleanup();
  }
};

// The first caller runs the global initialisation and later callers read the stored result, so a
// failure is not retried.
bool CurlReady() {
  static CurlGlobal global;
  return global.code == CURLE_OK;
}

// libcurl passes size * count bytes without a terminating NUL. Returning any other number than
// that makes it fail the transfer.
std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* state = static_cast<WebRequest::State*>(user);
  std::size_t bytes = size * count;
  // Checked before appending, so text never passes the limit: 10 bytes below it, a piece of 10 is
  // taken and one of 11 is refused.
  if (state->text.size() + bytes > WebRequest::kMaxResponseBytes) {
    state->tooLarge = true;
    return 0;  // stops the transfer with a write error
  }
  state->text.append(data, bytes);
  return bytes;
}

// The result is a view into the caller's characters and is valid only as long as they are.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) {
    s.remove_suffix(1);
  }
  return s;
}

// Gets one complete header line per call, status lines included. The blank line that ends the
// headers trims to nothing and matches neither branch.
std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* state = static_cast<WebRequest::State*>(user);
  std::size_t bytes = size * count;
  std::string_view line = Trim(std::string_view(data, bytes));
  if (line.starts_with("HTTP/")) {
    // A new answer starts (after an interim 1xx): forget the previous one's headers.
    state->responseHeaders.clear();
    state->reasonPhrase.clear();
    // In "HTTP/1.1 404 Not Found" the spaces at 8 and 12 leave "Not Found" as the reason. "HTTP/2
    // 200" has no second space, so the phrase stays empty.
    std::size_t code = line.find(' ');
    std::size_t reason = code == std::string_view::npos ? code : line.find(' ', code + 1);
    if (reason != std::string_view::npos) state->reasonPhrase = Trim(line.substr(reason + 1));
  } else if (std::size_t colon = line.find(':'); colon != std::string_view::npos && colon > 0) {
    // Splits at the first colon only, so a time such as 12:30:05 in the value stays whole.
    // Repeated names become separate entries.
    state->responseHeaders.emplace_back(std::string(line.substr(0, colon)), std::string(Trim(line.substr(colon + 1))));
  }
  return bytes;
}

bool HasHeader(const WebRequest::State& state, std::string_view name) {
  for (const auto& [key, value] : state.headers) {
    if (key.size() == name.size() && std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) {
          // The casts matter because tolower is undefined for the negative values a plain char may
          // hold.
          return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        })) {
      return true;
    }
  }
  return false;
}

// A failed append returns null and leaves the old list intact, so list is overwritten only on
// success and can still be freed.
bool AppendHeader(curl_slist*& list, const std::string& line) {
  curl_slist* next = curl_slist_append(list, line.c_str());
  if (!next) return false;
  list = next;
  return true;
}

// Sets the easy handle up from the request. The error text on failure.
std::optional<std::string> Configure(WebRequest::State& s) {
  CURL* e = s.easy;
  bool ok = true;
  // After one failure the remaining options are skipped, so a single check of ok covers them all.
  // curl_easy_setopt is variadic and needs the exact type, hence the 1L constants.
  auto set = [&](CURLoption option, auto value) { ok = ok && curl_easy_setopt(e, option, value) == CURLE_OK; };

  set(CURLOPT_URL, s.url.c_str());
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_FOLLOWLOCATION, 0L);
  set(CURLOPT_VERBOSE, 0L);  // the sign-in URL carries a credential: never trace
  long seconds = s.timeoutSeconds > 0 ? s.timeoutSeconds : WebRequest::kDefaultTimeoutSeconds;
  set(CURLOPT_TIMEOUT_MS, seconds * 1000L);
  set(CURLOPT_ACCEPT_ENCODING, "");
  // libcurl copies this string, so a local will do. It does not copy the POSTFIELDS data, so
  // s.body must stay unchanged until the transfer ends.
  std::string agent = std::string("Veldarra/") + kGameVersion;
  set(CURLOPT_USERAGENT, agent.c_str());
  set(CURLOPT_ERRORBUFFER, s.errorBuffer);
  set(CURLOPT_WRITEFUNCTION, OnBody);
  set(CURLOPT_WRITEDATA, &s);
  set(CURLOPT_HEADERFUNCTION, OnHeader);
  set(CURLOPT_HEADERDATA, &s);

  // POST and PATCH send a body even when it is empty, DELETE only after SetBody; a body set on GET
  // or HEAD is not sent.
  bool sendsBody = false;
  switch (s.method) {
    case HttpMethod::Get: set(CURLOPT_HTTPGET, 1L); break;
    case HttpMethod::Head: set(CURLOPT_NOBODY, 1L); break;
    case HttpMethod::Post: sendsBody = true; break;
    case HttpMethod::Patch:
      sendsBody = true;
      set(CURLOPT_CUSTOMREQUEST, "PATCH");
      break;
    case HttpMethod::Delete:
      sendsBody = s.hasBody;
      set(CURLOPT_CUSTOMREQUEST, "DELETE");
      break;
  }
  // CURLOPT_POST turns on body sending, while the custom request above still supplies the method
  // word. The explicit size lets the body contain NUL bytes.
  if (sendsBody) {
    set(CURLOPT_POST, 1L);
    set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(s.body.size()));
    set(CURLOPT_POSTFIELDS, s.body.data());  // never null, so curl never reads elsewhere
  }
  if (!ok) return "the request could not be set up";

  curl_slist* list = nullptr;
  bool listOk = true;
  for (const auto& [name, value] : s.headers) {
    // "Name;" is how curl sends a header with an empty value.
    listOk = listOk && AppendHeader(list, value.empty() ? name + ";" : name + ": " + value);
  }
  // A Content-Type set by the caller wins. Without a body, the bare "Content-Type:" stops curl
  // from adding its default form type.
  if (sendsBody && !HasHeader(s, "Content-Type")) {
    listOk = listOk && AppendHeader(list, s.hasBody ? "Content-Type: " + s.contentType : "Content-Type:");
  }
  if (!HasHeader(s, "Expect")) listOk = listOk && AppendHeader(list, "Expect:");  // no 100-continue wait
  // Stored before the checks so that ReleaseTransfer frees even a partial list. libcurl keeps only
  // the pointer, so the list must outlive the transfer.
  s.headerList = list;
  if (!listOk) return "the request headers could not be set up";
  if (curl_easy_setopt(e, CURLOPT_HTTPHEADER, list) != CURLE_OK) return "the request headers could not be set up";
  return std::nullopt;
}

// Classifies a finished transfer.
void Complete(WebRequest::State& s, CURLcode code) {
  long status = 0;
  curl_easy_getinfo(s.easy, CURLINFO_RESPONSE_CODE, &status);
  s.responseCode = status;
  if (code == CURLE_OK) {
    if (status >= 200 && status < 300) {
      s.result = WebRequestResult::Success;
    } else {
      s.result = WebRequestResult::ProtocolError;
      s.error = "HTTP " + std::to_string(status);
      if (!s.reasonPhrase.empty()) s.error += " " + s.reasonPhrase;
    }
  } else if (s.tooLarge) {
    // Has to precede the write-error test, because a piece refused by OnBody also ends in
    // CURLE_WRITE_ERROR.
    s.result = WebRequestResult::DataProcessingError;
    s.error = "The answer is larger than " + std::to_string(WebRequest::kMaxResponseBytes >> 20) + " MiB";
  } else if (code == CURLE_BAD_CONTENT_ENCODING || code == CURLE_WRITE_ERROR) {
    s.result = WebRequestResult::DataProcessingError;
    s.error = s.errorBuffer[0] ? s.errorBuffer : curl_easy_strerror(code);
  } else if (code == CURLE_OPERATION_TIMEDOUT) {
    s.result = WebRequestResult::ConnectionError;
    long seconds = s.timeoutSeconds > 0 ? s.timeoutSeconds : WebRequest::kDefaultTimeoutSeconds;
    s.error = "Request timed out after " + std::to_string(seconds) + " s";
  } else {
    s.result = WebRequestResult::ConnectionError;
    s.error = s.errorBuffer[0] ? s.errorBuffer : curl_easy_strerror(code);
  }
  s.phase = RequestPhase::Done;
  s.ReleaseTransfer();
}

void Notify(const std::vector<std::shared_ptr<WebRequest::State>>& done) {
  for (const std::shared_ptr<WebRequest::State>& state : done) {
    if (state->notified) continue;
    // Set before the call, so an OnDone made inside the callback runs its function at once instead
    // of storing it.
    state->notified = true;
    // Moved out first: the callback may destroy the request, and with it the stored callback.
    std::function<void(const WebRequest&)> callback = std::move(state->callback);
    state->callback = nullptr;
    // An earlier callback in this batch may have destroyed this request, which leaves owner null.
    // A moved request is passed at its present address.
    if (callback && state->owner) callback(*state->owner);
  }
}

}  // namespace

HttpClient::HttpClient() : core_(std::make_shared<Core>()) {
  if (!CurlReady()) {
    internal::LogError("HTTP: the transfer library could not be initialised");
    return;
  }
  core_->multi = curl_multi_init();
  if (!core_->multi) internal::LogError("HTTP: the transfer library could not be initialised");
}

HttpClient::~HttpClient() {
  // Each easy handle leaves the multi handle before Fail frees it, and the multi handle is cleaned
  // up last, as libcurl requires.
  for (auto& [easy, state] : core_->active) {
    if (core_->multi) curl_multi_remove_handle(core_->multi, easy);
    state->Fail(WebRequestResult::ConnectionError, "HTTP client closed");
    state->notified = true;
  }
  core_->active.clear();
  core_->pending.clear();
  if (core_->multi) curl_multi_cleanup(core_->multi);
  core_->multi = nullptr;
}

bool HttpClient::Send(WebRequest& request) {
  std::shared_ptr<WebRequest::State>& state = request.state_;
  // Refuses a moved-from request, which has no state, and one aborted before sending, whose phase
  // is already Done.
  if (!state || state->phase != RequestPhase::NotSent) {
    internal::LogWarning("HTTP: a request can be sent only once");
    return false;
  }
  state->client = core_;
  state->phase = RequestPhase::InFlight;
  std::optional<std::string> problem;
  if (!core_->multi || !(state->easy = curl_easy_init())) {
    problem = "the transfer library is not available";
  } else {
    problem = Configure(*state);
  }
  if (!problem && curl_multi_add_handle(core_->multi, state->easy) != CURLM_OK) {
    problem = "the request could not be started";
  }
  if (problem) {
    // Fail frees whatever Configure had built. The state waits in pending so that its callback
    // runs from Poll and not inside Send.
    state->Fail(WebRequestResult::ConnectionError, *problem);
    core_->pending.push_back(state);
    return true;
  }
  core_->active.emplace(state->easy, state);
  return true;
}

void HttpClient::Poll() {
  // Callbacks may destroy this client; everything below works on this reference.
  std::shared_ptr<Core> core = core_;
  std::vector<std::shared_ptr<WebRequest::State>> done;
  // Takes what is pending now; requests that callbacks abort during Notify land in the emptied
  // list and wait for the next Poll.
  done.swap(core->pending);
  if (core->multi && !core->active.empty()) {
    int running = 0;
    curl_multi_perform(core->multi, &running);
    // Copy the messages first: removing a handle invalidates them.
    std::vector<std::pair<CURL*, CURLcode>> finished;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(core->multi, &left)) {
      if (message->msg == CURLMSG_DONE) finished.emplace_back(message->easy_handle, message->data.result);
    }
    for (auto [easy, code] : finished) {
      auto it = core->active.find(easy);
      if (it == core->active.end()) continue;
      // Holds its own reference, since the erase below destroys the map's.
      std::shared_ptr<WebRequest::State> state = it->second;
      curl_multi_remove_handle(core->multi, easy);
      core->active.erase(it);
      Complete(*state, code);
      done.push_back(std::move(state));
    }
  }
  Notify(done);
}

std::size_t HttpClient::inFlight() const { return core_->active.size() + core_->pending.size(); }

void HttpClient::WaitForActivity(int maxMilliseconds) {
  // A pending completion can be delivered at once, so waiting on sockets would only delay it.
  if (!core_->multi || !core_->pending.empty() || maxMilliseconds <= 0) return;
  curl_multi_poll(core_->multi, nullptr, 0, maxMilliseconds, nullptr);
}

bool WaitAll(HttpClient& client, double maxSeconds) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(maxSeconds));
  for (;;) {
    // Polling before the clock is read gives even a maxSeconds of 0 one Poll.
    client.Poll();
    if (client.inFlight() == 0) return true;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    // Waits at most 100 ms per round: with 250 ms left it passes 100, with 40 ms left it passes
    // 40.
    client.WaitForActivity(static_cast<int>(std::min<long long>(left, 100)));
  }
}

}  // namespace vel
