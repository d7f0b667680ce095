// The phase end: the result goes into the shell state and the player record,
// which is saved at once; and the three buttons that end or leave a phase.

#include "match/Fase.h"
#include "platform/core/Log.h"
#include "platform/display/TextField.h"
#include "records/RegistroAluno.h"
#include "shell/FluxoDaParte.h"

namespace golvix {

using namespace platform;

ResultadoDaFase Fase::resultado() const {
  ResultadoDaFase r;
  r.bonusTempo = static_cast<long long>(contador2);
  r.pontos = static_cast<long long>(acerto.value()) + r.bonusTempo -
             static_cast<long long>(acertoInicial.value());
  r.estrelas = static_cast<int>(quantidadeEstrela.value());
  r.bolasOuro = static_cast<int>(quantidadeBolasOuro.value());
  return r;
}

void Fase::atualizarValores_finalFase() {
  FluxoDaParte& shell = *carregadorMain;
  // Only for the child's eyes, in the next dialog: the stored values stay as they are.
  shell.resultadoDaFase = resultado();
  int n = static_cast<int>(shell.valor_parte.value());
  shell.valor_fase += 1;
  shell.acerto = static_cast<double>(acerto.value()) + contador2;
  shell.valor_pergunta = 1;
  shell.quantidadeAcertos = 0;
  shell.quantidadeBolasOuro = 0;
  Record& r = shell.registros().registroAtual();
  r.set(chave("fase", n), static_cast<double>(shell.valor_fase.value()));
  r.set(chave("pontosGanho", n), static_cast<double>(acerto.value()) + contador2);
  auto* relogio = findAs<TextField>("textoTimer");
  r.set(chave("tempoFase", n), relogio ? relogio->text() : std::string());
  r.set(chave("estrela", n), static_cast<double>(quantidadeEstrela.value()));
  if (shell.valor_fase == 5) r.set(chave("finalizado", n), true);
  shell.registros().gravaValor_as();
  shell.quantidadeEstrela = 0;
}

void Fase::fimDaFase(bool parabens) {
  atualizarValores_finalFase();
  if (parabens)
    carregadorMain->telaParabens();
  else
    carregadorMain->telaInstrucoes();
}

void Fase::clickBtnEstrela() {
  voltarTimer_questao();
  atualizarValores_finalFase();
  carregadorMain->removerEscolhaFases();
  carregadorMain->telaInstrucoes();
}

void Fase::clickBotaoErro() {
  // The match stops here; the error box leads back into it at this question.
  carregadorMain->valor_pergunta = pergunta;
  carregadorMain->funcaoErro();
}

void Fase::clickBotaoAcerto() {
  acerto = variantes.acertoAtalho;
  quantidadeEstrela = variantes.estrelasAtalho;
  fimDaFase(false);
}

void Fase::onRemoved() {
  timer.stop();
  voltarTimer_questao();
}

}  // namespace golvix
