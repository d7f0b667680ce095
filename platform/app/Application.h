#pragma once
// The program around the runtime: command-line flags and settings, the back
// ends for a real window or for headless runs, the first module, scripts and
// screenshots. What the program is (its name, screens, settings) comes from
// the program itself as a ProgramInfo.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/module/Runtime.h"
#include "platform/render/TextDrawer.h"

namespace platform {

class BehaviourTable;
class LocalStore;
struct AppOptions;

/// A setting the program adds to the runtime's own flags. Its value comes from
/// `--KEY VALUE`, else the environment variable, else a `KEY=VALUE` line of the
/// program's configuration file, else the fallback.
struct SettingSpec {
  std::string key;        ///< "ranking-url"
  std::string valueName;  ///< "URL", for --help
  std::string envVar;     ///< "" for none
  std::string help;       ///< one line
  std::string fallback;
};

/// One of a command's own flags, `--KEY VALUE`.
struct CommandOptionSpec {
  std::string key;        ///< "csv"
  std::string valueName;  ///< "FILE", for --help
  std::string help;       ///< one line
};

/// What a command runs with.
struct CommandRun {
  const AppOptions& options;
  /// Its own flags as given, by key.
  const std::map<std::string, std::string>& values;
  /// The store of the data folder; null when the folder holds none yet (a
  /// command never creates one).
  LocalStore* store;
  std::ostream& out;
  std::ostream& err;
};

/// Something the program does in place of opening its window, such as
/// `--report`: it runs once on the data folder's store and the program ends
/// with the code it returns. Besides its own flags it takes --data-dir and
/// --verbose.
struct CommandSpec {
  std::string flag;  ///< "report", given as --report
  std::string help;  ///< one line
  std::vector<CommandOptionSpec> options;
  std::function<int(const CommandRun&)> run;
};

/// What the program tells the runtime about itself.
struct ProgramInfo {
  std::string name;     ///< command name, data and configuration folder name ("golvix")
  std::string version;  ///< "0.1.0"
  std::string summary;  ///< one line for --help
  std::string title;    ///< the window's title
  /// The colour of the bands beside the stage when it keeps its 4:3 shape.
  std::uint32_t bandColour = 0x000000;
  std::string firstModule;
  std::filesystem::path builtInAssets;  ///< the installed assets, when none are beside the binary
  const BehaviourTable* behaviours = nullptr;
  std::vector<SettingSpec> settings;
  std::vector<CommandSpec> commands;
  FontTable fonts;  ///< the faces in the assets' fonts folder
};

struct AppOptions {
  std::filesystem::path dataDir;
  std::filesystem::path assetsDir;
  bool headless = false;
  std::optional<std::uint64_t> frames;
  std::filesystem::path screenshot;
  std::string script;  ///< a file, or "-" for standard input
  bool verbose = false;
  int width = 800, height = 600;
  bool fullscreen = false;
  bool keepAspect = false;  ///< 4:3 with bands instead of stretched to the window
  bool help = false, version = false;
  /// The program's own settings given as flags, by key.
  std::map<std::string, std::string> settings;
  /// The command to run in place of the window ("" for none), and its flags by key.
  std::string command;
  std::map<std::string, std::string> commandOptions;
};

/// Parses the flags; false with a message for anything it does not know.
bool parseOptions(const ProgramInfo& program, const std::vector<std::string>& args, AppOptions& out,
                  std::string* error);
std::string usageText(const ProgramInfo& program);

/// `$XDG_CACHE_HOME/NAME`, or `~/.cache/NAME`: what can be made again (spoken texts).
std::filesystem::path cacheDir(const std::string& programName);
/// `$XDG_CONFIG_HOME/NAME/NAME.conf`, or `~/.config/NAME/NAME.conf`.
std::filesystem::path configFile(const std::string& programName);
/// The `key=value` lines of a configuration file ('#' starts a comment line;
/// blanks around keys and values are dropped). A missing file gives nothing.
std::map<std::string, std::string> readConfigFile(const std::filesystem::path& file);
/// Each setting from its flag, else its environment variable, else the
/// configuration file, else its fallback.
Settings resolveSettings(const ProgramInfo& program, const AppOptions& options,
                         const std::map<std::string, std::string>& config);

/// Runs the program from its first module. Returns the process exit code.
int runApplication(int argc, char** argv, const ProgramInfo& program);

}  // namespace platform
