#pragma once

// Shared between web_request.cpp and http_client.cpp; not for game code.

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <curl/curl.h>

#include "platform/http/http_client.h"
#include "platform/http/web_request.h"

namespace vel {

enum class RequestPhase { NotSent, InFlight, Done };

struct WebRequest::State {
  // The request.
  HttpMethod method = HttpMethod::Get;
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::string contentType;
  bool hasBody = false;
  int timeoutSeconds = 0;

  // The answer.
  RequestPhase phase = RequestPhase::NotSent;
  WebRequestResult result = WebRequestResult::InProgress;
  long responseCode = 0;
  std::string text;
  std::string error;
  std::string reasonPhrase;
  std::vector<std::pair<std::string, std::string>> responseHeaders;

  std::function<void(const WebRequest&)> callback;
  bool notified = false;
  WebRequest* owner = nullptr;  // the one WebRequest holding this state; null once it is gone

  // The transfer, while in flight.
  std::weak_ptr<HttpClient::Core> client;
  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  bool tooLarge = false;

  ~State() { ReleaseTransfer(); }

  void ReleaseTransfer() {
    if (easy) curl_easy_cleanup(easy);
    easy = nullptr;
    if (headerList) curl_slist_free_all(headerList);
    headerList = nullptr;
  }

  // Ends the request with a result of our own (no answer was taken in).
  void Fail(WebRequestResult failure, std::string message) {
    result = failure;
    error = std::move(message);
    phase = RequestPhase::Done;
    ReleaseTransfer();
  }
};

struct HttpClient::Core {
  CURLM* multi = nullptr;
  std::map<CURL*, std::shared_ptr<WebRequest::State>> active;
  // Done outside a transfer (aborted, failed to start): their callbacks run at the next Poll.
  std::vector<std::shared_ptr<WebRequest::State>> pending;

  // Takes the state's transfer off the multi handle, if it is on it.
  void Remove(WebRequest::State& state) {
    if (!state.easy) return;
    auto it = active.find(state.easy);
    if (it == active.end()) return;
    curl_multi_remove_handle(multi, state.easy);
    active.erase(it);
  }
};

}  // namespace vel
