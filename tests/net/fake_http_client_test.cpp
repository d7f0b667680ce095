/*
 * Checks that the fake client records posts and answers them only when a test says so, with
 * success, an HTTP error or an I/O failure. Waiting requests form a list in posting order, and an
 * answer takes the first one unless given an index. The scope passed with a post removes its
 * request when cancelled, as with the real client.
 */
#include "tests/support/FakeHttpClient.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Scope.h"

namespace platform {
namespace {

TEST(FakeHttpClient, AnswersWhicheverRequestTheTestPicks) {
  FakeHttpClient http;
  Scope scope;
  std::vector<std::optional<HttpResponse>> got(3);
  for (int i = 0; i < 3; ++i) {
    http.post(
        "http://x/" + std::to_string(i), [&got, i](const HttpResponse& r) { got[i] = r; }, &scope);
  }
  EXPECT_EQ(http.urls(), (std::vector<std::string>{"http://x/0", "http://x/1", "http://x/2"}));

  http.answerHttpError(500, 1);
  ASSERT_TRUE(got[1]);
  EXPECT_FALSE(got[1]->ok);
  EXPECT_EQ(got[1]->status, 500);
  EXPECT_EQ(http.pendingUrl(0), "http://x/0");

  http.answer("{\"posicao\":1}");
  ASSERT_TRUE(got[0]);
  EXPECT_TRUE(got[0]->ok);
  EXPECT_EQ(got[0]->status, 200);
  EXPECT_EQ(got[0]->body, "{\"posicao\":1}");

  http.answerIoFailure();
  ASSERT_TRUE(got[2]);
  EXPECT_FALSE(got[2]->ok);
  EXPECT_EQ(got[2]->status, 0);
  EXPECT_FALSE(got[2]->error.empty());

  EXPECT_EQ(http.pendingCount(), 0u);
  EXPECT_EQ(scope.hookCount(), 0u);
  // The macro catches the failure the fake reports, so this test still passes.
  EXPECT_NONFATAL_FAILURE(http.answer("again"), "no request waiting");
}

TEST(FakeHttpClient, CancelledScopeDropsItsRequests) {
  FakeHttpClient http;
  Scope leaving, staying, alreadyGone;
  alreadyGone.cancel();
  int leavingCalls = 0;
  std::vector<std::string> stayingBodies;
  http.post(
      "http://x/leaving", [&](const HttpResponse&) { ++leavingCalls; }, &leaving);
  http.post(
      "http://x/gone", [&](const HttpResponse&) { ++leavingCalls; }, &alreadyGone);
  http.post(
      "http://x/staying",
      [&](const HttpResponse& r) {
        stayingBodies.push_back(r.body);
        http.post("http://x/retry", nullptr, &staying);  // a call-back may post again
      },
      &staying);

  leaving.cancel();
  ASSERT_EQ(http.pendingCount(), 1u);
  EXPECT_EQ(http.pendingUrl(), "http://x/staying");
  // The request must leave the list before its callback runs, as the retry posted there is then
  // first in line.
  http.answer("ok");
  EXPECT_EQ(leavingCalls, 0);
  EXPECT_EQ(stayingBodies, std::vector<std::string>{"ok"});
  // The post with the cancelled scope is recorded here too, though it never waits for an answer.
  EXPECT_EQ(http.urls().size(), 4u);
  EXPECT_EQ(http.pendingUrl(), "http://x/retry");
}

TEST(FakeHttpClient, ScopeMayOutliveTheClient) {
  Scope scope;
  {
    FakeHttpClient http;
    http.post(
        "http://x/", [](const HttpResponse&) { ADD_FAILURE() << "answered"; }, &scope);
    EXPECT_EQ(scope.hookCount(), 1u);
  }
  EXPECT_EQ(scope.hookCount(), 0u);
  scope.cancel();
}

}  // namespace
}  // namespace platform
