#include "tests/support/ShellFixture.h"

#include <fstream>

#include "platform/module/Module.h"
#include "platform/module/Slot.h"
#include "platform/store/LocalStore.h"
#include "records/ArquivoRegistros.h"
#include "records/RegistroAluno.h"
#include "shell/Shell.h"

namespace golvix::test {

using namespace platform;
namespace fs = std::filesystem;

// One instance serves the whole process. ShellTest clears it before and after each test, so a
// script does not reach the next one.
FixtureScripts& fixtureScripts() {
  static FixtureScripts s;
  return s;
}

namespace {

/// A full-screen backdrop and some named buttons.
std::string screen(const std::string& behaviour, const std::vector<std::string>& buttons) {
  std::string children =
      R"({"name": "fundo", "kind": "rect", "width": 800, "height": 600, "fill": "#2E8B3A"})";
  // Buttons are 100 wide and start every 120: four of them lie at 40, 160, 280 and 400 and end at
  // 500, within the 800 of the backdrop.
  int x = 40;
  for (const auto& b : buttons) {
    children += R"(, {"name": ")" + b + R"(", "kind": "rect", "x": )" + std::to_string(x) +
                R"(, "y": 200, "width": 100, "height": 80, "fill": "#1E6FD9"})";
    x += 120;
  }
  return R"({"format": 1, "behaviour": ")" + behaviour + R"(", "root": {"children": [)" + children +
         "]}}";
}

void write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

class FixtureCadastro : public Module {
 public:
  void start() override {
    Shell* shell = host<Shell>();
    find("btnFechar")
        ->setOnClick(
            [shell] {
              // A script replaces the whole default sequence. The handler captures only the shell,
              // not this module, so the calls after the screen has closed itself use nothing of
              // it.
              if (fixtureScripts().cadastro) {
                fixtureScripts().cadastro(*shell);
                return;
              }
              // As the registration screen does for a new player: hand over, close
              // itself, then call the shell again in the same handler.
              shell->nomeDigitado = "Dora";
              shell->emailDigitado = "dora@escola.br";
              shell->numeroDigitado = "00042";
              shell->gravaUsuario_novo();
              shell->removerEscolhaFases();
              shell->removeTelaEspera();
            },
            &scope());
  }
};

class FixtureStart : public Module {
 public:
  void start() override {
    Shell* shell = host<Shell>();
    find("btnStart")
        ->setOnClick(
            [shell] {
              shell->telaInstrucoes();
              shell->zerarVariaveis();
            },
            &scope());
  }
};

// Phase screen with two buttons that end the phase and differ only in the shell call that follows,
// one that raises an error and one that plays a sound.
class FixtureFase : public Module {
 public:
  void start() override {
    Shell* shell = host<Shell>();
    auto fim = [shell] {
      if (fixtureScripts().fimDeFase) return fixtureScripts().fimDeFase(*shell);
      int n = static_cast<int>(shell->valor_parte.value());
      // The count goes up before it is stored. With valor_parte 2 and valor_fase 4, the record
      // gets 5 under the "fase" key for 2, and since 5 is reached, "finalizado" for 2 becomes true
      // as well.
      shell->valor_fase += 1;
      Record& r = shell->registroAtual();
      r.set(chave("fase", n), static_cast<double>(shell->valor_fase.value()));
      if (shell->valor_fase == 5) r.set(chave("finalizado", n), true);
      shell->gravaValor_as();
    };
    find("btnFim")->setOnClick(
        [shell, fim] {
          fim();
          shell->telaInstrucoes();
        },
        &scope());
    find("btnParabens")
        ->setOnClick(
            [shell, fim] {
              fim();
              shell->telaParabens();
            },
            &scope());
    find("btnErro")->setOnClick(
        [shell] {
          shell->valor_pergunta = 12;
          shell->funcaoErro();
        },
        &scope());
    find("btnChute")
        ->setOnClick(
            [this, shell] {
              // A kick: the soundtrack is lowered while it plays and restored after.
              shell->diminuirSomTrilha();
              playSound("../sounds/bola.mp3", 1, nullptr);
              // The restoring call comes from a timer, so a test has to let the game's clock run
              // past the delay to see it.
              after(2000, [shell] { shell->aumentarSomTrilha(); });
            },
            &scope());
  }
};

class FixtureStatic : public Module {};

}  // namespace

const fs::path& shellAssets() {
  static const fs::path dir = [] {
    // Static, so the folder lasts until the process ends and all tests share it.
    static TempDir keep;
    fs::path real = GOLVIX_DEFAULT_ASSETS;
    fs::path d = keep.path();
    // Links rather than copies: removing the temporary folder deletes the links and leaves the
    // real files.
    for (const char* entry : {"main.json", "art", "sounds", "fonts", "textos"})
      fs::create_symlink(real / entry, d / entry);
    write(d / "TelaCadastro.json", screen("fixture_cadastro", {"btnFechar"}));
    write(d / "start_continue.json", screen("fixture_start", {"btnStart"}));
    write(d / "score.json", screen("fixture_static", {}));
    write(d / "ranking.json", screen("fixture_static", {}));
    // Writes 16 screens, such as parte2/parte2_fase3.json, all with the same behaviour and
    // buttons.
    for (int n = 1; n <= 4; ++n)
      for (int m = 1; m <= 4; ++m)
        write(d / ("parte" + std::to_string(n)) /
                  ("parte" + std::to_string(n) + "_fase" + std::to_string(m) + ".json"),
              screen("fixture_fase", {"btnFim", "btnParabens", "btnErro", "btnChute"}));
    return d;
  }();
  return dir;
}

ShellTest::ShellTest() : data_(std::make_unique<TempDir>()) {
  dataDir_ = data_->path();
  fixtureScripts() = {};
}

ShellTest::~ShellTest() {
  // data_ is declared after game_ and would be destroyed first. Ending the game here closes its
  // store before the folder is removed.
  game_.reset();
  fixtureScripts() = {};
}

Shell& ShellTest::startShell() {
  TestGameOptions o;
  o.assets = shellAssets();
  // Added to the game's own behaviours, which the options hold by default, so the real shell stays
  // bound.
  o.behaviours.add<FixtureCadastro>("fixture_cadastro")
      .add<FixtureStart>("fixture_start")
      .add<FixtureFase>("fixture_fase")
      .add<FixtureStatic>("fixture_static");
  o.dataDir = dataDir_;
  game_ = std::make_unique<TestGame>(o);
  Slot& slot = game_->load("main");
  shell_ = dynamic_cast<Shell*>(slot.module());
  EXPECT_NE(shell_, nullptr);
  game_->frames(1);  // the shell's first screen loads
  return *shell_;
}

void ShellTest::restart() {
  shell_ = nullptr;
  // Without this, startShell() would build the new game, and open the same store, before the
  // assignment destroyed the old one.
  game_.reset();
  startShell();
}

std::string ShellTest::loadedModule() {
  Slot* s = shell_->carregadorFases.get();
  return s && s->module() ? s->module()->modulePath() : "";
}

std::vector<std::string> ShellTest::stack() {
  std::vector<std::string> out;
  Element& root = shell_->root();
  // Only direct children count, and hidden ones are left out, so an index here need not match the
  // child's index in the root.
  for (std::size_t i = 0; i < root.numChildren(); ++i)
    if (root.childAt(i)->visible()) out.push_back(root.childAt(i)->name());
  return out;
}

bool ShellTest::waitScreenShown() {
  Element* e = shell_->telaEspera.get();
  return e && e->shown();
}

Value ShellTest::storedRecords() {
  SystemClock clock;
  // Opens a second store on the same folder instead of asking the running game, so only what was
  // really written shows up.
  auto store = LocalStore::open(dataDir_, clock, "golvix.sqlite3");
  return store->store(kStoreRegistros).get(kChaveRegistros);
}

}  // namespace golvix::test
