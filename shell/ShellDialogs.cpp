// The dialogs between phases: the instructions (and, after a part's fourth
// phase, the end-of-part message in the same dialog), the error box and the
// congratulation dialog.

#include "platform/core/Log.h"
#include "platform/display/TextField.h"
#include "records/RegistroAluno.h"
#include "shell/Shell.h"

namespace golvix {

using namespace platform;

// Below 1 gives the first line, 1 to 2 the second and anything above 2 the third, so 2 stars still
// ask for more goals and 3 congratulate.
const char* Shell::mensagemFimDeParte(double estrelas) {
  if (estrelas < 1) return "Continue se esforçando e fazendo gols para ganhar a taça!";
  if (estrelas <= 2) return "Continue fazendo gols para ganhar a taça de ouro!";
  return "Parabéns pela conquista!!!";
}

// The root owns the new dialog and the returned pointer is only borrowed; it is null when the
// symbol cannot be created, which callers have to test.
Element* Shell::novoDialogo(const char* simbolo) {
  auto e = createSymbol(simbolo);
  if (!e) return nullptr;
  e->setName(simbolo);
  e->setPosition(400, 300);
  return &root().addChild(std::move(e));
}

void Shell::fecharDialogo(Ref<Element>& dialogo) {
  if (Element* d = dialogo.get()) d->remove();
  dialogo.reset();
}

Element* Shell::mostrarResultadoNoDialogo(Element& dialogo) {
  Element* painel = dialogo.child("resultado");
  if (!painel || !resultadoDaFase) return nullptr;
  mostrarResultado(*painel, *resultadoDaFase);
  painel->show();
  return painel;
}

void Shell::abrirComResultado(Element& dialogo) {
  Element* painel = mostrarResultadoNoDialogo(dialogo);
  // Shown once: a later dialog (after the error box, say) has no phase just ended.
  resultadoDaFase.reset();
  auto* texto = dialogo.childAs<TextField>("texto");
  if (!painel || !texto) return;
  // The text and its scroll bar make room below the result's line.
  const double baixo = painel->y() + painel->subtreeBounds().bottom() + 6;
  // With the panel at y 20, its bottom at 134 and the text at y 100 with height 300, baixo is 160
  // and desce 60: the text keeps a height of 240 and the bar is scaled by 0.8.
  const double desce = baixo - texto->y();
  // Nothing moves when the panel ends above the text, or when the shift would leave the text no
  // height.
  if (desce <= 0 || desce >= texto->height()) return;
  const double altura = texto->height() - desce;
  // The bar goes first, because its new scale is worked out from the text's old height.
  if (Element* barra = dialogo.child("barra")) {
    barra->setY(barra->y() + desce);
    barra->setScaleY(barra->scaleY() * altura / texto->height());
  }
  texto->setY(baixo);
  texto->setSize(texto->width(), altura);
}

void Shell::telaInstrucoes() {
  removerEscolhaFases();
  fecharDialogo(mcTelaInstrucao);  // asked twice in one step: show one dialog, not two
  Element* d = novoDialogo("instrucoes");
  if (!d) return;
  mcTelaInstrucao = Ref<Element>(d);
  auto* texto = d->childAs<TextField>("texto");
  if (valor_fase >= 1 && valor_fase <= 4) {
    // A part outside 1 to 4 falls back to the texts of part 1, which keeps the index inside the
    // array.
    const auto& tabela =
        textoTelaInstrucoes[valor_parte >= 1 && valor_parte <= 4 ? valor_parte.value() : 1];
    if (texto && tabela.size() > valor_fase) texto->setText(tabela[valor_fase][1]);
  } else {
    if (Element* barra = d->child("barra")) barra->hide();
    if (Element* principal = d->child("mcPrincipal"))
      if (auto* titulo = principal->findAs<TextField>("texto")) titulo->setText("");
    int parte = static_cast<int>(valor_parte.value());
    Record& registro = registroAtual();
    if (texto) texto->setText(mensagemFimDeParte(registro.get(chave("estrela", parte)).asNumber()));
    // The part is over, so its stored phase returns to 1 and is saved. valor_fase itself stays
    // outside 1 to 4, and clickBtnInstrucoes relies on that to leave for the menu instead of
    // loading a phase.
    registro.set(chave("fase", parte), 1);
    gravaValor();
  }
  abrirComResultado(*d);
  if (Element* ok = d->find("btnOK")) {
    ok->setOnClick([this] { clickBtnInstrucoes(); }, &scope());
    botaoPrincipal(*ok);
  }
  mostrarBtnOuvir(*d);
}

void Shell::clickBtnInstrucoes() {
  fecharDialogo(mcTelaInstrucao);
  if (valor_fase >= 1 && valor_fase <= 4) {
    attach_sequenciaCorreta();
    posicao2_btnSom();
    setChildIndex_BtnSom();
    mostrarBtnLer();
  } else {
    removerEscolhaFases();
    if (btnHome) btnHome->hide();
    posicao1_btnSom();
  }
}

void Shell::funcaoErro() {
  removerEscolhaFases();
  fecharDialogo(mcTelaErro);
  Element* d = novoDialogo("caixaErro");
  if (!d) return;
  mcTelaErro = Ref<Element>(d);
  if (Element* ok = d->find("btnOK")) {
    ok->setOnClick([this] { clickBtnErro(); }, &scope());
    botaoPrincipal(*ok);
  }
}

void Shell::clickBtnErro() {
  fecharDialogo(mcTelaErro);
  // valor_fase is not changed on this path, so the instructions that follow are those of the phase
  // it already names.
  telaInstrucoes();
}

void Shell::telaParabens() {
  removerEscolhaFases();
  fecharDialogo(mcTelaAcerto);
  if (Element* d = novoDialogo("parabens")) {
    mcTelaAcerto = Ref<Element>(d);
    // The instructions that follow open with the line as well: not consumed here.
    mostrarResultadoNoDialogo(*d);
    if (Element* b = d->find("btnContinuar")) {
      b->setOnClick([this] { clickBtnParabens(); }, &scope());
      botaoPrincipal(*b);
    }
  }
  // Done outside the block above, so the counters start afresh even when the dialog could not be
  // made. acerto is kept, as the points run on through the part.
  valor_pergunta = 1;
  quantidadeAcertos = 0;
  quantidadeBolasOuro = 0;
  quantidadeEstrela = 0;
}

void Shell::clickBtnParabens() {
  fecharDialogo(mcTelaAcerto);
  telaInstrucoes();
}

}  // namespace golvix
