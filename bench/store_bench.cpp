// Saving and loading the player records with 10, 1,000 and 10,000 players,
// each against a plain write and fsync of a file of the list's size (the
// disk's flush is the floor a save cannot beat): the whole list saved into a
// new store; the load on the next run; that run's first save after one
// player's record changed, as the game makes at the end of a phase; and a
// later save of the same kind, with the part of it that finds what changed.
// The game's own path throughout: the list it changes is copied from what it
// read, and handed back whole.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "bench/BenchSupport.h"
#include "platform/core/Clock.h"
#include "platform/store/LocalStore.h"
#include "platform/store/ValueJson.h"
#include "records/ArquivoRegistros.h"
#include "records/RegistroAluno.h"

using namespace platform;
using WallClock = std::chrono::steady_clock;

using bench::median;

namespace {

double ms(WallClock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

List players(int n) {
  List l = golvix::listaInicial();
  for (int i = 1; i <= n; ++i) {
    Record r = golvix::novoRegistroAluno();
    r.set("nomeAluno", "Jogadora número " + std::to_string(i));
    r.set("emailAluno", "aluna" + std::to_string(i) + "@escola.edu.br");
    r.set("numeroAluno", std::to_string(10000 + i % 90000).insert(0, 1, '0'));
    r.set("pontosGanho2", 212);
    r.set("tempoFase2", "00:37:5");
    r.set("tempoFase3", Value());
    l.push_back(std::move(r));
  }
  return l;
}

double plainWrite(const std::filesystem::path& file, std::size_t bytes) {
  std::vector<char> data(bytes, 'x');
  auto t0 = WallClock::now();
  int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return -1;
  ssize_t w = write(fd, data.data(), data.size());
  fsync(fd);
  close(fd);
  (void)w;
  return ms(WallClock::now() - t0);
}

// Lets the disk finish what earlier steps left it (the journal's work for the
// last run's big files, deleted or written), as it does while a phase is
// played: without it, whichever step syncs first pays for that work.
void settle() {
  ::sync();
}

// A phase ends: one player's record changes.
void phaseEnds(List& list, std::size_t player, int rep) {
  Record& r = list[player].record();
  r.set("pontosGanho1", 100 + rep);
  r.set("tempoFase1", "00:4" + std::to_string(rep) + ":1");
}

}  // namespace

int main() {
  auto dir = std::filesystem::temp_directory_path() / "golvix-bench-store";
  std::filesystem::remove_all(dir);
  SystemClock clock;
  std::printf(
      "| players | list size | plain write + fsync | whole list, new store (× plain) | load "
      "(next run) | first save of the run, one record changed (× plain) | a later save, one "
      "record changed (× plain) | of which finding the change |\n");
  std::printf("|---|---|---|---|---|---|---|---|\n");
  for (int n : {10, 1000, 10000}) {
    List list = players(n);
    std::size_t bytes = encodeValue(Value(list)).size();
    std::vector<double> wholes, plains, loads, firsts, changes, compares;
    for (int rep = 0; rep < 9; ++rep) {
      std::filesystem::remove_all(dir);
      {
        auto store = LocalStore::open(dir, clock, "golvix.sqlite3");
        settle();
        auto t0 = WallClock::now();
        golvix::gravarRegistros(*store, list);
        wholes.push_back(ms(WallClock::now() - t0));
      }
      settle();
      plains.push_back(plainWrite(dir / "plain.bin", bytes));
      List kept;
      {
        // The next run: a fresh open of the database, then the first read.
        auto t0 = WallClock::now();
        auto store = LocalStore::open(dir, clock, "golvix.sqlite3");
        List loaded = golvix::listaInicial();
        golvix::lerRegistros(*store, loaded);
        loads.push_back(ms(WallClock::now() - t0));

        phaseEnds(loaded, loaded.size() / 2, rep);
        settle();
        t0 = WallClock::now();
        golvix::gravarRegistros(*store, loaded);
        firsts.push_back(ms(WallClock::now() - t0));

        // gravarRegistros in its two steps: finding what changed, then writing it.
        phaseEnds(loaded, loaded.size() / 3, rep);
        settle();
        t0 = WallClock::now();
        auto& stored = store->store(golvix::kStoreRegistros);
        stored.setList(golvix::kChaveRegistros, loaded);
        auto t1 = WallClock::now();
        stored.flush();
        changes.push_back(ms(WallClock::now() - t0));
        compares.push_back(ms(t1 - t0));
        kept = std::move(loaded);
      }
      auto store = LocalStore::open(dir, clock, "golvix.sqlite3");
      List again;
      golvix::lerRegistros(*store, again);
      if (again != kept) std::fprintf(stderr, "store_bench: the saves were not kept!\n");
    }
    double whole = median(wholes), plain = median(plains), first = median(firsts),
           change = median(changes);
    std::printf(
        "| %d | %.0f kB | %.2f ms | %.2f ms (%.1f×) | %.2f ms | %.2f ms (%.1f×) | %.2f ms (%.1f×) "
        "| %.2f ms |\n",
        n, bytes / 1024.0, plain, whole, whole / plain, median(loads), first, first / plain, change,
        change / plain, median(compares));
  }
  std::filesystem::remove_all(dir);
  return 0;
}
