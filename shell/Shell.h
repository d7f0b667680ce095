#pragma once
// The shell, the module `main`: the state every screen shares, the main menu
// and top bar, loading one screen at a time, the dialogs between phases, the
// soundtrack and the player records. Screens reach it as the parent of the
// parent of their root and use its public fields and operations directly.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/core/Value.h"
#include "platform/display/Element.h"
#include "platform/module/Module.h"
#include "platform/module/Slot.h"
#include "shell/AneisDeFoco.h"
#include "shell/FluxoDaParte.h"
#include "shell/LeituraEmVozAlta.h"
#include "shell/RegistrosDoJogador.h"
#include "shell/U32.h"

namespace platform {
class Clip;
class Slot;
class TextField;
}  // namespace platform

namespace golvix {

// The shell state (what the screens hand each other) comes from its two faces:
// the player records and the flow through a part.
class Shell final : public platform::Module, public RegistrosDoJogador, public FluxoDaParte {
 public:
  // --- The shell's own elements ----------------------------------------------------
  platform::Element* mcPrincipal = nullptr;  ///< the main menu, with textoBemVindo
  platform::TextField* textoBemVindo = nullptr;
  platform::Element* btnHome = nullptr;
  platform::Element* btnSair = nullptr;
  platform::Clip* btnSom = nullptr;
  /// Reads the question over a phase aloud (frame 1; frame 2 while reading),
  /// shown over phases when reading aloud is on.
  platform::Clip* btnLer = nullptr;
  platform::Element* btnTrocarUsuario = nullptr;
  platform::Element* score = nullptr;
  platform::Element* ranking = nullptr;

  /// The slot of the one loaded full-screen module; empty between modules.
  platform::Ref<platform::Slot> carregadorFases;
  platform::Ref<platform::Element> telaEspera;
  platform::Ref<platform::Element> mcTelaInstrucao, mcTelaErro, mcTelaAcerto;

  /// Instruction texts by part (1–4), then phase (1–4), then [0] "" and [1] the text.
  std::array<std::vector<std::vector<std::string>>, 5> textoTelaInstrucoes;

  // --- Soundtrack --------------------------------------------------------------------
  platform::Channel channel2 = 0;  ///< the newest soundtrack playback
  double volumeControl = 1;        ///< 1 normal, 0.3 lowered for a kick, 0 muted
  bool podeTocar = false;          ///< true while the soundtrack is muted

  void start() override;

  // Shell state (resets)
  void zerarVariaveis() override;

  // Screen loading and navigation
  platform::Slot& loadnovienum_novo(const std::string& path);
  void attach_cadastroNome();
  void attach_startContinue();
  void attach_sequenciaCorreta();
  void chamaTelaScore();
  void chamaTelaRanking();
  void removerEscolhaFases() override;
  void chamaTelaEspera();
  void removeTelaEspera();
  void botoesPrincipais_setChildIndex();
  /// The module path of the current part and phase, e.g. "parte3/parte3_fase1".
  std::string caminhoFase() const;

  // Buttons
  void clickBtn_home();
  void clickBtn_sair();
  void clickBtn_trocarUsuario();
  void clickBtn_score();
  void clickBtn_ranking();
  void clickBtn_adicao() { escolherParte(1); }
  void clickBtn_subtracao() { escolherParte(2); }
  void clickBtn_multiplicacao() { escolherParte(3); }
  void clickBtn_divisao() { escolherParte(4); }

  // Dialogs between phases
  void telaInstrucoes() override;
  void clickBtnInstrucoes();
  void funcaoErro() override;
  void clickBtnErro();
  void telaParabens() override;
  void clickBtnParabens();
  /// The end-of-part message for a stored star count.
  static const char* mensagemFimDeParte(double estrelas);

  // Soundtrack
  void tocarSomTrilha();
  void diminuirSomTrilha() override;
  void aumentarSomTrilha() override;
  void clickBtnSom();
  void posicao1_btnSom();
  void posicao2_btnSom();
  void setChildIndex_BtnSom();

  // Reading aloud and keys
  void lerNaFase(std::function<std::string()> texto, platform::Scope& escopo) override;
  void clickBtnLer();
  /// The instructions dialog's read-aloud button.
  void clickBtnOuvir();
  LeituraEmVozAlta& leitura() { return *leitura_; }
  AneisDeFoco& aneisDeFoco() { return *aneis_; }

  // Player records
  void recebeValor() override;
  void gravaValor() override;
  void procurarNome() override;
  void gravaUsuario_novo() override;
  void contarPergunta(Desfecho desfecho, std::uint32_t parte, double fase, std::uint32_t numero,
                      const std::string& texto, const std::string& resposta) override;
  RegistrosDoJogador& registros() override { return *this; }

 private:
  void escolherParte(int parte);
  void lerTextosInstrucoes();
  platform::Element* novoDialogo(const char* simbolo);
  /// Fills and shows the dialog's result panel when a phase has just ended.
  platform::Element* mostrarResultadoNoDialogo(platform::Element& dialogo);
  /// The same for the instructions dialog, whose text then starts below it.
  void abrirComResultado(platform::Element& dialogo);
  void fecharDialogo(platform::Ref<platform::Element>& dialogo);
  void aplicarVolume();
  /// The soundtrack's volume: the setting, and no louder than a voice needs
  /// while something is read aloud.
  double volumeDaTrilha() const;
  void trilhaTerminou();
  /// Enter presses the dialog's main button.
  void botaoPrincipal(platform::Element& botao);
  void mostrarBtnOuvir(platform::Element& dialogo);
  void mostrarBtnLer();
  void leituraMudou(bool falando);

  platform::Micros trilhaComecou_ = 0;
  bool trilhaFalhou_ = false;
  /// Lives as long as the instructions dialog on show: its reading goes with it.
  /// Declared before the reading, so that the reading goes first when the shell
  /// does, quietly, while the display it would touch is being torn down.
  std::unique_ptr<platform::Scope> escopoInstrucoes_;
  std::unique_ptr<LeituraEmVozAlta> leitura_;
  std::unique_ptr<AneisDeFoco> aneis_;
  /// What the phase on show reads, while it lives.
  std::function<std::string()> textoDaFase_;
  platform::Scope* escopoDaFase_ = nullptr;
  platform::ScopedWork faseLida_;
};

}  // namespace golvix
