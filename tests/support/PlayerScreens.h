#pragma once
// The real game from the shell on, with the real registration, start/continue
// and score screens, driven as a player would.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/Jogadores.h"
#include "tests/support/TestGame.h"

namespace golvix {
class Shell;
class TelaCadastro;
}  // namespace golvix

namespace golvix::test {

class PlayerScreensTest : public ::testing::Test {
 protected:
  PlayerScreensTest();
  ~PlayerScreensTest() override;

  /// Starts the shell; it opens the registration screen.
  void startGame();
  /// Runs the game from another installation folder from now on.
  void useAssets(std::filesystem::path assets) { assets_ = std::move(assets); }
  /// Starts the game with these settings and network from now on.
  void useOptions(TestGameOptions options) { options_ = std::move(options); }
  void restart();
  /// Stops the game and forgets every stored player.
  void wipe();
  TestGame& game() { return *game_; }
  Shell& shell() { return *shell_; }
  /// The loaded screen's behaviour, if it is of that type.
  template <class T>
  T* screen();
  std::string loadedModule();

  /// Clicks the field and types into it, one character after another.
  void typeInto(const std::string& field, const std::string& text);
  /// Whether a button takes clicks now (enabled) and shows it (opacity 1).
  bool enabled(const std::string& button);
  std::uint32_t colour(const std::string& field);
  /// The names listed in the registration screen, top to bottom, with their y.
  std::vector<std::pair<std::string, double>> listed();

  const std::filesystem::path& dataDir() const { return data_.path(); }

 private:
  TempDir data_;
  std::filesystem::path assets_;
  TestGameOptions options_;
  std::unique_ptr<TestGame> game_;
  Shell* shell_ = nullptr;
};

}  // namespace golvix::test

#include "platform/module/Module.h"
#include "platform/module/Slot.h"
#include "shell/Shell.h"

template <class T>
T* golvix::test::PlayerScreensTest::screen() {
  platform::Slot* s = shell_ ? shell_->carregadorFases.get() : nullptr;
  return s ? dynamic_cast<T*>(s->module()) : nullptr;
}
