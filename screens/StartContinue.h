#pragma once
// Between the main menu and a part's first phase: start the part afresh, or
// continue it at the phase and with the points stored for it.

#include "platform/core/Value.h"
#include "platform/module/Module.h"
#include "screens/Botao.h"
#include "screens/TelaConfirmacao.h"

namespace golvix {

class FluxoDaParte;

class StartContinue final : public platform::Module {
 public:
  void start() override;

  void clickBtnContinue();
  void clickBtnStart();
  void zerarDados();
  void atualizarDados_btnStart();

  /// The operation's name shown for each part.
  static const char* nomeParte(int parte);

  FluxoDaParte* carregadorMain = nullptr;  ///< the shell
  TelaConfirmacao mcTelaConfirmacao;

 private:
  int parte() const;
  platform::Record& registro();
  bool continuarVivo_ = false;
};

}  // namespace golvix
