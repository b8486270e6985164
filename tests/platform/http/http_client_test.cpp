/*
 * Exercises HttpClient and WebRequest against a real server on the loopback address, run by
 * TestServer in a child process. A test builds a request, hands it to Send, and then drives the
 * client with Poll or WaitAll, since transfers advance and callbacks run only there. Server routes
 * such as /echo, /slow and /silent provide the answer or the lack of one that a case needs. The
 * later tests cover lifetime: requests that are aborted, moved, replaced or destroyed in flight,
 * and a client that goes before its request.
 */
#include "platform/http/http_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/http/test_server.h"

namespace vel {
namespace {

using Clock = std::chrono::steady_clock;

// Uses the steady clock, so a change of the system time during a test cannot distort the measured
// span.
double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Every test gets its own server process and client, so requests left over from one test cannot
// reach the next.
class HttpClientTest : public testing::Test {
protected:
  // A fatal failure here keeps the test body from running when the server could not bind or fork.
  void SetUp() override { ASSERT_TRUE(server.running()); }

  // Sends and waits (bounded) for the completion.
  void Run(WebRequest& request, double maxSeconds = 10) {
    // A failed ASSERT leaves only this helper, not the test that called it, so a test goes on to
    // its own checks even when the request did not finish.
    ASSERT_TRUE(client.Send(request));
    ASSERT_TRUE(WaitAll(client, maxSeconds));
    ASSERT_TRUE(request.isDone());
  }

  // Declared before the client so that the fork happens before the client exists, and the client
  // is destroyed before the server is killed.
  test::TestServer server;
  HttpClient client;
};

// Reads the request back from /echo, which returns the request line, each header as "Name: value"
// and then the body, so the checks see what really went over the wire.
TEST_F(HttpClientTest, EachMethodSendsItsHeadersAndBody) {
  struct Case {
    HttpMethod method;
    const char* name;
    // Separates no body from an empty one: the last case sends an empty POST body and still
    // expects a Content-Type, while GET and DELETE expect none.
    std::optional<std::string> body;
  };
  const Case cases[] = {
      {HttpMethod::Get, "GET", std::nullopt},
      {HttpMethod::Post, "POST", R"({"nickname":"rex","oro":50})"},
      {HttpMethod::Patch, "PATCH", R"({"oro":1,"silver":2,"purchased_players":""})"},
      {HttpMethod::Delete, "DELETE", std::nullopt},
      {HttpMethod::Post, "POST", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WebRequest request(c.method, server.Url("/echo?nickname=eq.a%40b&select=id"));
    ASSERT_TRUE(request.SetRequestHeader("apikey", "key-1"));
    ASSERT_TRUE(request.SetRequestHeader("Authorization", "Bearer key-1"));
    ASSERT_TRUE(request.SetRequestHeader("Prefer", "return=representation"));
    if (c.body) request.SetBody(*c.body);
    request.SetTimeout(10);
    Run(request);

    EXPECT_EQ(request.result(), WebRequestResult::Success) << request.error();
    EXPECT_EQ(request.responseCode(), 200);
    EXPECT_EQ(request.error(), "");
    const std::string& seen = request.text();
    // The escape %40 must arrive as written, neither decoded nor escaped a second time.
    EXPECT_TRUE(seen.starts_with(std::string(c.name) + " /echo?nickname=eq.a%40b&select=id\n")) << seen;
    // The leading line break pins the match to the start of a header line, so part of a longer
    // name cannot satisfy it.
    EXPECT_NE(seen.find("\napikey: key-1\n"), std::string::npos) << seen;
    EXPECT_NE(seen.find("\nAuthorization: Bearer key-1\n"), std::string::npos) << seen;
    EXPECT_NE(seen.find("\nPrefer: return=representation\n"), std::string::npos) << seen;
    // With "Expect: 100-continue" a client may hold its body back until an interim answer comes,
    // and the test server never sends one.
    EXPECT_EQ(seen.find("Expect:"), std::string::npos) << seen;
    if (c.body) {
      EXPECT_NE(seen.find("\nContent-Type: application/json\n"), std::string::npos) << seen;
      EXPECT_TRUE(seen.ends_with("\n\n" + *c.body)) << seen;
    } else {
      EXPECT_EQ(seen.find("Content-Type"), std::string::npos) << seen;
      EXPECT_TRUE(seen.ends_with("\n\n")) << seen;
    }
  }
}

// The server announces the length of the body it would have sent but leaves the body out. The
// request must therefore finish without waiting for those bytes, and the method is read from a
// header instead.
TEST_F(HttpClientTest, HeadGetsTheStatusAndHeadersOnly) {
  WebRequest request = WebRequest::Head(server.Url("/echo"));
  request.SetRequestHeader("apikey", "key-1");
  Run(request);
  EXPECT_EQ(request.result(), WebRequestResult::Success);
  EXPECT_EQ(request.responseCode(), 200);
  EXPECT_EQ(request.GetResponseHeader("X-Method"), "HEAD");
  EXPECT_EQ(request.text(), "");
}

TEST_F(HttpClientTest, AnswerHeadersAndUtf8TextArriveIntact) {
  // The explicit type takes the place of the JSON type that a body gets otherwise.
  WebRequest echo = WebRequest::Post(server.Url("/echo"), test::kUtf8Body, "text/plain; charset=utf-8");
  Run(echo);
  EXPECT_TRUE(echo.text().ends_with(std::string("\n\n") + test::kUtf8Body)) << echo.text();
  EXPECT_NE(echo.text().find("Content-Type: text/plain; charset=utf-8\n"), std::string::npos);
  // Lookup ignores case, since HTTP header names are case-insensitive. A header that is absent
  // gives nullopt rather than an empty string.
  EXPECT_EQ(echo.GetResponseHeader("x-reply"), "hello");
  EXPECT_EQ(echo.GetResponseHeader("X-REPLY"), "hello");
  EXPECT_EQ(echo.GetResponseHeader("X-Missing"), std::nullopt);
  bool sawLength = false;
  for (const auto& [name, value] : echo.responseHeaders()) sawLength |= name == "Content-Length";
  EXPECT_TRUE(sawLength);

  WebRequest text = WebRequest::Get(server.Url("/utf8"));
  Run(text);
  EXPECT_EQ(text.text(), test::kUtf8Body);

  // Large enough that the body cannot be expected in a single read, so this checks that the pieces
  // are joined without loss.
  WebRequest big = WebRequest::Get(server.Url("/bytes/3000000"));
  Run(big);
  EXPECT_EQ(big.result(), WebRequestResult::Success);
  EXPECT_EQ(big.text().size(), 3000000u);
}

// A second header whose name differs only in case replaces the first, and the later spelling is
// the one sent. Refused headers return false and leave the request usable.
TEST_F(HttpClientTest, RequestHeadersAreCheckedAndReplacedByName) {
  WebRequest request = WebRequest::Get(server.Url("/echo"));
  EXPECT_TRUE(request.SetRequestHeader("apikey", "first"));
  EXPECT_TRUE(request.SetRequestHeader("APIKEY", "second"));
  EXPECT_TRUE(request.SetRequestHeader("X-Empty", ""));
  EXPECT_TRUE(request.SetRequestHeader("Content-Type", "application/json"));  // also on a GET
  testing::internal::CaptureStderr();
  EXPECT_FALSE(request.SetRequestHeader("Bad Name", "x"));
  EXPECT_FALSE(request.SetRequestHeader("", "x"));
  // A line break inside a value would end the header early and turn the rest into a header of its
  // own. The value must not appear in the log either.
  EXPECT_FALSE(request.SetRequestHeader("X-Split", "a\r\nInjected: yes"));
  // The explicit length of 3 keeps the NUL inside the view; built from the bare literal it would
  // end at "a".
  EXPECT_FALSE(request.SetRequestHeader("X-Nul", std::string_view("a\0b", 3)));
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(log.find("Injected"), std::string::npos) << log;
  Run(request);
  const std::string& seen = request.text();
  EXPECT_NE(seen.find("\nAPIKEY: second\n"), std::string::npos) << seen;
  EXPECT_EQ(seen.find("first"), std::string::npos) << seen;
  // An empty value still sends the header: the server echoes the name, a colon, a space and
  // nothing more.
  EXPECT_NE(seen.find("\nX-Empty: \n"), std::string::npos) << seen;
  EXPECT_NE(seen.find("\nContent-Type: application/json\n"), std::string::npos) << seen;
  EXPECT_EQ(seen.find("Injected"), std::string::npos) << seen;
  EXPECT_EQ(seen.find("Bad Name"), std::string::npos) << seen;
}

// A status outside 2xx counts as an error but keeps the code and the body. The 301 answer carries
// a Location of /echo, so still seeing 301 shows that the redirect is not followed.
TEST_F(HttpClientTest, StatusOutside2xxIsAProtocolErrorWithTheAnswer) {
  struct Case {
    int status;
    WebRequestResult result;
  };
  const Case cases[] = {
      {404, WebRequestResult::ProtocolError}, {401, WebRequestResult::ProtocolError},
      {500, WebRequestResult::ProtocolError}, {301, WebRequestResult::ProtocolError},
      {201, WebRequestResult::Success},       {204, WebRequestResult::Success},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    WebRequest request = WebRequest::Get(server.Url("/status/" + std::to_string(c.status)));
    Run(request);
    EXPECT_EQ(request.result(), c.result) << ToString(request.result());
    EXPECT_EQ(request.responseCode(), c.status);
    if (c.result == WebRequestResult::ProtocolError) {
      EXPECT_NE(request.error().find(std::to_string(c.status)), std::string::npos) << request.error();
      EXPECT_EQ(request.text(), "status " + std::to_string(c.status));
    } else {
      EXPECT_EQ(request.error(), "");
    }
  }
  WebRequest notFound = WebRequest::Get(server.Url("/status/404"));
  Run(notFound);
  EXPECT_EQ(notFound.error(), "HTTP 404 Not Found");
}

// The three cases fail at different points: no listener on the port, a connection closed without
// an answer, and an address whose bracket is never closed. Run requires Send to accept all of
// them, so even the malformed URL fails through the normal completion and not through Send.
TEST_F(HttpClientTest, NoAnswerIsAConnectionError) {
  struct Case {
    const char* name;
    std::string url;
  };
  const Case cases[] = {
      {"refused", "http://127.0.0.1:" + std::to_string(test::TestServer::ClosedPort()) + "/echo"},
      {"dropped", server.Url("/drop")},
      {"malformed URL", "http://[::1/oops"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WebRequest request = WebRequest::Get(c.url);
    request.SetTimeout(5);
    Run(request);
    EXPECT_EQ(request.result(), WebRequestResult::ConnectionError) << ToString(request.result());
    EXPECT_NE(request.error(), "Request timed out after 5 s");  // failed at once, not by the timeout
    EXPECT_EQ(request.responseCode(), 0);
    EXPECT_FALSE(request.error().empty());
  }
}

// The server keeps /silent open for 10 s, so only the request's limit of 1 s can end it inside the
// wait of 5 s.
TEST_F(HttpClientTest, ATimeOutEndsASilentRequest) {
  WebRequest request = WebRequest::Get(server.Url("/silent"));
  request.SetTimeout(1);
  Clock::time_point start = Clock::now();
  Run(request, 5);
  EXPECT_GE(SecondsSince(start), 0.9);  // not before its time; the error tells it was the timeout
  EXPECT_EQ(request.result(), WebRequestResult::ConnectionError);
  EXPECT_EQ(request.error(), "Request timed out after 1 s");
  EXPECT_EQ(request.responseCode(), 0);
}

// Send only registers the request. State and callback change inside Poll, and the callback runs
// once, with the request already marked as done.
TEST_F(HttpClientTest, CompletionIsSeenOnlyByPoll) {
  WebRequest request = WebRequest::Get(server.Url("/echo"));
  int calls = 0;
  request.OnDone([&](const WebRequest& done) {
    ++calls;
    EXPECT_EQ(&done, &request);
    EXPECT_TRUE(done.isDone());
  });
  EXPECT_EQ(request.result(), WebRequestResult::InProgress);
  ASSERT_TRUE(client.Send(request));
  // Nothing runs between polls (there is no thread): without one the request is not even sent,
  // however long the test waited here.
  EXPECT_FALSE(request.isDone());
  EXPECT_EQ(request.result(), WebRequestResult::InProgress);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(client.inFlight(), 1u);
  ASSERT_TRUE(WaitAll(client, 10));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(client.inFlight(), 0u);
  // A further poll must not deliver the same completion again.
  client.Poll();
  EXPECT_EQ(calls, 1);

  // Set after the completion was delivered: called at once.
  int late = 0;
  request.OnDone([&](const WebRequest&) { ++late; });
  EXPECT_EQ(late, 1);

  testing::internal::CaptureStderr();
  // A finished request cannot be sent a second time.
  EXPECT_FALSE(client.Send(request));
  // Reading the captured text also ends the capture, which has to happen before another one can
  // start.
  testing::internal::GetCapturedStderr();
}

// The requests are sent as 600 ms, none and 200 ms, and finish by their delay instead. The server
// handles each connection in its own process, so a slow answer there does not hold up the others.
TEST_F(HttpClientTest, SeveralRequestsInFlightCompleteInTheirOwnOrder) {
  std::vector<std::string> order;
  WebRequest slow = WebRequest::Get(server.Url("/slow/600"));
  WebRequest fast = WebRequest::Get(server.Url("/echo"));
  WebRequest medium = WebRequest::Get(server.Url("/slow/200"));
  slow.OnDone([&](const WebRequest& r) { order.push_back(r.text()); });
  fast.OnDone([&](const WebRequest&) { order.push_back("fast"); });
  medium.OnDone([&](const WebRequest& r) { order.push_back(r.text()); });
  ASSERT_TRUE(client.Send(slow));
  ASSERT_TRUE(client.Send(fast));
  ASSERT_TRUE(client.Send(medium));
  EXPECT_EQ(client.inFlight(), 3u);
  ASSERT_TRUE(WaitAll(client, 10));
  // In parallel, not one after another: the later, quicker requests finish before the first.
  EXPECT_EQ(order, (std::vector<std::string>{"fast", "slow 200", "slow 600"}));
}

// Destroying a request takes it out of the client at once, so inFlight drops to 0 without a poll
// and its callback, which refers to a dead object, is never called.
TEST_F(HttpClientTest, ARequestDestroyedInFlightIsRemoved) {
  int calls = 0;
  {
    WebRequest request = WebRequest::Get(server.Url("/slow/300"));
    request.OnDone([&](const WebRequest&) { ++calls; });
    ASSERT_TRUE(client.Send(request));
    // One poll gets the transfer going, so that the request is destroyed while under way and not
    // merely while waiting to start.
    client.Poll();
    EXPECT_EQ(client.inFlight(), 1u);
  }
  EXPECT_EQ(client.inFlight(), 0u);
  // With nothing in flight the wait succeeds straight away.
  EXPECT_TRUE(WaitAll(client, 5));
  ASSERT_TRUE(server.WaitAnswered(1));  // the answer came (or found no one) and is not delivered
  client.Poll();
  EXPECT_EQ(calls, 0);

  // Replacing an in-flight request by assignment removes it too.
  WebRequest held = WebRequest::Get(server.Url("/silent"));
  held.OnDone([&](const WebRequest&) { ++calls; });
  ASSERT_TRUE(client.Send(held));
  client.Poll();
  // The assignment drops the old callback together with the old transfer, so calls stays 0 even
  // after the new request completes.
  held = WebRequest::Get(server.Url("/echo"));
  EXPECT_EQ(client.inFlight(), 0u);
  Run(held);
  EXPECT_EQ(held.result(), WebRequestResult::Success);
  EXPECT_EQ(calls, 0);
}

// Abort changes the request's own state immediately but leaves the callback to the next Poll, so
// user code is not called from inside Abort.
TEST_F(HttpClientTest, AbortEndsTheRequestAtOnceAndReportsAtTheNextPoll) {
  WebRequest request = WebRequest::Get(server.Url("/silent"));
  int calls = 0;
  request.OnDone([&](const WebRequest& done) {
    ++calls;
    EXPECT_EQ(done.result(), WebRequestResult::ConnectionError);
  });
  ASSERT_TRUE(client.Send(request));
  client.Poll();
  request.Abort();
  EXPECT_TRUE(request.isDone());
  EXPECT_EQ(request.result(), WebRequestResult::ConnectionError);
  EXPECT_EQ(request.error(), "Request aborted");
  EXPECT_EQ(calls, 0);
  client.Poll();
  EXPECT_EQ(calls, 1);
  request.Abort();  // already done: nothing
  client.Poll();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(request.error(), "Request aborted");

  WebRequest unsent = WebRequest::Get(server.Url("/echo"));
  // Aborting before sending also finishes the request, and Send then refuses it.
  unsent.Abort();
  EXPECT_TRUE(unsent.isDone());
  testing::internal::CaptureStderr();
  EXPECT_FALSE(client.Send(unsent));
  testing::internal::GetCapturedStderr();
}

// Both actions happen while the client is delivering a completion, so the client must not touch
// the request after its callback returns. WaitAll must also go on for the request that was added
// during the wait.
TEST_F(HttpClientTest, CallbacksMayDestroyTheirRequestOrSendAnother) {
  // Held in an optional so that the callback can destroy it before the test ends.
  std::optional<WebRequest> first = WebRequest::Get(server.Url("/echo"));
  WebRequest second = WebRequest::Get(server.Url("/slow/50"));
  long firstCode = 0;
  bool secondDone = false;
  second.OnDone([&](const WebRequest& r) { secondDone = r.result() == WebRequestResult::Success; });
  first->OnDone([&](const WebRequest& r) {
    // Copied out first, because r refers to the request that the reset below destroys.
    firstCode = r.responseCode();
    EXPECT_TRUE(client.Send(second));
    first.reset();  // the request goes away inside its own callback
  });
  ASSERT_TRUE(client.Send(*first));
  ASSERT_TRUE(WaitAll(client, 10));
  EXPECT_EQ(firstCode, 200);
  EXPECT_FALSE(first.has_value());
  EXPECT_TRUE(secondDone);
}

// The client has to follow the request to its new address: the callback receives the object inside
// the vector, not the one it was registered on.
TEST_F(HttpClientTest, AMovedRequestKeepsItsTransferAndCallback) {
  WebRequest original = WebRequest::Get(server.Url("/slow/100"));
  const WebRequest* seen = nullptr;
  original.OnDone([&](const WebRequest& r) { seen = &r; });
  ASSERT_TRUE(client.Send(original));
  client.Poll();
  std::vector<WebRequest> holder;
  holder.push_back(std::move(original));
  ASSERT_TRUE(WaitAll(client, 10));
  EXPECT_EQ(seen, &holder[0]);
  EXPECT_EQ(holder[0].text(), "slow 100");
}

// The wait's budget and the request's own timeout are separate. Running out of the first returns
// false and leaves the request in flight, to be ended by Abort and delivered by the second wait.
TEST_F(HttpClientTest, WaitAllGivesUpAfterItsBudget) {
  WebRequest request = WebRequest::Get(server.Url("/silent"));
  request.SetTimeout(5);
  ASSERT_TRUE(client.Send(request));
  Clock::time_point start = Clock::now();
  EXPECT_FALSE(WaitAll(client, 0.3));
  // Slightly under 0.3 to allow for timer rounding.
  EXPECT_GE(SecondsSince(start), 0.29);
  EXPECT_FALSE(request.isDone());  // gave up before the request's own end
  request.Abort();
  EXPECT_TRUE(WaitAll(client, 1));
}

// Does without the fixture because the client has to be destroyed while the request lives on. Its
// destruction ends the request as a connection error, so nobody waits for it forever, but does not
// call the callback.
TEST(HttpClient, RequestsStillInFlightWhenTheClientGoesEndWithoutCallbacks) {
  test::TestServer server;
  ASSERT_TRUE(server.running());
  WebRequest request = WebRequest::Get(server.Url("/silent"));
  int calls = 0;
  request.OnDone([&](const WebRequest&) { ++calls; });
  {
    HttpClient client;
    ASSERT_TRUE(client.Send(request));
    client.Poll();
  }
  EXPECT_TRUE(request.isDone());
  EXPECT_EQ(request.result(), WebRequestResult::ConnectionError);
  EXPECT_EQ(calls, 0);
  request.Abort();  // the client is gone: harmless
}

}  // namespace
}  // namespace vel
