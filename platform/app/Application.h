#pragma once
// The program around the runtime: command-line flags, the back ends for a real
// window or for headless runs, the first module, scripts and screenshots.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct AppOptions {
  std::filesystem::path dataDir;
  std::filesystem::path assetsDir;
  bool headless = false;
  std::optional<std::uint64_t> frames;
  std::filesystem::path screenshot;
  std::string script;  ///< a file, or "-" for standard input
  bool verbose = false;
  std::string rankingUrl;
  int width = 800, height = 600;
  bool fullscreen = false;
  bool help = false, version = false;
};

/// Parses the flags; false with a message for anything it does not know.
bool parseOptions(const std::vector<std::string>& args, AppOptions& out, std::string* error);
std::string usageText();

/// Runs the game from its first module. Returns the process exit code.
int runApplication(int argc, char** argv, const std::string& firstModule,
                   const std::function<void()>& registerModules);

}  // namespace platform
