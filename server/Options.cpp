#include "server/Options.h"

#include <cstdlib>
#include <string_view>

#include "server/MaxPontos.h"

namespace rank {

namespace {

bool readInt(const std::string& text, int low, int high, int& out) {
  if (text.empty() || text.size() > 9) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < low || value > high) return false;
  out = value;
  return true;
}

bool readSeconds(const std::string& text, double& out) {
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || !(value > 0) || value > 3600) return false;
  out = value;
  return true;
}

// "HOST:PORT", "[IPV6]:PORT" or ":PORT" (all addresses).
bool readListen(const std::string& text, std::string& host, int& port) {
  std::size_t colon = text.rfind(':');
  if (colon == std::string::npos) return false;
  std::string h = text.substr(0, colon);
  if (h.size() >= 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
  if (h.empty()) h = "0.0.0.0";
  if (!readInt(text.substr(colon + 1), 0, 65535, port)) return false;
  host = h;
  return true;
}

}  // namespace

std::optional<Options> parseOptions(int argc, char** argv, std::string& error) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string value;
    bool inlineValue = false;
    if (std::size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      inlineValue = true;
    }
    auto next = [&](std::string& out) {
      if (inlineValue) {
        out = value;
        return true;
      }
      if (i + 1 >= argc) {
        error = arg + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    auto bad = [&](const char* what) {
      error = arg + ": " + what;
      return std::nullopt;
    };
    std::string v;
    if (arg == "--help" || arg == "-h") {
      o.command = Options::Command::Help;
    } else if (arg == "--version") {
      o.command = Options::Command::Version;
    } else if (arg == "--list") {
      o.command = Options::Command::List;
    } else if (arg == "--remove") {
      if (!next(o.removeName)) return std::nullopt;
      if (o.removeName.empty()) return bad("needs the player's name");
      o.command = Options::Command::Remove;
    } else if (arg == "--listen") {
      if (!next(v)) return std::nullopt;
      if (!readListen(v, o.listenHost, o.listenPort)) return bad("expects ADDRESS:PORT");
    } else if (arg == "--database") {
      if (!next(o.database)) return std::nullopt;
    } else if (arg == "--key-file") {
      if (!next(o.keyFile)) return std::nullopt;
    } else if (arg == "--threads") {
      if (!next(v)) return std::nullopt;
      if (!readInt(v, 1, 256, o.threads)) return bad("expects 1 to 256");
    } else if (arg == "--writers") {
      if (!next(v)) return std::nullopt;
      if (!readInt(v, 1, 64, o.writers)) return bad("expects 1 to 64");
    } else if (arg == "--max-connections") {
      if (!next(v)) return std::nullopt;
      if (!readInt(v, 1, 1000000, o.maxConnections)) return bad("expects a positive number");
    } else if (arg == "--request-timeout") {
      if (!next(v)) return std::nullopt;
      if (!readSeconds(v, o.requestTimeout)) return bad("expects seconds, above 0");
    } else if (arg == "--idle-timeout") {
      if (!next(v)) return std::nullopt;
      if (!readSeconds(v, o.idleTimeout)) return bad("expects seconds, above 0");
    } else if (arg == "--record-limit") {
      if (!next(v)) return std::nullopt;
      if (!readInt(v, 0, 1000000, o.recordLimit)) return bad("expects a number, 0 for none");
    } else if (arg == "--trusted-proxy") {
      if (!next(o.trustedProxy)) return std::nullopt;
    } else {
      error = "unknown option " + arg + " (see --help)";
      return std::nullopt;
    }
  }
  return o;
}

std::string helpText() {
  const std::string max = std::to_string(kMaxPontos);
  return R"(golvix-rank: the ranking service of the game Golvix. It keeps the online top five
that the game's ranking screen lists and records into.

Usage:
  golvix-rank [--listen ADDRESS:PORT] [--database URL] [options]   serve
  golvix-rank --remove NAME [--database URL]   remove every entry of a player's name
  golvix-rank --list [--database URL]          print every place, best first
  golvix-rank --help | --version

Options:
  --listen ADDRESS:PORT   where to listen (default 127.0.0.1:8765; 0.0.0.0:8765 for
                          the whole network, [::]:8765 for IPv6 too). A port already
                          in use is an error: one service per port.
  --database URL          a SQLite file (a path, or sqlite:PATH; default
                          $XDG_DATA_HOME/golvix-rank/rank.sqlite3, that is
                          ~/.local/share/golvix-rank/rank.sqlite3), or a PostgreSQL
                          database: postgresql://user:password@host/dbname
  --key-file PATH         the secret key for e-mail addresses and numbers (default
                          beside the SQLite file, rank.key; for PostgreSQL
                          $XDG_DATA_HOME/golvix-rank/rank.key)
  --threads N             threads serving HTTP (default: the cores, at most 4)
  --writers N             database connections that record (default 1 for SQLite,
                          4 for PostgreSQL)
  --max-connections N     open connections served at once (default 512); more get
                          "503 Service Unavailable"
  --request-timeout S     seconds a request may take once it has begun to arrive, and
                          a reply to be taken (default 5); slower clients are cut off
  --idle-timeout S        seconds a kept-alive connection may stay idle (default 15)
  --record-limit N        recordings a minute per client address (default 10, also
                          the burst allowed; 0 for no limit); more get "429 Too Many
                          Requests"
  --trusted-proxy ADDR    the address of a reverse proxy in front: for requests from it
                          the client is the last address in X-Forwarded-For

Running it for a school:
  Run one service on a machine that the others reach, for example
      golvix-rank --listen 0.0.0.0:8765
  and start every game with --ranking-url http://THAT-MACHINE:8765/ . The ranking is
  one SQLite file; back it up by copying rank.sqlite3 with the service stopped (or
  with sqlite3's .backup), together with rank.key. On a single machine ./play starts
  a service on 127.0.0.1:8765 by itself when none is running.

A network of schools:
  Run as many instances as needed, on any machines, all with the same
  --database postgresql://... and a copy of the same key file (--key-file). Each
  instance keeps the top five in memory and PostgreSQL tells the others at once
  when one records, so all of them answer the same top five. An instance started
  with another key refuses to run, since its players would not find their places.

Where the network is not trusted:
  The game speaks plain HTTP and sends the e-mail address and number in the query.
  Keep golvix-rank on 127.0.0.1 behind a TLS reverse proxy (nginx, Caddy) and give
  the games https://... as their ranking address; pass --trusted-proxy 127.0.0.1 so
  that the rate limit applies to each client rather than to the proxy.

KEY FILE:
  E-mail addresses and numbers are never stored or logged: only their HMAC-SHA-256
  under a 256-bit key, made from the system's random source on the first start and
  kept in the key file (64 hexadecimal digits, mode 0600; the service refuses a key
  file others can read). Lose the key and returning players take new places; keep
  it with the backups, and away from the people who can read the database.

The rules:
  - A player is a name together with an e-mail address, and holds one place. A
    higher total replaces the player's older one; an equal or lower one changes
    nothing (the answer is still 200, as the game expects).
  - Equal totals: the one recorded first stays ahead. A raised total counts as
    recorded when it was raised.
  - Names are kept exactly as typed: 1 to 30 characters (as a reader counts them),
    printable, not starting with a blank, "_", "@" or ".". In the listing "#" is
    written %23, "|" %7C, the "<" of "<!" %3C, and a "%" that starts such an
    escape %25, because the board splits rows at "#" and fields at "|".
  - An e-mail address has 1 to 254 characters; a number exactly five digits.
  - A total must lie between 1 and )" +
         max + R"(, the most a child can earn: a phase started
    at its first question earns at most 30 points for its answers, 3 stars of 20
    and a time bonus of at most 60 seconds, 150 in all; a part runs its points on
    through four phases, 600 (the teachers' shortcut button sets a part's points
    to at most 303 + 60 = 363); the total adds the four parts: 4 x 600 = )" +
         max + R"(.
  - A request that breaks these rules gets "400 Bad Request", which the game's board
    takes as a failure. Requests other than the two commands get a 4xx as well.

Stopping:
  SIGTERM or Ctrl+C stops taking connections, answers the requests under way and
  then exits; an entry is answered only once it is on disk, so none that was
  acknowledged is lost, also when the process is killed.
)";
}

}  // namespace rank
