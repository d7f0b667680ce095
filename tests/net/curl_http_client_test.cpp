/*
 * Drives the real client against small HTTP servers on the loopback and checks what its callbacks
 * receive and when they must stay silent. Replies come in through the EventQueue, so a test posts
 * and then drains the queue on its own thread with pumpUntil until the callback has run.
 * postAndWait does this for tests that need just one reply, building its client from the fixture's
 * options, so a test changes those options first. The Scope given with a post holds a cancel hook
 * while the request is open, and hookCount shows whether it was taken back.
 */
#include "platform/net/CurlHttpClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/EventQueue.h"
#include "platform/core/Log.h"
#include "platform/core/Scope.h"
#include "tests/support/LocalHttpServer.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

using golvix::test::answer;
using golvix::test::LocalHttpServer;
using golvix::test::ofKind;
using golvix::test::raw;
using Kind = golvix::test::ServerReply::Kind;

// 64 MiB, the ceiling HugeBodyIsAbortedEarly sets on what the server may have sent. Its body limit
// is 64 KiB, so there is ample room for data already in socket buffers when the client gives up.
constexpr std::size_t kHugeBytes = 64u << 20;

// The log test appends "/submit?..." to this address, so the path given here must carry no query
// of its own.
std::string refusedUrl() {
  return LocalHttpServer::refusedUrl("/ranking");
}

// Runs the main queue until `until` holds or the deadline passes.
bool pumpUntil(EventQueue& queue, const std::function<bool()>& until,
               std::chrono::milliseconds limit = 2000ms) {
  // The steady clock does not jump when the system time is set, so the wait keeps its length.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // Each round drains first, then tests the condition, then the deadline. A reply that arrives in
  // the last round still counts, and a limit of zero still drains once.
  for (;;) {
    queue.drain();
    if (until()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(2ms);
  }
}

// Clients are locals of a test or of postAndWait, so they are gone before the queue and the scope
// they were given.
class CurlHttpClientTest : public ::testing::Test {
 protected:
  // libcurl takes proxy settings from the environment by default, so this runs once before the
  // first client is built.
  static void SetUpTestSuite() { golvix::test::keepProxiesOffLoopback(); }
  // Every failure here is expected; their warnings would only clutter the output.
  void SetUp() override {
    // The level lives outside the fixture, so the old one is kept for TearDown. That also undoes
    // the Debug level LogLinesLeaveTheQueryOut sets for itself.
    savedLevel_ = logLevel();
    setLogLevel(LogLevel::Error);
  }
  void TearDown() override { setLogLevel(savedLevel_); }

  // Longer than any wait below, so only an abort can end a silent transfer early.
  HttpOptions options{.connectTimeoutMs = 1000,
                      .totalTimeoutMs = 10000,
                      .maxBodyBytes = 1 << 20,
                      .userAgent = "golvix-test/1"};
  // Drained only by the test itself, so a test decides when a reply that has arrived may run its
  // callback.
  EventQueue queue;
  Scope scope;
  LogLevel savedLevel_ = LogLevel::Info;

  // Posts one request and returns its answer, failing the test when none comes.
  HttpResponse postAndWait(const std::string& url, const HttpLimits& limits = {}) {
    // Built anew in each call, so options a test has just changed apply here, and destroyed on
    // return.
    CurlHttpClient client(queue, options);
    // Hides the answer() helper for the rest of the function. The response is copied into it
    // because the callback's reference need not outlive the call.
    std::optional<HttpResponse> answer;
    int calls = 0;
    client.postLimited(
        url, limits, [&](const HttpResponse& r) { answer = r, ++calls; }, &scope);
    // An EXPECT, because the ASSERT macros cannot be used in a function that returns a value. With
    // no reply, the caller gets a default HttpResponse.
    EXPECT_TRUE(pumpUntil(queue, [&] { return answer.has_value(); })) << "no answer from " << url;
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(scope.hookCount(), 0u) << "the finished request left its cancel hook behind";
    return answer.value_or(HttpResponse{});
  }
};

TEST_F(CurlHttpClientTest, SendsAnEmptyPostAndDeliversTheWholeBodyOnce) {
  // The repeating alphabet exposes a lost or swapped piece: a piece that starts at byte 16384 must
  // begin with 'e', as 16384 % 26 is 4.
  std::string body(300'000, '\0');
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + i % 26);
  LocalHttpServer server(answer(body));
  // The escapes must reach the server as written; the request line is compared with this text
  // below.
  const std::string target = "/ranking/submit?nome=Ana%20Lu&email=ana%40example.com&gols=7";

  CurlHttpClient client(queue, options);
  // Hides the answer() helper from here on, so the server's reply has to be made above.
  std::optional<HttpResponse> answer;
  int calls = 0;
  client.post(
      server.url(target), [&](const HttpResponse& r) { answer = r, ++calls; }, &scope);
  ASSERT_TRUE(pumpUntil(queue, [&] { return answer.has_value(); }));
  // pumpUntil stops at the first delivery. This pause and second drain give a repeated one the
  // chance to raise calls to 2.
  std::this_thread::sleep_for(30ms);
  queue.drain();

  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(answer->ok) << answer->error;
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(answer->body, body);
  EXPECT_EQ(scope.hookCount(), 0u);

  const auto requests = server.heads();
  ASSERT_EQ(requests.size(), 1u);
  const std::string& head = requests[0];
  EXPECT_EQ(head.substr(0, head.find("\r\n")), "POST " + target + " HTTP/1.1");
  // The leading line break pins the match to the start of a header line, so the tail of a longer
  // header name cannot pass.
  EXPECT_NE(head.find("\r\nContent-Length: 0\r\n"), std::string::npos) << head;
  EXPECT_NE(head.find("\r\nUser-Agent: golvix-test/1\r\n"), std::string::npos) << head;
  // "identity" asks for the body without compression.
  EXPECT_NE(head.find("\r\nAccept-Encoding: identity\r\n"), std::string::npos) << head;
}

TEST_F(CurlHttpClientTest, ConcurrentRequestsEachGetTheirOwnReply) {
  // The server echoes the target as the body, so a reply handed to the wrong callback shows at
  // once.
  LocalHttpServer server([](const std::string& target) { return answer(target); });
  CurlHttpClient client(queue, options);
  std::vector<std::string> targets = {"/a?n=1", "/b?n=2", "/c?n=3", "/d?n=4", "/e?n=5"};
  // A list for each request, not a single string, so that a second delivery fails the comparison
  // too.
  std::vector<std::vector<std::string>> bodies(targets.size());
  for (std::size_t i = 0; i < targets.size(); ++i) {
    // i is captured by value because the callback runs after the loop has moved on; bodies may be
    // captured by reference as it outlives the pumping.
    client.post(
        server.url(targets[i]), [&, i](const HttpResponse& r) { bodies[i].push_back(r.body); },
        &scope);
  }
  auto allAnswered = [&] {
    for (auto& b : bodies)
      if (b.empty()) return false;
    return true;
  };
  ASSERT_TRUE(pumpUntil(queue, allAnswered));
  for (std::size_t i = 0; i < targets.size(); ++i) {
    EXPECT_EQ(bodies[i], std::vector<std::string>{targets[i]}) << "request " << i;
  }
}

// Both 2xx replies count as success, even with no body. The others keep their status but lose
// their body: the 404 sends "nada" and the caller sees none of it.
TEST_F(CurlHttpClientTest, StatusDecidesTheOutcome) {
  struct Case {
    const char* name;
    golvix::test::ServerReply reply;
    bool ok;
    int status;
    std::string body;
  };
  // The Location header gives a client that follows redirects somewhere to go. One that did would
  // send a second request, which the count of heads at the end of the loop would show.
  auto redirect = answer("", 302);
  redirect.headers = "Location: /elsewhere\r\n";
  const std::vector<Case> cases = {
      {"200 with a body", answer("{\"posicao\":3}"), true, 200, "{\"posicao\":3}"},
      {"204 without a body", raw("HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n"), true, 204,
       ""},
      {"redirect is not followed", redirect, false, 302, ""},
      {"404", answer("nada", 404), false, 404, ""},
      {"500", answer("oops", 500), false, 500, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LocalHttpServer server(c.reply);
    const HttpResponse r = postAndWait(server.url("/ranking"));
    EXPECT_EQ(r.ok, c.ok);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.body, c.body);
    // An error text is present exactly when the request failed.
    EXPECT_EQ(r.error.empty(), c.ok) << r.error;
    EXPECT_EQ(server.heads().size(), 1u);
  }
}

// With no HTTP response at all the status stays 0, which tells these failures from a 404 or a 500,
// where the server's status is kept.
TEST_F(CurlHttpClientTest, TransportFailuresCarryCurlsMessage) {
  LocalHttpServer hangsUp(ofKind(Kind::HangUp));
  struct Case {
    const char* name;
    std::string url;
    std::string errorHas;
  };
  const std::vector<Case> cases = {
      {"connection refused", refusedUrl(), ""},
      {"hang-up without a reply", hangsUp.url("/ranking"), ""},
      {"file scheme refused", "file:///etc/hostname", "\"file\""},
      {"malformed address", "http://[::1/ranking", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HttpResponse r = postAndWait(c.url);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.body.empty());
    EXPECT_FALSE(r.error.empty());
    EXPECT_NE(r.error.find(c.errorHas), std::string::npos) << r.error;
  }
}

TEST_F(CurlHttpClientTest, ServerThatNeverAnswersTimesOut) {
  LocalHttpServer server(ofKind(Kind::Silent));
  // The fixture's 10000 ms would outlast the 2000 ms pumpUntil waits, so the time-out is cut to
  // 300 ms before postAndWait builds the client.
  options.connectTimeoutMs = 300;
  options.totalTimeoutMs = 300;
  const HttpResponse r = postAndWait(server.url("/ranking"));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.error.find("timed out"), std::string::npos) << r.error;
}

// A body of 1000 bytes passes a limit of 1000 and one of 1001 fails. The failed reply has an empty
// body, not the first 1000 bytes.
TEST_F(CurlHttpClientTest, BodyLimitIsInclusive) {
  options.maxBodyBytes = 1000;
  // A chunked reply does not state its full length up front, so the limit has to be found by
  // counting what arrives; an announced one can be judged by its Content-Length.
  auto chunked = [](std::size_t n) {
    auto reply = answer(std::string(n, 'c'));
    reply.chunked = true;
    return reply;
  };
  struct Case {
    const char* name;
    golvix::test::ServerReply reply;
    bool ok;
  };
  const std::vector<Case> cases = {
      {"announced, at the limit", answer(std::string(1000, 'k')), true},
      {"announced, one over", answer(std::string(1001, 'k')), false},
      {"chunked, at the limit", chunked(1000), true},
      {"chunked, one over", chunked(1001), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LocalHttpServer server(c.reply);
    const HttpResponse r = postAndWait(server.url("/ranking"));
    EXPECT_EQ(r.ok, c.ok) << r.error;
    EXPECT_EQ(r.body.size(), c.ok ? 1000u : 0u);
    if (!c.ok) {
      EXPECT_NE(r.error.find("1000 bytes"), std::string::npos) << r.error;
    }
  }
}

TEST_F(CurlHttpClientTest, ARequestsOwnLimitsReplaceTheClients) {
  // A byte stream that keeps trickling is never idle, so only a limit on the whole transfer can
  // end it.
  auto endless = ofKind(Kind::Endless);
  endless.drip = 20ms;
  struct Case {
    const char* name;
    golvix::test::ServerReply reply;
    HttpLimits limits;
    bool ok;
    std::string errorHas;
  };
  // The client's own cap is 1048576 bytes, so a failure at 1001 can only come from the request's
  // cap. The last case sets just a time-out, and its 5000 bytes pass under the client's cap.
  const std::vector<Case> cases = {
      {"its body cap, at the cap",
       answer(std::string(1000, 'k')),
       {.maxBodyBytes = 1000},
       true,
       ""},
      {"its body cap, one over",
       answer(std::string(1001, 'k')),
       {.maxBodyBytes = 1000},
       false,
       "1000 bytes"},
      {"its time-out ends a reply that never ends",
       endless,
       {.totalTimeoutMs = 300},
       false,
       "timed out"},
      {"the client's body cap where it sets none",
       answer(std::string(5000, 'k')),
       {.totalTimeoutMs = 300},
       true,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LocalHttpServer server(c.reply);
    const HttpResponse r = postAndWait(server.url("/ranking"), c.limits);
    EXPECT_EQ(r.ok, c.ok) << r.error;
    EXPECT_NE(r.error.find(c.errorHas), std::string::npos) << r.error;
  }
}

TEST_F(CurlHttpClientTest, HugeBodyIsAbortedEarly) {
  options.maxBodyBytes = 64 * 1024;
  LocalHttpServer server(ofKind(Kind::Huge));
  const HttpResponse r = postAndWait(server.url("/ranking"));
  EXPECT_FALSE(r.ok);
  // The status line came before the body ran over the limit, so the status is 200 although the
  // request failed.
  EXPECT_EQ(r.status, 200);
  EXPECT_TRUE(r.body.empty());
  // The server notices the closed connection in its own time, so the count is waited for.
  EXPECT_TRUE(pumpUntil(queue, [&] { return server.hangUps() > 0; }))
      << "the client kept reading; server sent " << server.bytesSent();
  EXPECT_LT(server.bytesSent(), kHugeBytes);
}

TEST_F(CurlHttpClientTest, CancelledScopeNeverHearsBack) {
  CurlHttpClient client(queue, options);
  int calls = 0;
  // Shared by the three requests that get cancelled; it must still be 0 at the end.
  auto count = [&](const HttpResponse&) { ++calls; };

  // Cancelled while waiting: the transfer is aborted, so the server sees the hang-up.
  LocalHttpServer silent(ofKind(Kind::Silent));
  Scope waiting;
  client.post(silent.url("/ranking"), count, &waiting);
  // Waits until the server has the request, so that the cancel meets a transfer under way and not
  // one still to be sent.
  ASSERT_TRUE(pumpUntil(queue, [&] { return silent.heads().size() == 1; }));
  waiting.cancel();
  EXPECT_TRUE(pumpUntil(queue, [&] { return silent.hangUps() == 1; })) << "transfer not aborted";

  // Cancelled after the reply reached the main queue but before it ran.
  LocalHttpServer quick(answer("tarde demais"));
  Scope late;
  client.post(quick.url("/ranking"), count, &late);
  // pumpUntil would drain the queue and run the callback, so this loop only watches for the reply
  // to be queued.
  const auto deadline = std::chrono::steady_clock::now() + 2s;
  while (queue.empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(2ms);
  }
  ASSERT_FALSE(queue.empty());
  late.cancel();
  queue.drain();

  // Already cancelled when posted: nothing is sent.
  Scope gone;
  gone.cancel();
  client.post(quick.url("/never"), count, &gone);
  EXPECT_EQ(gone.hookCount(), 0u);

  // A live request afterwards still works, and the earlier ones stay silent.
  std::optional<HttpResponse> answer;
  client.post(
      quick.url("/after"), [&](const HttpResponse& r) { answer = r; }, &scope);
  // By the time this later request is answered, a wrongly sent "/never" would have had time to
  // reach the same server.
  ASSERT_TRUE(pumpUntil(queue, [&] { return answer.has_value(); }));
  EXPECT_TRUE(answer->ok) << answer->error;
  EXPECT_EQ(calls, 0);
  for (const auto& head : quick.heads()) EXPECT_EQ(head.find("/never"), std::string::npos);
}

// The client is destroyed with one request still waiting for its server and another whose reply is
// already queued. Neither callback may run, and both scopes must lose their hooks.
TEST_F(CurlHttpClientTest, DestroyedClientDeliversNothing) {
  LocalHttpServer silent(ofKind(Kind::Silent));
  LocalHttpServer quick(answer("fim"));
  int calls = 0;
  Scope other;
  {
    CurlHttpClient client(queue, options);
    client.post(
        silent.url("/in-flight"), [&](const HttpResponse&) { ++calls; }, &scope);
    client.post(
        quick.url("/queued"), [&](const HttpResponse&) { ++calls; }, &other);
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    // Waits for both states without draining, since a drain would deliver the queued reply while
    // the client is alive.
    while ((queue.empty() || silent.heads().empty()) &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(2ms);
    }
    ASSERT_FALSE(queue.empty());
    ASSERT_EQ(silent.heads().size(), 1u);
  }
  EXPECT_EQ(scope.hookCount(), 0u);
  EXPECT_EQ(other.hookCount(), 0u);
  // The reply was queued before the client went, so this drain is what would run its callback.
  queue.drain();
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(pumpUntil(queue, [&] { return silent.hangUps() == 1; })) << "connection left open";
  scope.cancel();  // must not reach the destroyed client
}

// Captured log lines; the sink is a plain function, so they live here.
std::vector<std::pair<LogLevel, std::string>> gLines;
// The text is copied into a string, so the captured lines stay valid after the view they came from
// is gone.
void captureLine(LogLevel level, std::string_view line) {
  gLines.emplace_back(level, line);
}

TEST_F(CurlHttpClientTest, LogLinesLeaveTheQueryOut) {
  gLines.clear();
  // Overrides the Error level from SetUp so that the debug lines are checked for the query as
  // well.
  setLogLevel(LogLevel::Debug);
  setLogSink(captureLine);
  const std::string url = refusedUrl() + "/submit?email=ana%40example.com&gols=7";
  const HttpResponse r = postAndWait(url);
  // Takes the sink off before the checks, so nothing logged from here on is added to gLines while
  // it is read.
  setLogSink(nullptr);

  EXPECT_FALSE(r.ok);
  bool warned = false;
  for (const auto& [level, line] : gLines) {
    EXPECT_EQ(line.find("example.com"), std::string::npos) << line;
    EXPECT_EQ(line.find("gols"), std::string::npos) << line;
    // Scheme, host and path, and nothing after the path.
    if (level == LogLevel::Warn &&
        line.find("http://127.0.0.1/ranking/submit ") != std::string::npos) {
      warned = true;
    }
  }
  EXPECT_TRUE(warned) << "no warning naming http://127.0.0.1/ranking/submit";
}

}  // namespace
}  // namespace platform
