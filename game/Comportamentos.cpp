/*
 * Builds the table through which a module name selects the class that drives that screen. It is
 * filled afresh on each call and returned by value, so the caller owns it.
 */
#include "game/Comportamentos.h"

#include "match/Fase.h"
#include "match/TelaDeJogo.h"
#include "ranking/Ranking.h"
#include "screens/Professor.h"
#include "screens/Score.h"
#include "screens/StartContinue.h"
#include "screens/TelaCadastro.h"
#include "shell/Abertura.h"
#include "shell/Shell.h"

namespace golvix {

platform::BehaviourTable comportamentosDoJogo() {
  platform::BehaviourTable t;
  // programaGolvix names this same key as its first module, so the two strings must change
  // together.
  t.add<Abertura>("abertura");
  t.add<Shell>("main");
  t.add<TelaCadastro>("TelaCadastro");
  t.add<StartContinue>("start_continue");
  t.add<Score>("score");
  t.add<Professor>("professor");
  t.add<Ranking>("ranking");
  t.add<Fase>("fase");
  t.add<TelaDeJogo>("Golvix_tela_de_jogo");
  return t;
}

}  // namespace golvix
