/*
 * Runs the game on a data folder that outlives it, so a test can prepare files, start, restart and
 * look at what was kept. startGame builds the game, loads the shell and expects the registration
 * screen after one frame. shell_ points into the game, so it is cleared whenever the game is
 * dropped. The remaining helpers act on or read the elements on the stage.
 */
#include "tests/support/PlayerScreens.h"

#include <algorithm>

#include "platform/display/TextField.h"
#include "screens/TelaCadastro.h"

namespace golvix::test {

using namespace platform;

PlayerScreensTest::PlayerScreensTest() = default;
PlayerScreensTest::~PlayerScreensTest() {
  // The game is destroyed first, while the other members it may use still exist.
  game_.reset();
}

void PlayerScreensTest::startGame() {
  TestGameOptions o = options_;
  o.dataDir = data_.path();
  o.assets = assets_;
  game_ = std::make_unique<TestGame>(o);
  Slot& slot = game_->load("main");
  shell_ = dynamic_cast<Shell*>(slot.module());
  ASSERT_NE(shell_, nullptr);
  game_->frames(1);
  ASSERT_EQ(loadedModule(), "TelaCadastro");
}

void PlayerScreensTest::restart() {
  shell_ = nullptr;
  // The old game must be gone before startGame, which would otherwise build the new one while the
  // old still ran on the same folder.
  game_.reset();
  startGame();
}

void PlayerScreensTest::wipe() {
  shell_ = nullptr;
  game_.reset();
  // The folder's contents are removed but not the folder, and the game is not started again here.
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(data_.path(), ec))
    std::filesystem::remove_all(e, ec);
}

std::string PlayerScreensTest::loadedModule() {
  Slot* s = shell_ ? shell_->carregadorFases.get() : nullptr;
  return s && s->module() ? s->module()->modulePath() : "";
}

void PlayerScreensTest::typeInto(const std::string& field, const std::string& text) {
  game_->run("click " + field);
  // An empty text just clicks the field, without sending a type command that has nothing to type.
  if (!text.empty()) game_->run("type " + text);
}

bool PlayerScreensTest::enabled(const std::string& button) {
  Element* b = game_->stage().find(button);
  // Having a click handler is not enough: a dimmed button, with alpha below 1, counts as disabled.
  return b && b->hasClickHandler() && b->alpha() == 1;
}

std::uint32_t PlayerScreensTest::colour(const std::string& field) {
  auto* f = dynamic_cast<TextField*>(game_->stage().find(field));
  return f ? f->color() : 0;
}

std::vector<std::pair<std::string, double>> PlayerScreensTest::listed() {
  std::vector<std::pair<std::string, double>> out;
  auto* tela = screen<TelaCadastro>();
  if (!tela) return out;
  for (const auto& [id, row] : tela->arrayAlternativas) {
    Element* r = row.get();
    // Rows that exist but are not on the stage are left out, as the player cannot see them.
    if (!r || !r->onStage()) continue;
    auto* t = r->findAs<TextField>("texto");
    out.emplace_back(t ? t->text() : "", r->y());
  }
  // The container's order need not match the screen, so rows are sorted by height: y 40 comes
  // before y 80.
  std::sort(out.begin(), out.end(),
            [](const auto& a, const auto& b) { return a.second < b.second; });
  return out;
}

}  // namespace golvix::test
