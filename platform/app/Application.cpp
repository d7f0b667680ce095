/*
 * Turns a command line into one run of the program: a printed text, a command on the player data,
 * or the screens in a window or headless. parseOptions fills an AppOptions, resolveSettings merges
 * it with the configuration file and the environment, and runApplication takes the first early
 * exit that applies before it builds clocks, store, back end, sound and Runtime. Slow work (first
 * screen, store) starts on other threads and is collected once the back end stands. Scripted and
 * headless runs use a manual clock, so their time moves only when frames are stepped.
 */
#include "platform/app/Application.h"

#include <malloc.h>
#include <time.h>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iostream>
#include <sstream>

#include "platform/app/MainLoop.h"
#include "platform/app/Prewarm.h"
#include "platform/app/Script.h"
#include "platform/core/Log.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/headless/SilentAudio.h"
#include "platform/module/Runtime.h"
#include "platform/module/Slot.h"
#include "platform/net/CurlHttpClient.h"
#include "platform/render/KeptPictures.h"
#include "platform/render/SvgDocument.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlProcess.h"
#include "platform/sdl/SdlWindow.h"
#include "platform/sdl/TtfFonts.h"
#include "platform/speech/EspeakSpeech.h"
#include "platform/store/LocalStore.h"

namespace platform {

namespace {

std::string trim(std::string s) {
  // The parameter is unsigned char because std::isspace is undefined for negative values, which
  // the bytes of accented letters can be where char is signed.
  auto notBlank = [](unsigned char c) { return !std::isspace(c); };
  s.erase(s.begin(), std::find_if(s.begin(), s.end(), notBlank));
  // base() of the reverse iterator points just past the last non-blank character, so that
  // character stays. Text of blanks alone is already empty after the first erase.
  s.erase(std::find_if(s.rbegin(), s.rend(), notBlank).base(), s.end());
  return s;
}

// The result points into program.settings, so it holds only while that vector is alive and
// unchanged; null means that the flag is no setting.
const SettingSpec* settingForFlag(const ProgramInfo& program, std::string_view flag) {
  for (const auto& setting : program.settings)
    if (flag == "--" + setting.key) return &setting;
  return nullptr;
}

const CommandSpec* commandForFlag(const ProgramInfo& program, std::string_view flag) {
  for (const auto& c : program.commands)
    if (flag == "--" + c.flag) return &c;
  return nullptr;
}

// The command whose own flag this is, and that flag.
std::pair<const CommandSpec*, const CommandOptionSpec*> commandOptionForFlag(
    const ProgramInfo& program, std::string_view flag) {
  // Option keys must be unique across commands: the first command that declares one counts as its
  // owner, and parseOptions refuses the flag with any other command.
  for (const auto& command : program.commands)
    for (const auto& option : command.options)
      if (flag == "--" + option.key) return {&command, &option};
  return {nullptr, nullptr};
}

std::string storeFileName(const ProgramInfo& program) {
  // One database file, named after the program, as earlier versions kept it.
  return program.name + ".sqlite3";
}

}  // namespace

std::string usageText(const ProgramInfo& program) {
  std::ostringstream out;
  auto line = [&out](const std::string& flag, const std::string& help) {
    out << "  " << flag;
    // Help text starts in column 21: two blanks, then the flag padded to 19. "--help" has 6
    // characters and gets 13 blanks; a flag of 19 or more takes a line of its own, with its help
    // below.
    if (flag.size() < 19)
      out << std::string(19 - flag.size(), ' ');
    else
      out << "\n" << std::string(21, ' ');
    out << help << "\n";
  };
  out << "Usage: " << program.name << " [options]\n";
  for (const auto& command : program.commands) {
    out << "       " << program.name << " --" << command.flag << " [--data-dir DIR]";
    for (const auto& option : command.options)
      out << " [--" << option.key << " " << option.valueName << "]";
    out << "\n";
  }
  out << program.summary << "\n\n";
  line("--data-dir DIR", "where player data is kept (default: $XDG_DATA_HOME/" + program.name +
                             " or ~/.local/share/" + program.name + ")");
  line("--assets DIR", "the screens, art and sounds (default: the installed ones)");
  for (const auto& setting : program.settings) {
    std::string where = setting.help + " (default " + setting.fallback + ")";
    line("--" + setting.key + " " + setting.valueName, where);
  }
  line("--size WxH", "open the window at that size (default 800x600)");
  line("--fullscreen", "start full-screen (F11 switches at any time)");
  line("--keep-aspect",
       "keep the 4:3 shape with bands instead of filling the window (or keep-aspect=yes in the "
       "configuration file)");
  line("--headless", "no window and no sound device; time runs as fast as it can");
  line("--frames N", "end after N frames");
  line("--screenshot FILE", "write a PNG of the screen at the end");
  line("--script FILE", "drive the program from a script ('-' reads standard input)");
  line("--verbose", "print diagnostic lines");
  line("--help", "show this text");
  line("--version", "show the version");
  if (!program.commands.empty()) out << "\nCommands (they run, print and end, with no window):\n";
  for (const auto& command : program.commands) {
    line("--" + command.flag, command.help);
    // The two blanks in front are part of the padded flag, so the options are indented while their
    // help stays in the common column.
    for (const auto& option : command.options)
      line("  --" + option.key + " " + option.valueName, option.help);
  }
  if (!program.settings.empty()) {
    out << "\nA setting comes from its flag, else from its environment variable, else from a\n"
           "'key=value' line of "
        << configFile(program.name).string() << ", else its default:\n";
    for (const auto& setting : program.settings) {
      out << "  --" << setting.key;
      if (!setting.envVar.empty()) out << ", " << setting.envVar;
      out << ", " << setting.key << "=" << setting.valueName << "\n";
    }
  }
  return out.str();
}

// Goes through the arguments once and checks combinations only at the end, so a command and its
// own flags may come in either order. When a value flag is repeated, the last one wins. After a
// false return the options may be half filled and are not to be used; error must point to a
// string.
bool parseOptions(const ProgramInfo& program, const std::vector<std::string>& args, AppOptions& o,
                  std::string* error) {
  // A flag of the window's that a command would not use, and a command's own
  // flag given, with its command.
  std::string windowFlag;
  std::vector<std::pair<std::string, const CommandSpec*>> commandFlags;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument and moves i past it, so the loop does not read the value as a flag.
    // An empty argument is refused, but one that looks like a flag is taken as it is: "--script
    // --verbose" names a script "--verbose".
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        *error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (const CommandSpec* command = commandForFlag(program, a)) {
      // Giving the same command twice is accepted; a second, different one is an error. Commands
      // are looked up before the built-in flags, so a command named like one of those would hide
      // it.
      if (!o.command.empty() && o.command != command->flag) {
        *error = "--" + o.command + " and " + a + " cannot run together";
        return false;
      }
      o.command = command->flag;
      continue;
    }
    if (auto [command, option] = commandOptionForFlag(program, a); option) {
      if (!value(v)) return false;
      o.commandOptions[option->key] = v;
      // The reference still names the flag although value() has moved i on, since it is bound to
      // the element and not to the index.
      commandFlags.emplace_back(a, command);
      continue;
    }
    bool forCommandsToo =
        a == "--help" || a == "-h" || a == "--version" || a == "--verbose" || a == "--data-dir";
    // One such flag is enough for the message at the end, so the first is kept. --assets and the
    // program's own settings count as window flags too: a command "report" with "--size 800x600"
    // is refused, naming --size.
    if (!forCommandsToo && windowFlag.empty()) windowFlag = a;
    if (a == "--help" || a == "-h")
      o.help = true;
    else if (a == "--version")
      o.version = true;
    else if (a == "--headless")
      o.headless = true;
    else if (a == "--verbose")
      o.verbose = true;
    else if (a == "--fullscreen")
      o.fullscreen = true;
    else if (a == "--keep-aspect")
      o.keepAspect = true;
    else if (a == "--size") {
      if (!value(v)) return false;
      int w = 0, h = 0;
      char x = 0;
      std::istringstream in(v);
      // "1024x768" reads as 1024, 'x' and 768 and leaves the stream at its end. "1024x768px" stops
      // before "px", so eof() is false and the value is refused. The limits themselves, 160x120
      // and 16384x16384, are accepted.
      if (!(in >> w >> x >> h) || x != 'x' || w < 160 || h < 120 || w > 16384 || h > 16384 ||
          !in.eof()) {
        *error = "--size takes WIDTHxHEIGHT, like 1024x768";
        return false;
      }
      o.width = w;
      o.height = h;
    } else if (a == "--data-dir") {
      if (!value(v)) return false;
      o.dataDir = v;
    } else if (a == "--assets") {
      if (!value(v)) return false;
      o.assetsDir = v;
    } else if (const SettingSpec* setting = settingForFlag(program, a)) {
      if (!value(v)) return false;
      o.settings[setting->key] = v;
    } else if (a == "--screenshot") {
      if (!value(v)) return false;
      o.screenshot = v;
    } else if (a == "--script") {
      if (!value(o.script)) return false;
    } else if (a == "--frames") {
      if (!value(v)) return false;
      std::uint64_t n = 0;
      auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
      // from_chars succeeds on a leading number, so the end has to be checked as well: "12abc"
      // stops after 12 and is refused. A minus sign does not parse for an unsigned type, and a
      // number past 64 bits comes back as an error code.
      if (ec != std::errc() || p != v.data() + v.size()) {
        *error = "--frames takes a whole number";
        return false;
      }
      o.frames = n;
    } else {
      *error = "unknown option '" + a + "'";
      return false;
    }
  }
  for (const auto& [flag, command] : commandFlags) {
    // With no command given, o.command is empty and differs from the owner's flag, so a command's
    // option on its own is refused here too.
    if (o.command != command->flag) {
      *error = flag + " goes with --" + command->flag;
      return false;
    }
  }
  if (!o.command.empty() && !windowFlag.empty()) {
    *error = "--" + o.command + " opens no window: " + windowFlag + " does not go with it";
    return false;
  }
  return true;
}

namespace {
/// `$VAR`, or `~/FALLBACK` (an XDG base folder); empty when neither is known.
std::filesystem::path xdgBase(const char* var, const char* fallback) {
  // An empty or relative value counts as unset and falls through to HOME. The result can be empty,
  // and callers have to check for that before they append to it.
  const char* xdg = std::getenv(var);
  if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) return xdg;
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / fallback;
  return {};
}
}  // namespace

std::filesystem::path configFile(const std::string& programName) {
  std::filesystem::path base = xdgBase("XDG_CONFIG_HOME", ".config");
  // An empty base is passed on as it is; appending to it would give a relative path that depends
  // on the current folder. readConfigFile answers an empty path with no values.
  return base.empty() ? base : base / programName / (programName + ".conf");
}

// Pictures kept on disk, packed: a whole part at 1920×1080 keeps in about
// 3 MB, so this holds the whole game at several window sizes.
constexpr std::size_t kKeptPicturesBudget = 64u << 20;

std::filesystem::path cacheDir(const std::string& programName) {
  std::filesystem::path base = xdgBase("XDG_CACHE_HOME", ".cache");
  if (!base.empty()) return base / programName;
  // Without a base folder the cache goes to the temporary folder, so callers get a usable name
  // even when HOME is not set. The error code keeps a failed lookup from throwing, and /tmp then
  // stands in.
  std::error_code ec;
  base = std::filesystem::temp_directory_path(ec);
  return (ec ? std::filesystem::path("/tmp") : base) / programName;
}

std::map<std::string, std::string> readConfigFile(const std::filesystem::path& file) {
  std::map<std::string, std::string> values;
  if (file.empty()) return values;
  std::ifstream in(file);
  std::string line;
  int lineNo = 0;
  // A file that cannot be opened fails at the first getline, which leaves the map empty without a
  // warning.
  while (std::getline(in, line)) {
    ++lineNo;
    std::string t = trim(line);
    if (t.empty() || t[0] == '#') continue;
    // The first '=' separates key and value, so a value may contain more of them: "a = b=c" gives
    // key "a" and value "b=c". When a key is repeated, its last line wins.
    auto eq = t.find('=');
    if (eq == std::string::npos) {
      logWarn("configuration ", file.string(), ":", lineNo, ": not a 'key=value' line; ignored");
      continue;
    }
    values[trim(t.substr(0, eq))] = trim(t.substr(eq + 1));
  }
  return values;
}

Settings resolveSettings(const ProgramInfo& program, const AppOptions& options,
                         const std::map<std::string, std::string>& config) {
  Settings settings;
  for (const auto& setting : program.settings) {
    // Sources are applied from weakest to strongest, each replacing the one before. Empty values
    // in the file or the environment are passed over: with fallback "a", "b" in the file and an
    // empty variable, the result is "b". The flag needs no such test, because parseOptions refuses
    // empty values.
    std::string value = setting.fallback;
    if (auto it = config.find(setting.key); it != config.end() && !it->second.empty())
      value = it->second;
    if (!setting.envVar.empty())
      if (const char* env = std::getenv(setting.envVar.c_str()); env && *env) value = env;
    if (auto it = options.settings.find(setting.key); it != options.settings.end())
      value = it->second;
    settings.set(setting.key, value);
  }
  return settings;
}

namespace {

std::filesystem::path findAssets(const ProgramInfo& program, const AppOptions& o) {
  // A folder named on the command line is taken without a look inside, so a mistyped one is not
  // silently replaced by another.
  if (!o.assetsDir.empty()) return o.assetsDir;
  // Beside the binary (a build tree links the source tree's there, an unpacked
  // copy carries them), the data folder above it, else where they were installed.
  std::error_code ec;
  // The link names the running binary, whatever the current folder or the way it was started.
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    // A folder counts only when it holds the first module's JSON file. For a binary
    // /usr/bin/golvix the candidates are /usr/bin/assets and then /usr/bin/../share/golvix.
    for (auto p : {exe.parent_path() / "assets", exe.parent_path() / "../share" / program.name})
      if (std::filesystem::exists(p / (program.firstModule + ".json"), ec)) return p;
  }
  return program.builtInAssets;
}

// A command looks at the player data that is there: it opens the store only
// when the folder holds one, and never makes one.
int runCommand(const ProgramInfo& program, const AppOptions& o) {
  const CommandSpec* command = nullptr;
  for (const auto& c : program.commands)
    if (c.flag == o.command) command = &c;
  // run is a std::function, and calling an empty one would throw, so a command declared without it
  // ends here with code 1.
  if (!command || !command->run) {
    std::cerr << program.name << ": --" << o.command << " cannot run\n";
    return 1;
  }
  std::filesystem::path dataDir = o.dataDir.empty() ? defaultDataDir(program.name) : o.dataDir;
  SystemClock clock;
  std::unique_ptr<LocalStore> store;
  std::error_code ec;
  // With an error code the test gives false for a missing folder instead of throwing. The store
  // then stays null, and the command has to cope with that.
  if (std::filesystem::is_regular_file(dataDir / storeFileName(program), ec))
    store = LocalStore::open(dataDir, clock, storeFileName(program));
  else if (o.verbose)
    logInfo("no player data in ", dataDir.string());
  // The CommandRun is a temporary made of references and a bare store pointer, all tied to this
  // call, so a command must not hold on to any of it after it returns.
  return command->run({o, o.commandOptions, store.get(), std::cout, std::cerr});
}

bool displayAvailable() {
  const char* drv = std::getenv("SDL_VIDEODRIVER");
  if (drv && *drv) return true;  // the user chose; SDL will tell us what it got
  // Only the presence of the variables is tested, not whether a display answers, so opening the
  // window can still fail later and has its own message.
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

}  // namespace

int runApplication(int argc, char** argv, const ProgramInfo& program) {
  // Before any thread starts. Pictures from 256 KiB up get pages of their own,
  // returned as soon as they are let go, instead of holes in the heap that
  // later pictures of other sizes cannot use.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  const std::string& name = program.name;
  setLogName(name);
  AppOptions o;
  std::string error;
  // The program's own name in argv[0] is left out. Code 2 marks a command line that cannot be
  // used, while the refusals further down return 1.
  if (!parseOptions(program, std::vector<std::string>(argv + 1, argv + argc), o, &error)) {
    std::cerr << name << ": " << error << "\nTry '" << name << " --help'.\n";
    return 2;
  }
  if (o.help) {
    std::cout << usageText(program);
    return 0;
  }
  if (o.version) {
    std::cout << name << " " << program.version << "\n";
    return 0;
  }
  setLogLevel(o.verbose ? LogLevel::Debug : LogLevel::Warn);
  // Commands leave before the display check, so they also work on a machine with no desktop. The
  // log level is set first so that --verbose reaches them.
  if (!o.command.empty()) return runCommand(program, o);
  if (!o.headless && !displayAvailable()) {
    std::cerr << name << ": no display found (DISPLAY is not set).\n"
              << "Run it on a desktop, or without a window: " << name
              << " --headless --frames 300 --screenshot shot.png\n";
    return 1;
  }
  if (!program.behaviours) {
    std::cerr << name << ": no screens to show\n";
    return 1;
  }
  const auto config = readConfigFile(configFile(name));
  Settings settings = resolveSettings(program, o, config);
  // A display preference a school sets once for all its players.
  if (auto it = config.find("keep-aspect"); it != config.end())
    o.keepAspect = o.keepAspect || it->second == "yes" || it->second == "true" || it->second == "1";
  const std::string& firstModule = program.firstModule;

  std::filesystem::path assets = findAssets(program, o);
  std::filesystem::path dataDir = o.dataDir.empty() ? defaultDataDir(name) : o.dataDir;
  if (o.verbose) logInfo("assets in ", assets.string(), ", player data in ", dataDir.string());

  // Start-up stages, for --verbose: start-up time matters on old laptops.
  SystemClock stageClock;
  Micros started = stageClock.now();
  auto stage = [&](const char* what) {
    logDebug("start-up: ", what, " at ", (stageClock.now() - started) / 1000.0, " ms");
  };
  // Pictures drawn from the vectors, kept for later screens and later starts.
  std::unique_ptr<KeptPictures> keptPictures;
  // Headless runs leave this null. Prewarm and the compositor get it as a bare pointer, so it has
  // to be declared before prewarm and backend in order to be destroyed after them.
  if (!o.headless)
    keptPictures = std::make_unique<KeptPictures>(
        cacheDir(name) / "pictures", drawnByStamp(assets / "fonts"), kKeptPicturesBudget);
  // The first screen is read and drawn on other threads while the window opens.
  // What it draws is kept for the next start, which then reads it instead.
  auto prewarm = std::make_unique<Prewarm>(
      assets, firstModule, o.headless ? 0 : o.width, o.headless ? 0 : o.height, o.keepAspect,
      o.headless ? std::filesystem::path() : cacheDir(name) / "first-screen", keptPictures.get());
  startSdl();

  SystemClock systemClock;
  ManualClock virtualClock;
  // A script runs on virtual time even with a window open, so its timing does not depend on the
  // speed of the machine.
  bool virtualTime = o.headless || !o.script.empty();
  // The manual clock takes over the real local time once, then moves only when the run advances
  // it.
  if (virtualTime) virtualClock.setLocalTime(systemClock.localTime());
  // The cast gives both branches the common base type, so the result refers to one of the two
  // clocks and copies neither.
  const Clock& clock = virtualTime ? static_cast<const Clock&>(virtualClock) : systemClock;

  Scheduler scheduler(clock);
  EventQueue events;
  stage("SDL events");
  TtfFonts fonts(assets / "fonts", program.fonts);
  stage("fonts");
  // Opened (and checked) on another thread while the window opens.
  auto opening = std::async(std::launch::async, [&dataDir, &clock, &program] {
    // The captured references stay valid even when the window fails and the function returns
    // early: the destructor of a future from std::async waits for the thread, and it runs before
    // the clocks, options and paths declared earlier are destroyed.
    return LocalStore::open(dataDir, clock, storeFileName(program));
  });
  HttpOptions httpOptions;
  httpOptions.userAgent = name + "/" + program.version;
  CurlHttpClient http(events, httpOptions);

  std::unique_ptr<Backend> backend;
  KeptFrame keptFrame;
  if (!o.headless) {
    auto window = SdlWindow::open(fonts, clock, false, &error);
    stage("window");
    if (!window) {
      std::cerr << name << ": cannot open a window: " << error
                << "\nRun it without a window: " << name << " --headless\n";
      return 1;
    }
    window->compositor().setKept(keptPictures.get());
    window->setTitle(program.title.empty() ? name : program.title);
    if (o.width != 800 || o.height != 600) window->setSize(o.width, o.height);
    if (o.keepAspect) window->setKeepAspect(true, program.bandColour);
    if (o.fullscreen) window->toggleFullscreen();
    // What the last start showed first, on the screen before anything is read.
    keptFrame = prewarm->keptFrame();
    // Showing a kept frame can fail, or there may be none to show. windowReady is called in either
    // case and is told which it was.
    bool shown = keptFrame.kept && window->showFrame(keptFrame.kept->pixels);
    if (shown) stage("kept frame shown");
    prewarm->windowReady(shown);
    // From here on the window is held as a plain Backend, so the code below that needs window
    // calls gets it back with dynamic_cast, which gives null in headless runs.
    backend = std::move(window);
  } else {
    auto headless = std::make_unique<HeadlessBackend>(fonts);
    // Screenshots come at the size asked for, shaped as the window would be.
    headless->setPixelSize(o.width, o.height);
    if (o.keepAspect) headless->setKeepAspect(true, program.bandColour);
    backend = std::move(headless);
  }

  // Waits for the thread to finish; an exception thrown while opening the store comes out here.
  auto store = opening.get();
  stage("local store");

  // Scripts and headless runs keep time on the virtual clock, so sounds do too.
  std::unique_ptr<Audio> audio;
  if (virtualTime)
    audio = std::make_unique<SilentAudio>(scheduler);
  else
    audio = std::make_unique<SdlAudio>(events, clock, &scheduler);
  stage("sound");
  // Nothing of espeak-ng starts until something is first read aloud.
  EspeakSpeech speech(events, cacheDir(name) / "fala");

  int code = 0;
  {
    // Built last and, at the end of this block, destroyed first, while the clocks, store, sound
    // and back end it was given still exist.
    Runtime rt({clock, scheduler, events, *audio, http, *store, fonts, &speech},
               *program.behaviours, assets, settings);
    {
      auto* window = dynamic_cast<SdlWindow*>(backend.get());
      int w = 800, h = 600;
      // The window is asked for its size because full-screen can make it differ from --size.
      // Headless runs pass on 800x600 and no compositor.
      if (window) window->pixelSize(&w, &h);
      prewarm->deliver(rt.loader(), window ? &window->compositor() : nullptr, w, h);
      // Prewarm goes before the trim, so that the memory it lets go of can be handed back to the
      // system as well.
      prewarm.reset();
      // The threads' own heaps keep what they freed (10 MB at 1920×1080).
      malloc_trim(0);
      stage("first screen read");
    }
    Slot& first = rt.loadRootModule(firstModule);
    first.setName("root");

    LoopOptions loop;
    loop.maxFrames = o.frames;
    std::string reportVar;
    // "golvix" gives GOLVIX_REPORT_FIRST_FRAME. The variable only has to exist; even an empty
    // value turns the report on.
    for (char c : name) reportVar += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    bool report = std::getenv((reportVar + "_REPORT_FIRST_FRAME").c_str()) != nullptr;
    auto* window = dynamic_cast<SdlWindow*>(backend.get());
    // Only runRealTime calls this, once, after a stepped frame has been presented; scripted and
    // headless runs neither keep a frame nor report one. It refers to locals of this function, so
    // the loop has to end before they do.
    loop.onFirstFrame = [report, stage, window, &name, &keptFrame] {
      stage("first frame on screen");
      // For the next start, when this one's first frame shows otherwise.
      if (window && !keptFrame.matches(window->shown())) keptFrame.keep(window->shown());
      // The kept picture has served its purpose, so it is let go here and not held until exit.
      keptFrame = KeptFrame();
      if (window)
        logDebug("start-up: the first frame drew ", window->lastFrame().rasterised,
                 " pictures from vectors in ", window->lastFrame().rasterMs, " ms");
      if (report) {
        // For the start-up benchmark: the moment the first frame was on screen,
        // on the clock every process shares.
        timespec ts;
        // Seconds and nanoseconds become whole microseconds: 12 s and 345678900 ns print as
        // 12345678.
        clock_gettime(CLOCK_MONOTONIC, &ts);
        std::fprintf(stderr, "%s first frame at %lld us\n", name.c_str(),
                     static_cast<long long>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000);
      }
    };
    if (!o.script.empty()) {
      FrameGrid grid(virtualClock.now());
      ScriptRunner runner(rt, *backend, virtualClock, grid, std::cout);
      rt.input().setClipboard([&] { return backend->clipboardText(); });
      // One frame runs before the first script line, so the script meets a screen that has already
      // started. The loop options are not used on this path, so the script decides when the run
      // ends, not --frames.
      stepVirtualFrames(rt, virtualClock, grid, 1);
      if (o.script == "-") {
        code = runner.runStream(std::cin, true, "stdin");
      } else {
        std::ifstream in(o.script);
        if (!in) {
          std::cerr << name << ": cannot read script " << o.script << "\n";
          // The code is stored instead of returned, so that the sounds are still stopped below.
          code = 2;
        } else {
          code = runner.runStream(in, false, o.script);
        }
      }
    } else if (virtualTime) {
      FrameGrid grid(virtualClock.now());
      // Without --frames this goes on until the program itself asks to exit, since there is no
      // window to close.
      runVirtualTime(rt, *backend, virtualClock, grid, loop);
    } else {
      runRealTime(rt, *backend, clock, loop);
    }
    // Taken while rt is alive, because it draws rt's stage. A failed screenshot turns 0 into 1 but
    // leaves an earlier code from a script as it was.
    if (!o.screenshot.empty() && !backend->screenshot(rt.stage(), o.screenshot) && code == 0)
      code = 1;
    audio->stopAll();
  }
  return code;
}

}  // namespace platform
