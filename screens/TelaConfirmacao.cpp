/*
 * Shows the yes/no question on the asking screen and passes the answer on. abrir builds the dialog
 * and keeps a reference to it, which doubles as the mark that one is open; each button goes
 * through fechar before its handler runs.
 */
#include "screens/TelaConfirmacao.h"

#include "platform/core/Log.h"
#include "platform/module/Module.h"
#include "platform/module/Runtime.h"

namespace golvix {

using namespace platform;

bool TelaConfirmacao::abrir(Module& tela, std::function<void()> sim, std::function<void()> nao) {
  if (dialogo_) return false;
  auto e = tela.createSymbol("telaConfirmacao");
  if (!e) return false;
  e->setName("telaConfirmacao");
  e->setPosition(400, 300);
  Element& d = tela.root().addChild(std::move(e));
  dialogo_ = Ref<Element>(&d);
  auto answer = [this](const std::function<void()>& then) {
    // Closing first empties dialogo_, so the handler may open another question. An empty handler
    // is skipped, because calling an empty std::function throws.
    return [this, then] {
      fechar();
      if (then) then();
    };
  };
  Element* btnSim = d.find("btnSim");
  Element* btnNao = d.find("btnNao");
  if (!btnSim || !btnNao) logError("the confirmation dialog lacks its buttons");
  if (btnSim) btnSim->setOnClick(answer(sim), &tela.scope());
  if (btnNao) btnNao->setOnClick(answer(nao), &tela.scope());
  // Enter and Escape answer No: a key pressed in passing never deletes anything.
  if (btnNao)
    tela.runtime().stage().addKeyShortcut({"Return", "Enter", "Keypad Enter", "Escape"}, *btnNao,
                                          &tela.scope());
  return true;
}

void TelaConfirmacao::fechar() {
  if (Element* d = dialogo_.get()) d->remove();
  dialogo_.reset();
}

}  // namespace golvix
