#pragma once
// The registration screen: the players of this machine in a list, a form to
// register a new one (name, e-mail, a five-digit number), Advance to make a
// player current, and Delete after a confirmation.

#include <array>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Value.h"
#include "platform/display/Element.h"
#include "platform/module/Module.h"
#include "screens/Botao.h"
#include "screens/TelaConfirmacao.h"
#include "shell/U32.h"

namespace platform {
class ScrollPane;
class TextField;
}  // namespace platform

namespace golvix {

class Shell;

class TelaCadastro final : public platform::Module {
 public:
  /// A name fits its row and the main menu's welcome at this length.
  static constexpr int kMaxNome = 30;
  /// The longest e-mail address the standards allow.
  static constexpr int kMaxEmail = 254;

  void start() override;

  void jogarNomes();
  void jogarNomes_campoTexto(std::int64_t id);
  void verificarTexto2();
  void verificarTexto();
  void verificarTexto3();
  void verificarCampos();
  void clickBtnAvancar();
  void clickBtnApagar();

  void habilitarBtnAvancar() { avancar_.habilitar(); }
  void bloquearBtnAvancar() { avancar_.bloquear(); }
  void habilitarBtnApagar() { apagar_.habilitar(); }
  void bloquearBtnApagar() { apagar_.bloquear(); }

  /// The deletion mark for a local date and time, e.g.
  /// "_excluido_5/3/2024_____horário___ 14:7".
  static std::string marcaExclusao(const platform::LocalTime& t);
  /// Whether an e-mail address has the shape the form accepts.
  static bool emailValido(const std::string& email);

  /// What the e-mail field tells the child besides its colour.
  enum class AvisoEmail { Nenhum, Confira, NaoConfere };
  /// The hint beside the field for each state ("" for none).
  static const char* textoAvisoEmail(AvisoEmail aviso);

  Shell* carregadorMain = nullptr;
  std::map<std::int64_t, platform::Ref<platform::Element>> arrayAlternativas;
  U32 posiY = 0;
  bool primeiraAlternativa = true;
  const std::array<std::string, 5> arrayComZeros = {"", "0", "00", "000", "0000"};
  std::vector<std::string> arrayNumeros;
  U32 qtdNumeros = 0;
  TelaConfirmacao mcTelaConfirmacao;

 private:
  void confirmarExclusao();
  void fecharConfirmacao();
  void formularioBloqueado(bool bloqueado);
  /// The e-mail's colour and, for a wrong one, the icon and hint beside it.
  void marcarEmail(std::uint32_t cor, AvisoEmail aviso);
  void esconderAvisoEmail();
  /// A name typed to the length limit says so beside the field.
  void avisarLimiteDoNome();
  platform::Record& registro(std::size_t i);

  platform::TextField* txtNome_ = nullptr;
  platform::TextField* txtEmail_ = nullptr;
  platform::TextField* txtNumero_ = nullptr;
  platform::TextField* avisoNome_ = nullptr;
  platform::Element* avisoEmail_ = nullptr;
  platform::Element* nomesJogos_ = nullptr;
  platform::ScrollPane* aSp_ = nullptr;
  Botao avancar_, apagar_;
};

}  // namespace golvix
