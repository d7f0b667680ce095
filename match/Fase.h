#pragma once
// A phase screen: a match of up to 30 questions against a one-minute clock and
// a 15-second clock per question. Every answer is a kick, played by the kick
// animation screen loaded on top; points, gold balls and stars are counted
// here and handed to the shell at the phase end.

#include <array>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "match/Banco.h"
#include "platform/audio/Audio.h"
#include "platform/core/Scheduler.h"
#include "platform/module/Module.h"
#include "platform/module/Slot.h"
#include "shell/ResultadoDaFase.h"
#include "shell/U32.h"

namespace platform {
class Clip;
class TextField;
}  // namespace platform

namespace golvix {

class FluxoDaParte;

class Fase final : public platform::Module {
 public:
  static const std::array<const char*, 5> arrayTitulos;

  bool prepare(std::string* why) override;
  void start() override;

  // --- Question loop and scoring -------------------------------------------------
  void embaralharBaloes();
  void jogarTextos();
  void habilitarAlternativas();
  void bloquearAlternativas();
  void verificarResposta(int posicao);
  void chamarAnimacoes();
  /// Called by the kick animation screen when its animation is over.
  void funcaoAcertoErro();

  // --- Clocks ----------------------------------------------------------------------
  void comecarTimer();
  void comecarTimer_questao();
  void voltarTimer_questao();
  void acabouTempo15Segundos();
  /// "00:" seconds in two digits ":" tenths, e.g. "00:09:5".
  static std::string textoRelogio(double segundos, double decimos);

  // --- Phase end ---------------------------------------------------------------------
  void atualizarValores_finalFase();
  void clickBtnEstrela();
  void clickBotaoErro();
  void clickBotaoAcerto();
  void onRemoved();
  /// What the phase has earned so far, as its end would hand it back now.
  ResultadoDaFase resultado() const;

  // --- State ---------------------------------------------------------------------------
  /// [i] (1–4): the bank index shown at answer position i; [0] is never set.
  std::array<int, 5> b2{};
  double contador = 10;   ///< tenths of the second on show
  double contador2 = 60;  ///< whole seconds left: the time bonus
  bool inicio = false;
  platform::OneShotTimer timer;
  platform::Ref<platform::Slot> carregadorAnimacoes;
  std::string acertoErro;                  ///< "acerto" or "erro" after an answer, read by the kick
  U32 pegarID = 0;                         ///< the position clicked last, read by the kick
  FluxoDaParte* carregadorMain = nullptr;  ///< the shell
  platform::Channel channel = 0;
  double receberValorFase = 1;  ///< the phase number, read by the kick
  U32 pergunta = 1;
  U32 acerto = 0;
  U32 acertoInicial = 0;  ///< the part's points when the screen started
  double quantidadeAcertos = 0;
  U32 quantidadeBolasOuro = 0;
  U32 quantidadeEstrela = 0;
  bool botaoEstrela_ = false;
  std::vector<std::string> Array_pergunta;
  std::vector<std::vector<std::string>> alternativa_;
  Variantes variantes;

  /// [q]: the long division drawn for pictorial question q, from the bank.
  std::vector<std::optional<Figura>> figurasDoBanco;
  /// The question on show said aloud with its answers left to right, for the
  /// shell's read-aloud button.
  std::string textoParaLer() const;

  /// The pictures of the pictorial questions on show, by question number.
  std::map<std::uint32_t, platform::Ref<platform::Element>> figuras;
  /// Question q is a picture (a written-out division) instead of a text.
  bool perguntaComFigura(std::uint32_t q) const;

  /// The draw behind the answers' placement; tests seed it.
  std::mt19937 gerador{std::random_device{}()};

 private:
  enum class DepoisDe { Chute, TempoEsgotado };
  /// The next question after a kick or a time-out, or the phase end after the
  /// last one.
  void proximaPergunta(DepoisDe depois);
  /// Keys 1 to 4 press the answers at those places, as a click would.
  void ligarTeclas();
  void mostrarFigura();
  /// Takes the question's picture off, when it has one.
  void removerFigura();
  void tick();
  void tempoEsgotado();
  void fimDaFase(bool parabens);
  /// The card showing the right answer lights (or goes dark again).
  void acenderCartaCerta(bool acesa);
  /// Plays a cue clip of the artwork from its 2nd frame; its 1st shows nothing.
  void tocarAviso(const char* nome);
  void pararAviso(const char* nome);
  /// The question and its cards pop in, so a new question is plainly new.
  void surgirPergunta();
  void acender(const std::string& nome, double alpha);
  void mostrarPontos();
  platform::TextField* texto(const std::string& nome);

  platform::Element* mcJogo_ = nullptr;
  platform::Clip* mcRelogio_ = nullptr;
  platform::Element* botaoEstrela_e_ = nullptr;
};

}  // namespace golvix
