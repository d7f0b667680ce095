/*
 * Works out the default data folder and creates folders with their parents. Environment paths
 * count only when absolute; a relative XDG_DATA_HOME or HOME is passed over for the next choice.
 */
#include "server/DataDir.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rank {

namespace {

std::string homeDir() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home);
  if (const passwd* pw = ::getpwuid(::getuid())) return std::string(pw->pw_dir);
  return std::string(".");
}

}  // namespace

std::string defaultDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/golvix-rank";
  return homeDir() + "/.local/share/golvix-rank";
}

void makeDirectories(const std::string& dir) {
  // Starts at 1 to skip a leading slash: "/a/b" makes "/a", then "/a/b". A folder that already
  // exists is accepted and keeps its mode.
  for (std::size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
    std::string part = dir.substr(0, slash);
    if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      throw std::runtime_error("cannot make the folder " + part + ": " + std::strerror(errno));
    }
    if (slash == std::string::npos) break;
  }
}

void makeDirectoriesFor(const std::string& filePath) {
  std::size_t slash = filePath.find_last_of('/');
  // "x" names no folder and "/x" lies in the root, so neither needs one made.
  if (slash != std::string::npos && slash > 0) makeDirectories(filePath.substr(0, slash));
}

}  // namespace rank
