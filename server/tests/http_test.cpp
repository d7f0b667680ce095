// The HTTP front under clients that misbehave: a body that never ends, a client that
// trickles, connections held open, a port already taken.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>

#include <thread>

#include "server/tests/RankFixture.h"

namespace rank::test {
namespace {

using namespace std::chrono_literals;
using golvix::test::RankService;

class Http : public RankFixture {};

TEST_P(Http, RefusesAHugeChunkedBodyAsItArrivesWithoutKeepingIt) {
  auto service = start();
  Connection c(service->port());
  ASSERT_TRUE(
      c.send("POST /multi/rank.aspx?comando=lista_golvix HTTP/1.1\r\nHost: x\r\n"
             "Transfer-Encoding: chunked\r\n\r\n"));
  ::fcntl(c.fd(), F_SETFL, ::fcntl(c.fd(), F_GETFL) | O_NONBLOCK);
  const std::string chunk = "10000\r\n" + std::string(0x10000, 'x') + "\r\n";
  const std::size_t total = 200u << 20;
  std::size_t sent = 0, offset = 0;
  std::string reply;
  auto deadline = std::chrono::steady_clock::now() + 20s;
  // Send the 200 MB as the client would, reading whatever comes back meanwhile.
  while (sent < total && reply.find("\r\n\r\n") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    pollfd p{c.fd(), POLLIN | POLLOUT, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    if (p.revents & POLLIN) {
      char buf[4096];
      ssize_t n = ::recv(c.fd(), buf, sizeof buf, 0);
      if (n <= 0) break;
      reply.append(buf, static_cast<std::size_t>(n));
    } else if (p.revents & POLLOUT) {
      ssize_t n = ::send(c.fd(), chunk.data() + offset, chunk.size() - offset, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
      offset = (offset + static_cast<std::size_t>(n)) % chunk.size();
    } else {
      break;
    }
  }
  EXPECT_EQ(reply.rfind("HTTP/1.1 413", 0), 0u) << reply;
  // What got through is what the socket buffers hold, not the body.
  EXPECT_LT(sent, 32u << 20);
  EXPECT_EQ(names(service->port()).size(), 0u);
}

TEST_P(Http, CutsOffAClientThatTricklesItsRequest) {
  auto service = start({"--request-timeout", "0.5"});
  Connection c(service->port());
  const std::string request = "POST " + listTarget() + " HTTP/1.1\r\nHost: x\r\n\r\n";
  auto begun = std::chrono::steady_clock::now();
  bool cut = false;
  // A byte every 100 ms: the whole request would take seconds.
  for (char byte : request) {
    if (!c.send(std::string_view(&byte, 1)) || c.closedWithin(100ms)) {
      cut = true;
      break;
    }
  }
  auto took = std::chrono::steady_clock::now() - begun;
  EXPECT_TRUE(cut);
  EXPECT_LT(took, 3s);
  EXPECT_GE(took, 400ms);
}

TEST_P(Http, ClosesIdleConnections) {
  auto service = start({"--idle-timeout", "0.3"});
  Connection silent(service->port());
  Connection kept(service->port());
  ASSERT_TRUE(kept.post(listTarget()));
  EXPECT_TRUE(silent.closedWithin(3s));
  EXPECT_TRUE(kept.closedWithin(3s));
}

TEST_P(Http, AnswersPastTheConnectionCapWith503UntilOneCloses) {
  auto service = start({"--max-connections", "3"});
  int port = service->port();
  std::vector<std::unique_ptr<Connection>> held;
  for (int i = 0; i < 3; ++i) {
    held.push_back(std::make_unique<Connection>(port));
    auto reply = held.back()->post(listTarget());
    ASSERT_TRUE(reply && reply->status == 200);
  }
  Connection extra(port);
  auto refused = extra.post(listTarget());
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 503);
  EXPECT_EQ(refused->headers["retry-after"], "1");
  EXPECT_TRUE(extra.closedWithin(3s));
  held.pop_back();
  auto deadline = std::chrono::steady_clock::now() + 5s;
  int status = 0;
  while (status != 200 && std::chrono::steady_clock::now() < deadline) {
    auto reply = postOnce(port, listTarget());
    status = reply ? reply->status : 0;
    if (status != 200) std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(status, 200);
  // The held connections are still served.
  auto reply = held.front()->post(listTarget());
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 200);
}

TEST_P(Http, RefusesAnOverlongHead) {
  auto service = start();
  auto reply = postOnce(service->port(), listTarget() + "&x=" + std::string(10000, 'a'));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 431);
}

TEST_P(Http, RefusesToStartOnAPortAlreadyInUse) {
  auto first = start();
  RankService::Settings s;
  s.port = first->port();
  RankService second(s);
  EXPECT_FALSE(second.started());
  EXPECT_NE(second.startStatus(), 0);
  EXPECT_NE(second.errors().find("already in use"), std::string::npos) << second.errors();
  // The first is undisturbed.
  EXPECT_TRUE(postOnce(first->port(), listTarget()));
}

// The status of a recording sent with an X-Forwarded-For header; 0 when no reply came.
int recordFrom(int port, const std::string& forwardedFor, const std::string& nome) {
  Connection c(port);
  c.send("POST " + recordTarget(nome, "100", "a@b.c", "12345") +
         " HTTP/1.1\r\nHost: x\r\nX-Forwarded-For: " + forwardedFor +
         "\r\nContent-Length: 0\r\n\r\n");
  auto reply = c.read();
  return reply ? reply->status : 0;
}

TEST_P(Http, BehindATrustedProxyLimitsEachForwardedClient) {
  auto service = start({"--record-limit", "1", "--trusted-proxy", "127.0.0.1"});
  int port = service->port();
  EXPECT_EQ(recordFrom(port, "10.0.0.7", "Ana"), 200);
  // The proxy appends the address it saw; an address the client wrote itself comes first.
  EXPECT_EQ(recordFrom(port, "10.0.0.7, 10.0.0.8", "Bia"), 200);
  EXPECT_EQ(recordFrom(port, "10.0.0.7", "Cid"), 429);
}

TEST_P(Http, IgnoresForwardedAddressesFromAnyoneElse) {
  auto service = start({"--record-limit", "1"});
  int port = service->port();
  EXPECT_EQ(recordFrom(port, "10.0.0.7", "Ana"), 200);
  EXPECT_EQ(recordFrom(port, "10.0.0.8", "Bia"), 429);
}

// The HTTP front is the same whatever the database: SQLite alone is enough here.
INSTANTIATE_TEST_SUITE_P(Front, Http, testing::Values(Backend::Sqlite), backendName);

}  // namespace
}  // namespace rank::test
