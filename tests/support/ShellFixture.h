#pragma once
// The real shell in a test installation: its own module, art, sounds and texts,
// with small fixture screens in place of the registration screen, the
// start/continue screen, the phases, the score card and the ranking.

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/Value.h"
#include "tests/support/TestGame.h"

namespace golvix {
class Shell;
}

namespace golvix::test {

/// What the fixture screens do when their buttons are clicked; the tests set
/// these before clicking.
struct FixtureScripts {
  /// The fixture registration screen's "btnFechar": makes a player current and
  /// closes itself, then calls the shell again in the same handler.
  std::function<void(Shell&)> cadastro;
  /// A fixture phase's "btnFim": the phase end.
  std::function<void(Shell&)> fimDeFase;
};
FixtureScripts& fixtureScripts();

/// A folder laid out as the game is installed, filled once per test run.
const std::filesystem::path& shellAssets();

class ShellTest : public ::testing::Test {
 protected:
  ShellTest();
  ~ShellTest() override;

  /// Starts the shell (as the opening screen's start button would) and lets it
  /// load its first screen.
  Shell& startShell();
  Shell& shell() { return *shell_; }
  TestGame& game() { return *game_; }
  /// The restart of the game on the same player data, as the next run.
  void restart();

  /// The module path in the shell's slot, or "" when none is loaded.
  std::string loadedModule();
  /// Names of the shell's root children from the bottom, as shown now.
  std::vector<std::string> stack();
  bool waitScreenShown();
  /// The current player's record as stored on disk now (a fresh read).
  platform::Value storedRecords();

  std::filesystem::path dataDir_;
  std::unique_ptr<TestGame> game_;
  Shell* shell_ = nullptr;

 private:
  std::unique_ptr<TempDir> data_;
};

}  // namespace golvix::test
