// Saving and loading the player records with 10, 1,000 and 10,000 players:
// the first save of a run, which writes the whole list, against a plain write
// and fsync of a file of the same size (the disk's flush is the floor a save
// cannot beat); a save after one player's record changed, as the game makes
// at the end of each phase; and the load on the next run.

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

}  // namespace

int main() {
  auto dir = std::filesystem::temp_directory_path() / "golvix-bench-store";
  std::filesystem::remove_all(dir);
  SystemClock clock;
  std::printf(
      "| players | list size | plain write + fsync | first save (× plain) | save after one "
      "record changed (× plain) | of which finding the change | load (next run) |\n");
  std::printf("|---|---|---|---|---|---|---|\n");
  for (int n : {10, 1000, 10000}) {
    List list = players(n);
    std::size_t bytes = encodeValue(Value(list)).size();
    std::vector<double> saves, plains, changes, compares, loads;
    for (int rep = 0; rep < 9; ++rep) {
      std::filesystem::remove_all(dir);
      {
        auto store = LocalStore::open(dir, clock, "golvix.sqlite3");
        auto t0 = WallClock::now();
        golvix::gravarRegistros(*store, list);
        saves.push_back(ms(WallClock::now() - t0));
        // A phase ends: one player's record changes, and the list is saved.
        List changed = list;
        Record& r = changed[changed.size() / 2].record();
        r.set("pontosGanho1", 100 + rep);
        r.set("tempoFase1", "00:4" + std::to_string(rep) + ":1");
        // gravarRegistros in its two steps: finding what changed, then writing it.
        t0 = WallClock::now();
        auto& kept = store->store(golvix::kStoreRegistros);
        kept.setList(golvix::kChaveRegistros, changed);
        auto t1 = WallClock::now();
        kept.flush();
        changes.push_back(ms(WallClock::now() - t0));
        compares.push_back(ms(t1 - t0));
      }
      plains.push_back(plainWrite(dir / "plain.bin", bytes));
      {
        // The next run: a fresh open of the database, then the first read.
        auto t0 = WallClock::now();
        auto store = LocalStore::open(dir, clock, "golvix.sqlite3");
        List loaded = golvix::listaInicial();
        golvix::lerRegistros(*store, loaded);
        loads.push_back(ms(WallClock::now() - t0));
        if (loaded.size() != list.size()) std::fprintf(stderr, "store_bench: lost records!\n");
      }
    }
    double save = median(saves), plain = median(plains), change = median(changes);
    std::printf(
        "| %d | %.0f kB | %.2f ms | %.2f ms (%.1f×) | %.2f ms (%.1f×) | %.2f ms | %.2f ms |\n", n,
        bytes / 1024.0, plain, save, save / plain, change, change / plain, median(compares),
        median(loads));
  }
  std::filesystem::remove_all(dir);
  return 0;
}
