// The ranking service's handling of what arrives on a connection, on any bytes:
// Beast's request parser with the service's own limits (several requests one
// after another, as a kept-alive connection sends them), then the service's
// routing, query decoding and recording rules, behind a store held in memory.
// The parser reaches the service here exactly as it does behind a socket; only
// the socket, its timeouts and the mapping of parser errors to 413/431/400 stay
// out (the service's tests speak raw HTTP to those).
//
// Every answer is one the service may give, a recording is taken only when the
// rules hold, and a name taken is listed so that the board reads it back byte
// for byte, with its points, and every other row whole.

#include <array>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include <boost/beast/core/error.hpp>
#include <boost/beast/http.hpp>

#include "Harness.h"
#include "ranking/Protocolo.h"
#include "server/EntryRules.h"
#include "server/Listing.h"
#include "server/Query.h"
#include "server/Ranking.h"

namespace {

namespace beast = boost::beast;
namespace http = beast::http;

// The service's limits (server/HttpServer.cpp).
constexpr std::uint32_t kHeaderLimit = 8192;
constexpr std::uint64_t kBodyLimit = 1024;
constexpr int kRequestsPerConnection = 8;

// Keeps nothing: every recording is taken, and the top five never changes, so
// that each input is answered the same whatever came before it.
class MemoryStore final : public rank::Store {
 public:
  std::string prepare(const std::string& keyCheck) override { return keyCheck; }
  rank::RecordOutcome record(const rank::StoredEntry&, bool) override {
    return rank::RecordOutcome::Added;
  }
  std::vector<rank::RankRow> top(int) override { return {{"Ana", 300}, {"Bia", 200}}; }
  int remove(const std::string&) override { return 0; }
  bool waitForChange(std::chrono::milliseconds timeout) override {
    std::this_thread::sleep_for(timeout);
    return false;
  }
};

rank::Ranking& service() {
  static rank::Ranking* made = [] {
    std::array<unsigned char, 32> key{};
    key.fill(7);
    rank::RankingSettings settings;
    settings.recordsPerMinute = 0;
    return new rank::Ranking([] { return std::make_unique<MemoryStore>(); }, rank::PlayerKey(key),
                             settings);
  }();
  return *made;
}

// The recording the rules take from this request, if any.
std::optional<rank::Recording> recordingOf(std::string_view method, std::string_view target) {
  std::size_t mark = target.find('?');
  if (method != "POST" || target.substr(0, mark) != "/multi/rank.aspx" ||
      mark == std::string_view::npos)
    return std::nullopt;
  std::string error;
  auto query = rank::decodeQuery(target.substr(mark + 1), error);
  const std::string* comando = query ? query->find("comando") : nullptr;
  if (!comando || *comando != "grav_golvix") return std::nullopt;
  return rank::readRecording(*query, error);
}

// The taken name in the second place of a listing, read as the board reads it.
void checkListed(const rank::Recording& r) {
  if (rank::nomeFault(r.nome) || r.pontos < 1 || r.pontos > 2400)
    fuzz::fail("a recording taken against the rules");
  const std::vector<rank::RankRow> rows = {
      {"Ana", 2400}, {r.nome, r.pontos}, {"Bia", 1}, {"Caio", 1}, {"Davi", 1}};
  const auto elementos = golvix::separarResposta(rank::formatListing(rows));
  if (elementos.size() != rows.size() + 1) fuzz::fail("a taken name splits the listing");
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const auto campos = golvix::camposDaLinha(elementos[k + 1]);
    if (campos.size() != 4) fuzz::fail("a taken name splits its row");
    if (golvix::nomeListado(campos[2]) != rows[k].nome)
      fuzz::fail("the board reads back another name than the one taken");
    if (golvix::pontosDoTexto(campos[3]) != rows[k].pontos)
      fuzz::fail("the board reads back other points than those taken");
  }
}

void answer(const http::request<http::string_body>& req) {
  const std::string_view method(req.method_string().data(), req.method_string().size());
  const std::string_view target(req.target().data(), req.target().size());
  std::promise<rank::Reply> later;
  auto reply = service().handle(method, target, "127.0.0.1",
                                [&later](rank::Reply r) { later.set_value(std::move(r)); });
  const auto recording = recordingOf(method, target);
  if (reply) {
    switch (reply->status) {
      case 200:
        if (reply->body != *service().listing()) fuzz::fail("a 200 that is not the listing");
        break;
      case 400:
      case 404:
      case 405:
        break;
      default:
        fuzz::fail("an answer the service does not give");
    }
    if (recording) fuzz::fail("a sound recording was not taken");
    return;
  }
  // Taken: answered once it is stored.
  auto stored = later.get_future();
  if (stored.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
    fuzz::fail("a recording taken was never answered");
  if (stored.get().status != 200) fuzz::fail("a recording stored was not answered 200");
  if (!recording) fuzz::fail("a recording the rules refuse was taken");
  checkListed(*recording);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view rest = fuzz::text(data, size);
  for (int n = 0; n < kRequestsPerConnection && !rest.empty(); ++n) {
    http::request_parser<http::string_body> parser;
    parser.header_limit(kHeaderLimit);
    parser.body_limit(kBodyLimit);
    beast::error_code ec;
    std::size_t used = 0;
    while (!parser.is_done()) {
      std::size_t took =
          parser.put(boost::asio::buffer(rest.data() + used, rest.size() - used), ec);
      used += took;
      if (ec == http::error::need_more && used < rest.size() && took > 0) {
        ec = {};
        continue;
      }
      // Nothing more will come: the connection ends here.
      if (ec == http::error::need_more) parser.put_eof(ec);
      break;
    }
    if (ec || !parser.is_done()) return 0;
    auto req = parser.release();
    answer(req);
    if (!req.keep_alive()) return 0;
    rest.remove_prefix(used);
  }
  return 0;
}
