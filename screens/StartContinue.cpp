#include "screens/StartContinue.h"

#include "platform/core/Log.h"
#include "platform/display/TextField.h"
#include "platform/module/Runtime.h"
#include "records/NumerosGuardados.h"
#include "records/RegistroAluno.h"
#include "shell/DisplaySettings.h"
#include "shell/FluxoDaParte.h"

namespace golvix {

using namespace platform;

const char* StartContinue::nomeParte(int parte) {
  switch (parte) {
    case 1:
      return "Adição";
    case 2:
      return "Subtração";
    case 3:
      return "Multiplicação";
    case 4:
      return "Divisão";
  }
  return "";
}

int StartContinue::parte() const {
  return static_cast<int>(carregadorMain->valor_parte.value());
}
Record& StartContinue::registro() {
  return carregadorMain->registros().registroAtual();
}

void StartContinue::start() {
  carregadorMain = host<FluxoDaParte>();
  if (!carregadorMain) {
    logError("the start/continue screen needs the shell as its host");
    return;
  }
  applyGameDisplaySettings(runtime().stage());
  if (auto* titulo = findAs<TextField>("textoParte")) titulo->setText(nomeParte(parte()));

  Element* continuar = find("btnContinue");
  Element* comecar = find("btnStart");
  // A stored phase the game never writes leaves nothing to continue.
  std::optional<std::uint32_t> fase = faseGuardada(registro(), parte());
  continuarVivo_ = fase && *fase != 1;
  if (continuar) {
    continuar->setHandCursor(continuarVivo_);
    if (continuarVivo_) {
      continuar->setOnClick([this] { clickBtnContinue(); }, &scope());
    } else {
      // Nothing to continue: dimmed, and a click on it does nothing.
      continuar->setAlpha(0.3);
      continuar->clearOnClick();
    }
  }
  if (comecar) {
    comecar->setHandCursor(true);
    comecar->setOnClick([this] { clickBtnStart(); }, &scope());
  }
}

void StartContinue::clickBtnContinue() {
  FluxoDaParte& shell = *carregadorMain;
  // Continue is live only for a stored phase from 2 to 5; points that cannot be
  // read start the phase with none.
  shell.acerto = pontosGuardados(registro(), parte()).value_or(0);
  shell.valor_fase = faseGuardada(registro(), parte()).value_or(1);
  shell.telaInstrucoes();
}

void StartContinue::clickBtnStart() {
  if (!continuarVivo_) {
    zerarDados();
    return;
  }
  // Progress would be lost: ask first. The veil of the question keeps the
  // buttons beneath from taking clicks meanwhile.
  mcTelaConfirmacao.abrir(*this, [this] { zerarDados(); });
}

void StartContinue::zerarDados() {
  FluxoDaParte& shell = *carregadorMain;
  shell.valor_fase = 1;
  registro().set(chave("finalizado", parte()), false);
  atualizarDados_btnStart();
  shell.registros().gravaValor_as();
  // Closes this screen; the shell is still there to call afterwards.
  shell.telaInstrucoes();
  shell.zerarVariaveis();
}

void StartContinue::atualizarDados_btnStart() {
  Record& r = registro();
  int n = parte();
  r.set(chave("fase", n), 1);
  r.set(chave("pontosGanho", n), 0);
  r.set(chave("tempoFase", n), Value());
  r.set(chave("finalizado", n), false);
}

}  // namespace golvix
