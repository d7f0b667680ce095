/*
 * Runs one throwaway PostgreSQL server per test process by calling a shell script to start,
 * restart and stop it. The first call to shared() starts the server and keeps the outcome; tests
 * then ask for a database of their own and get its URL. The server's folder is both where the
 * script works and the host in those URLs, so it must last as long as the server.
 */
#include "server/tests/PgCluster.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <pqxx/pqxx>
#include <sstream>

namespace rank::test {

namespace {

std::string script() {
  return GOLVIX_SOURCE_DIR "/tools/pg-scratch";
}

}  // namespace

PgCluster* PgCluster::shared(std::string& why) {
  static std::unique_ptr<PgCluster> cluster;
  static std::string failure;
  // One attempt per process: after a failure, later calls return nullptr at once with the same
  // reason.
  static bool tried = false;
  if (!tried) {
    tried = true;
    // Under /tmp itself: the unprivileged user the server runs as must reach it.
    char pattern[] = "/tmp/golvix-pg.XXXXXX";
    if (!mkdtemp(pattern)) {
      failure = "cannot make a temporary folder";
    } else {
      std::string cmd = script() + " start " + pattern + " --no-fsync 2>&1";
      FILE* p = popen(cmd.c_str(), "r");
      std::string out;
      char buf[512];
      while (p && std::fgets(buf, sizeof buf, p)) out += buf;
      // If popen failed, -1 does not read as a normal exit, so it ends in the failure branch.
      int status = p ? pclose(p) : -1;
      if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        cluster.reset(new PgCluster());
        cluster->dir_ = pattern;
        // The URL is its own line; the server's tools may warn before it.
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);)
          if (line.rfind("postgresql://", 0) == 0) cluster->adminUrl_ = line;
      } else {
        failure = WIFEXITED(status) && WEXITSTATUS(status) == 77
                      ? "PostgreSQL server binaries are absent (tools/setup-deps test installs "
                        "them); the PostgreSQL tests are skipped"
                      : "the throwaway PostgreSQL cluster did not start: " + out;
        std::filesystem::remove_all(pattern);
      }
    }
  }
  why = failure;
  return cluster.get();
}

PgCluster::~PgCluster() {
  std::string cmd = script() + " stop " + dir_ + " >/dev/null 2>&1";
  // The server is stopped before its folder is deleted from under it.
  if (std::system(cmd.c_str()) != 0)
    std::fprintf(stderr, "could not stop the cluster in %s\n", dir_.c_str());
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

bool PgCluster::restart() {
  return std::system((script() + " restart " + dir_ + " >/dev/null 2>&1").c_str()) == 0;
}

std::string PgCluster::newDatabase() {
  // The process id and a counter keep names apart: process 4242 gets rank_4242_1, then
  // rank_4242_2.
  std::string name = "rank_" + std::to_string(::getpid()) + "_" + std::to_string(++databases_);
  pqxx::connection c(adminUrl_);
  // PostgreSQL refuses CREATE DATABASE inside a transaction block, so the statement runs without
  // one.
  pqxx::nontransaction tx(c);
  tx.exec("CREATE DATABASE " + tx.quote_name(name));
  // A host that starts with a slash is the folder of a Unix socket, so no TCP port is involved.
  return "postgresql:///" + name + "?host=" + dir_ + "&user=golvix";
}

std::string PgCluster::query(const std::string& url, const std::string& sql) {
  pqxx::connection c(url);
  pqxx::nontransaction tx(c);
  std::string out;
  for (const auto& row : tx.exec(sql)) {
    if (!out.empty()) out += '\n';
    out += row[0].is_null() ? "" : row[0].c_str();
  }
  return out;
}

}  // namespace rank::test
