#pragma once
// The shell, the module `main`: the state every screen shares, the main menu
// and top bar, loading one screen at a time, the dialogs between phases, the
// soundtrack and the player records. Screens reach it as the parent of the
// parent of their root and use its public fields and operations directly.

#include <array>
#include <string>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/core/Value.h"
#include "platform/display/Element.h"
#include "platform/module/Module.h"
#include "platform/module/Slot.h"
#include "shell/U32.h"

namespace platform {
class Clip;
class Slot;
class TextField;
}  // namespace platform

namespace golvix {

class Shell final : public platform::Module {
 public:
  // --- Shell state: what the screens hand each other ---------------------------
  U32 valor_parte = 1;     ///< 1 addition, 2 subtraction, 3 multiplication, 4 division
  U32 valor_fase = 1;      ///< 1 to 4; 5 right after a part's last phase
  U32 valor_pergunta = 1;  ///< the question the next phase screen starts at
  U32 acerto = 0;          ///< the part's running points
  double quantidadeAcertos = 0;
  U32 quantidadeBolasOuro = 0;
  U32 quantidadeEstrela = 0;
  platform::List pontuacao;  ///< the player records; index 0 is a placeholder
  U32 linha = 0;             ///< index of the current player's record
  std::string nomeDigitado, emailDigitado, numeroDigitado;

  // --- The shell's own elements ----------------------------------------------------
  platform::Element* mcPrincipal = nullptr;  ///< the main menu, with textoBemVindo
  platform::TextField* textoBemVindo = nullptr;
  platform::Element* btnHome = nullptr;
  platform::Element* btnSair = nullptr;
  platform::Clip* btnSom = nullptr;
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
  void zerarVariaveis();

  // Screen loading and navigation
  platform::Slot& loadnovienum_novo(const std::string& path);
  void attach_cadastroNome();
  void attach_startContinue();
  void attach_sequenciaCorreta();
  void chamaTelaScore();
  void chamaTelaRanking();
  void removerEscolhaFases();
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
  void telaInstrucoes();
  void clickBtnInstrucoes();
  void funcaoErro();
  void clickBtnErro();
  void telaParabens();
  void clickBtnParabens();
  /// The end-of-part message for a stored star count.
  static const char* mensagemFimDeParte(double estrelas);

  // Soundtrack
  void tocarSomTrilha();
  void diminuirSomTrilha();
  void aumentarSomTrilha();
  void clickBtnSom();
  void posicao1_btnSom();
  void posicao2_btnSom();
  void setChildIndex_BtnSom();

  // Player records
  void recebeValor();
  void gravaValor();
  void procurarNome();
  void gravaUsuario_novo();
  void gravaValor_as() { gravaValor(); }
  void receberValor_as() { recebeValor(); }
  /// The current player's record (the placeholder when `linha` is out of range).
  platform::Record& registroAtual();

 private:
  void escolherParte(int parte);
  void lerTextosInstrucoes();
  platform::Element* novoDialogo(const char* simbolo);
  void fecharDialogo(platform::Ref<platform::Element>& dialogo);
  void aplicarVolume();
  void trilhaTerminou();

  platform::Micros trilhaComecou_ = 0;
  bool trilhaFalhou_ = false;
};

}  // namespace golvix
