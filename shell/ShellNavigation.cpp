// Opening and closing the one full-screen module, the wait screen between
// them, the stacking of the top-bar buttons over them, and the home button.

#include "platform/display/Clip.h"
#include "platform/module/Slot.h"
#include "shell/Shell.h"

namespace golvix {

using namespace platform;

Slot& Shell::loadnovienum_novo(const std::string& path) {
  Slot& slot = loadModule(path);  // a new slot on top of everything shown now
  slot.setName("carregadorFases");
  return slot;
}

void Shell::attach_cadastroNome() {
  carregadorFases = Ref<Slot>(&loadnovienum_novo("TelaCadastro"));
  if (btnSair) btnSair->raise();
}

void Shell::attach_startContinue() {
  valor_fase = 1;
  valor_pergunta = 1;
  quantidadeAcertos = 0;
  quantidadeBolasOuro = 0;
  quantidadeEstrela = 0;
  chamaTelaEspera();
  carregadorFases = Ref<Slot>(&loadnovienum_novo("start_continue"));
  botoesPrincipais_setChildIndex();
  setChildIndex_BtnSom();
  posicao2_btnSom();
}

std::string Shell::caminhoFase() const {
  std::string n = std::to_string(valor_parte.value()), m = std::to_string(valor_fase.value());
  return "parte" + n + "/parte" + n + "_fase" + m;
}

void Shell::attach_sequenciaCorreta() {
  chamaTelaEspera();
  Slot& slot = loadnovienum_novo(caminhoFase());
  slot.setTabChildren(false);
  carregadorFases = Ref<Slot>(&slot);
  botoesPrincipais_setChildIndex();
}

void Shell::chamaTelaScore() {
  chamaTelaEspera();
  carregadorFases = Ref<Slot>(&loadnovienum_novo("score"));
  botoesPrincipais_setChildIndex();
}

void Shell::chamaTelaRanking() {
  chamaTelaEspera();
  carregadorFases = Ref<Slot>(&loadnovienum_novo("ranking"));
  botoesPrincipais_setChildIndex();
}

void Shell::removerEscolhaFases() {
  removeTelaEspera();
  if (Slot* slot = carregadorFases.get()) {
    carregadorFases.reset();
    // Stops everything the module runs at once; safe from its own handlers,
    // whose memory goes only when they have returned.
    slot->unload();
    slot->remove();
  }
  posicao1_btnSom();
  if (btnLer) btnLer->hide();
}

void Shell::chamaTelaEspera() {
  // One wait screen at a time: an older one would stay on top for good.
  removeTelaEspera();
  auto e = createSymbol("telaEspera");
  if (!e) return;
  e->setName("telaEspera");
  e->setPosition(400, 300);
  telaEspera = Ref<Element>(&root().addChild(std::move(e)));
}

void Shell::removeTelaEspera() {
  if (Element* e = telaEspera.get()) e->remove();
  telaEspera.reset();
}

void Shell::botoesPrincipais_setChildIndex() {
  if (btnHome) {
    if (!btnHome->visible()) btnHome->show();
    btnHome->raise();
  }
  if (btnSair) btnSair->raise();
}

void Shell::clickBtn_home() {
  if (btnHome) btnHome->hide();
  removerEscolhaFases();
  removeTelaEspera();
  posicao1_btnSom();
}

}  // namespace golvix
