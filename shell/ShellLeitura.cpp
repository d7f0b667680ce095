// Reading aloud over the shell's screens: the instructions dialog's button reads
// what the dialog says, the button over a phase reads the question on show with
// its answers. Each reading belongs to its screen and stops when it closes.
// While a voice speaks, the soundtrack steps back.

#include "platform/display/Clip.h"
#include "platform/display/TextField.h"
#include "platform/module/Runtime.h"
#include "shell/Fala.h"
#include "shell/Shell.h"

namespace golvix {

using namespace platform;

namespace {
// Where the button stands over a phase: beside the sound button, on the grass,
// clear of the goal, the ball and the phase's own buttons.
constexpr double kLerX = 101, kLerY = 501;
}  // namespace

void Shell::lerNaFase(std::function<std::string()> texto, Scope& escopo) {
  textoDaFase_ = std::move(texto);
  escopoDaFase_ = &escopo;
  faseLida_ = ScopedWork(&escopo, [this] {
    textoDaFase_ = nullptr;
    escopoDaFase_ = nullptr;
  });
}

void Shell::clickBtnLer() {
  if (leitura_->falando()) {
    leitura_->parar();
    return;
  }
  if (textoDaFase_ && escopoDaFase_) leitura_->ler({textoDaFase_()}, *escopoDaFase_);
}

void Shell::clickBtnOuvir() {
  Element* d = mcTelaInstrucao.get();
  if (!d || !escopoInstrucoes_) return;
  if (leitura_->falando()) {
    leitura_->parar();
    return;
  }
  // What the dialog shows, top to bottom: its title, the line with the result
  // of the phase just played, the text.
  std::string texto;
  auto juntar = [&texto](const TextField* t) {
    if (t && !t->text().empty()) texto += t->text() + "\n\n";
  };
  if (Element* principal = d->child("mcPrincipal")) juntar(principal->findAs<TextField>("texto"));
  if (Element* resultado = d->child("resultado"); resultado && resultado->visible())
    for (const char* nome : {"textoResultado", "pontosResultado"})
      juntar(resultado->findAs<TextField>(nome));
  juntar(d->childAs<TextField>("texto"));
  leitura_->ler(partesDaFala(texto), *escopoInstrucoes_);
}

void Shell::mostrarBtnOuvir(Element& dialogo) {
  auto* botao = dialogo.findAs<Clip>("btnOuvir");
  if (!botao) return;
  if (!leitura_->ligada()) {
    botao->hide();
    return;
  }
  botao->show();
  botao->gotoAndStop(1);
  botao->setHandCursor(true);
  botao->setOnClick([this] { clickBtnOuvir(); }, &scope());
  escopoInstrucoes_ = std::make_unique<Scope>();
  dialogo.addRemovedHandler([this] { escopoInstrucoes_.reset(); }, &scope());
}

void Shell::mostrarBtnLer() {
  if (!btnLer || !leitura_->ligada()) return;
  btnLer->gotoAndStop(leitura_->falando() ? 2 : 1);
  btnLer->setPosition(kLerX, kLerY);
  btnLer->show();
  btnLer->raise();
}

void Shell::leituraMudou(bool falando) {
  aplicarVolume();
  int quadro = falando ? 2 : 1;
  if (btnLer) btnLer->gotoAndStop(quadro);
  if (Element* d = mcTelaInstrucao.get())
    if (auto* botao = d->findAs<Clip>("btnOuvir")) botao->gotoAndStop(quadro);
}

void Shell::botaoPrincipal(Element& botao) {
  runtime().stage().addKeyShortcut({"Return", "Enter", "Keypad Enter"}, botao, &scope());
}

}  // namespace golvix
