#pragma once
// A line-based script that drives the game as a player would: wait, click,
// type, press keys, take screenshots, and print what is shown.

#include <filesystem>
#include <iosfwd>
#include <string>

#include "platform/app/MainLoop.h"
#include "platform/display/Geometry.h"
#include "platform/display/InputRouter.h"

namespace platform {

class Backend;
class ManualClock;
class Runtime;

class ScriptRunner {
 public:
  ScriptRunner(Runtime& rt, Backend& backend, ManualClock& clock, FrameGrid& grid,
               std::ostream& out);

  /// Runs one command line. False, with the reason, for a bad command or one
  /// that cannot be carried out (a name no shown element has).
  bool run(const std::string& line, std::string* error);

  /// Runs a whole script. A file stops at its first error (exit code 2); an
  /// interactive one (standard input) answers every command with "ok" or
  /// "error: …" and reads on. Returns the exit code.
  int runStream(std::istream& in, bool interactive, const std::string& name);

 private:
  /// "NAME", or with modifiers held: "Shift+NAME".
  bool click(const std::string& combination, std::string* error);
  bool clickText(const std::string& text, std::string* error);
  /// A real pointer press and release, so a covered element does not get it.
  void pressAndRelease(Point p, Modifiers held = {});
  bool key(const std::string& combination, std::string* error);
  /// Lets texts being spoken become ready before time moves on.
  void waitForSpeech();
  void dump();
  void sounds();
  /// Live objects, timers, sounds, open files and memory, for soak runs.
  void stats();
  void store(const std::string& name);

  Runtime& rt_;
  Backend& backend_;
  ManualClock& clock_;
  FrameGrid& grid_;
  std::ostream& out_;
};

}  // namespace platform
