// The game killed while it saves. A child process saves the player records, a
// personal record and a player's question counts in a loop, as the game does; the parent kills it
// with SIGKILL at a random moment and then starts the store as the next run would. Each store must
// hold the last content whose save was acknowledged, or the next one, whole: never a mix of two,
// never nothing.
//
// ./test runs a few hundred milliseconds of it; tools/crash-test N runs N kills
// (GOLVIX_CRASH_KILLS) and prints the figures.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "platform/store/LocalStore.h"
#include "records/ArquivoRegistros.h"
#include "records/ContagensPerguntas.h"
#include "records/RegistroAluno.h"
#include "tests/store/StoreFixture.h"

namespace platform::test {
namespace {

using golvix::chave;
namespace fs = std::filesystem;

const std::string kRecordeStore = "recorde_Ana Júlia";

// Consecutive versions differ in their number of players and in every player,
// so that a save cut short would show as a list that is no version at all.
List versao(int v) {
  List l = golvix::listaInicial();
  const int players = 1 + v % 5;
  for (int k = 1; k <= players; ++k) {
    Record r = golvix::novoRegistroAluno();
    r.set("nomeAluno", k == 1 ? "Ana Júlia" : "Jogador " + std::to_string(k));
    r.set("emailAluno", "jogador" + std::to_string(k) + "@escola.br");
    r.set("numeroAluno", "0000" + std::to_string(k % 10));
    r.set(chave("fase", 1 + k % 4), 1 + v % 5);
    r.set(chave("pontosGanho", 1), v);
    r.set(chave("pontosGanho", 2), v * 3 + k);
    r.set(chave("tempoFase", 1), "00:" + std::to_string(v % 60) + ":" + std::to_string(k));
    if (v % 3 == 0) r.set(chave("tempoFase", 2), Value());
    r.set(chave("finalizado", 4), v % 2 == 1);
    l.push_back(std::move(r));
  }
  return l;
}

std::optional<int> versionOf(const Value& stored) {
  const List& l = stored.asList();
  if (l.size() < 2) return std::nullopt;
  int v = static_cast<int>(l[1].asRecord().get(chave("pontosGanho", 1)).asInt(-1));
  if (v < 0 || !(stored == Value(versao(v)))) return std::nullopt;
  return v;
}

// The question counts after n counts: count k (from 1) is a right answer to
// question (k - 1) % 3 + 1, so a count cut short shows in the list's length or
// in one of its numbers.
golvix::Pergunta perguntaContada(int k) {
  std::uint32_t q = static_cast<std::uint32_t>((k - 1) % 3 + 1);
  return {1, 1, q, "3 + " + std::to_string(q), std::to_string(3 + q)};
}

std::optional<int> countsOf(LocalStore& store) {
  std::vector<golvix::Contagem> c;
  if (golvix::lerContagens(store, 1, "Ana Júlia", c) != golvix::LeituraContagens::Lidas)
    return std::nullopt;
  int n = 0;
  for (const auto& k : c) n += static_cast<int>(k.certas);
  if (c.size() != static_cast<std::size_t>(std::min(n, 3))) return std::nullopt;
  for (std::size_t i = 0; i < c.size(); ++i) {
    const int q = static_cast<int>(i) + 1;
    if (c[i].pergunta.numero != static_cast<std::uint32_t>(q) ||
        c[i].certas != static_cast<std::uint32_t>((n - q) / 3 + 1) || c[i].erradas != 0)
      return std::nullopt;
  }
  return n;
}

bool countRightAnswer(LocalStore& store, int k) {
  return golvix::contarPergunta(store, 1, "Ana Júlia", perguntaContada(k), golvix::Desfecho::Certa);
}

struct Ack {
  char what;  // 'R' the records, 'P' the personal record, 'C' the question counts
  std::int32_t version;
};

[[noreturn]] void saveForever(const fs::path& dataDir, int writeEnd) {
  ManualClock clock;
  auto store = LocalStore::open(dataDir, clock, "golvix.sqlite3");
  List l;
  golvix::lerRegistros(*store, l);
  std::optional<int> from = versionOf(Value(l));
  std::optional<int> counted = countsOf(*store);
  if (!from || !counted) _exit(10);
  for (int v = *from + 1, n = *counted + 1;; ++v, ++n) {
    if (!golvix::gravarRegistros(*store, versao(v))) _exit(11);
    Ack r{'R', v};
    if (write(writeEnd, &r, sizeof r) != sizeof r) _exit(12);
    NamedStore& recorde = store->store(kRecordeStore);
    recorde.set("recorde", 100 + v);
    if (!recorde.flush()) _exit(13);
    Ack p{'P', v};
    if (write(writeEnd, &p, sizeof p) != sizeof p) _exit(12);
    if (!countRightAnswer(*store, n)) _exit(14);
    Ack c{'C', n};
    if (write(writeEnd, &c, sizeof c) != sizeof c) _exit(12);
  }
}

struct Figures {
  int kills = 0;
  int recordsAtAck = 0, recordsAtNext = 0;
  int recordeAtAck = 0, recordeAtNext = 0;
  int countsAtAck = 0, countsAtNext = 0;
  long long acknowledged = 0;
};

int killsAsked() {
  const char* n = std::getenv("GOLVIX_CRASH_KILLS");
  return n && *n ? std::atoi(n) : 0;
}

class StoreCrash : public LocalStoreTest {};

TEST_F(StoreCrash, EveryKillLeavesTheLastAcknowledgedSaveOrTheNextWhole) {
  const int asked = killsAsked();
  const auto budget = std::chrono::milliseconds(400);
  {
    auto store = open();
    ASSERT_TRUE(golvix::gravarRegistros(*store, versao(0)));
    store->store(kRecordeStore).set("recorde", 100);
    ASSERT_TRUE(store->store(kRecordeStore).flush());
    ASSERT_TRUE(countRightAnswer(*store, 1));
  }
  std::mt19937 random(std::random_device{}());
  // Kills fall anywhere in a save: after 0 to 3 acknowledged saves the child is
  // given a random part of about two saves' time, measured as it goes (the disk
  // may be slow or fast).
  std::uniform_int_distribution<int> acksBefore(0, 3);
  std::uniform_real_distribution<double> partOfTwoSaves(0, 2);
  double saveMicros = 2000;
  Figures f;
  int records = 0, recorde = 0, counts = 1;
  int recordeNext = -1, countsNext = -1;  // none
  // The personal record of a version is saved right after its records are
  // acknowledged, and the next count right after it: that one may be on disk
  // unacknowledged.
  auto take = [&](const Ack& ack) {
    ++f.acknowledged;
    if (ack.what == 'R') {
      records = ack.version;
      recordeNext = ack.version;
    } else if (ack.what == 'P') {
      recorde = ack.version;
      recordeNext = -1;
      countsNext = counts + 1;
    } else {
      counts = ack.version;
      countsNext = -1;
    }
  };
  const auto started = std::chrono::steady_clock::now();
  while (asked > 0 ? f.kills < asked
                   : f.kills < 10 || std::chrono::steady_clock::now() - started < budget) {
    int acks[2];
    ASSERT_EQ(pipe(acks), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(acks[0]);
      saveForever(dataDir_, acks[1]);
    }
    close(acks[1]);
    recordeNext = -1;
    countsNext = -1;
    Ack ack;
    std::optional<std::chrono::steady_clock::time_point> last;
    for (int n = acksBefore(random); n > 0; --n) {
      ASSERT_EQ(read(acks[0], &ack, sizeof ack), static_cast<ssize_t>(sizeof ack));
      take(ack);
      auto now = std::chrono::steady_clock::now();
      if (last)
        saveMicros =
            0.8 * saveMicros + 0.2 * std::chrono::duration<double, std::micro>(now - *last).count();
      last = now;
    }
    std::this_thread::sleep_for(
        std::chrono::microseconds(static_cast<long>(saveMicros * partOfTwoSaves(random))));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status))
        << "the saving child stopped by itself, status " << WEXITSTATUS(status);
    ++f.kills;
    // Acknowledgements written before the kill are still in the pipe.
    while (read(acks[0], &ack, sizeof ack) == sizeof ack) take(ack);
    close(acks[0]);

    // The next start.
    auto store = open();
    List l;
    ASSERT_EQ(golvix::lerRegistros(*store, l), golvix::Leitura::Lida) << "kill " << f.kills;
    std::optional<int> v = versionOf(Value(l));
    ASSERT_TRUE(v.has_value()) << "kill " << f.kills << ": the records are a mix";
    ASSERT_TRUE(*v == records || *v == records + 1)
        << "kill " << f.kills << ": records of save " << *v << ", acknowledged " << records;
    (*v == records ? f.recordsAtAck : f.recordsAtNext)++;
    records = *v;

    const Value& r = store->store(kRecordeStore).get("recorde");
    ASSERT_TRUE(r.isInt()) << "kill " << f.kills << ": no personal record";
    const int p = static_cast<int>(r.asInt()) - 100;
    ASSERT_TRUE(p == recorde || p == recordeNext)
        << "kill " << f.kills << ": personal record of save " << p << ", acknowledged " << recorde;
    (p == recorde ? f.recordeAtAck : f.recordeAtNext)++;
    recorde = p;

    std::optional<int> n = countsOf(*store);
    ASSERT_TRUE(n.has_value()) << "kill " << f.kills << ": the question counts are gone or a mix";
    ASSERT_TRUE(*n == counts || *n == countsNext)
        << "kill " << f.kills << ": " << *n << " counts, acknowledged " << counts;
    (*n == counts ? f.countsAtAck : f.countsAtNext)++;
    counts = *n;
  }
  EXPECT_GT(records, 0) << "no save was ever made";
  EXPECT_TRUE(quarantined("quimbo_futebol_zon").empty());
  EXPECT_TRUE(quarantined("contagens_1").empty());
  for (const auto& entry : fs::directory_iterator(dataDir_))
    EXPECT_EQ(entry.path().filename().string().find(".damaged-"), std::string::npos)
        << entry.path();
  EXPECT_TRUE(loggedWarnings().empty()) << warnings();

  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf(
      "crash test: %d kills in %.1f s, %lld saves acknowledged; after each kill the records "
      "held the acknowledged save %d times and the next one %d times, the personal record "
      "%d and %d times, the question counts %d and %d times; never a mix, never empty\n",
      f.kills, seconds, f.acknowledged, f.recordsAtAck, f.recordsAtNext, f.recordeAtAck,
      f.recordeAtNext, f.countsAtAck, f.countsAtNext);
}

}  // namespace
}  // namespace platform::test
