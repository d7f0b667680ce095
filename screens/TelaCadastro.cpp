/*
 * Runs the registration form against the shell's list pontuacao. start() finds the artwork, wires
 * fields and buttons and lists the stored players; after that, edits and row clicks decide whether
 * Advance and Delete are enabled. A row's id is its player's index in pontuacao, and deletion only
 * marks an entry, so the other indices stay valid. Index 0 is passed over by the rows, the name
 * check and deletion, but not by the search in clickBtnAvancar.
 */
#include "screens/TelaCadastro.h"

#include "platform/core/Log.h"
#include "platform/core/Utf8.h"
#include "platform/display/ScrollPane.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/module/Runtime.h"
#include "records/RegistroAluno.h"
#include "shell/DisplaySettings.h"
#include "shell/Shell.h"
#include "shell/TextoQueCabe.h"

namespace golvix {

using namespace platform;

namespace {
constexpr std::uint32_t kLaranja = 0xEC7103;  // an e-mail of the right shape
constexpr std::uint32_t kVermelho = 0xFF0000;

/// Empty, or beginning with a blank, "_", "@" or ".": such a name or e-mail is
/// emptied at once. A blank of any width counts: a name must not look as if it
/// began with a space.
bool comecoProibido(const std::string& s) {
  // The empty test comes first because decoding at offset 0 needs a character there.
  if (s.empty()) return true;
  char32_t c = utf8::decode(s, 0).codepoint;
  return utf8::isBlank(c) || c == U'_' || c == U'@' || c == U'.';
}
}  // namespace

Record& TelaCadastro::registro(std::size_t i) {
  return carregadorMain->pontuacao[i].record();
}

void TelaCadastro::start() {
  carregadorMain = host<Shell>();
  if (!carregadorMain) {
    logError("the registration screen needs the shell as its host");
    return;
  }
  applyGameDisplaySettings(runtime().stage());
  // The form is for children: no highlight rectangle jumping around the fields.
  runtime().stage().setFocusRectEnabled(false);

  Element* form = find("mcPrincipal");
  txtNome_ = form ? form->findAs<TextField>("txtNome") : nullptr;
  txtEmail_ = form ? form->findAs<TextField>("txtEmail") : nullptr;
  txtNumero_ = form ? form->findAs<TextField>("txtNumero") : nullptr;
  avisoNome_ = form ? form->findAs<TextField>("avisoNome") : nullptr;
  avisoEmail_ = form ? form->find("avisoEmail") : nullptr;
  Element* mcNomes = find("mcNomes");
  nomesJogos_ = mcNomes ? mcNomes->find("nomesJogos") : nullptr;
  aSp_ = findAs<ScrollPane>("aSp");
  // The two notices are not required here, so every use of avisoNome_ and avisoEmail_ tests for
  // null. A txtNome_ that was found also proves that form is not null, which the lookups of the
  // buttons below rely on.
  if (!txtNome_ || !txtEmail_ || !txtNumero_ || !nomesJogos_ || !aSp_) {
    logError("the registration screen's artwork lacks some of its elements");
    return;
  }
  avancar_ = Botao(
      form->find("btnAvancar"), [this] { clickBtnAvancar(); }, &scope());
  // Enter submits the form, but only while Advance is enabled: it presses it as
  // a click would. Tab goes through the list, the fields and the buttons.
  if (Element* b = avancar_.element())
    runtime().stage().addKeyShortcut({"Return", "Enter", "Keypad Enter"}, *b, &scope());
  apagar_ = Botao(
      form->find("btnApagar"), [this] { clickBtnApagar(); }, &scope());

  arrayAlternativas.clear();
  qtdNumeros = 0;
  bloquearBtnApagar();
  bloquearBtnAvancar();
  carregadorMain->receberValor_as();
  jogarNomes();
  aSp_->setContent(*nomesJogos_);

  // Counted as a reader sees characters, and only printable ones get in.
  txtNome_->setMaxChars(kMaxNome);
  txtNome_->setOnChange([this] { verificarTexto2(); }, &scope());
  txtEmail_->setRestrict("a-zA-Z0-9_@. ");
  txtEmail_->setMaxChars(kMaxEmail);
  txtEmail_->setOnChange([this] { verificarTexto(); }, &scope());
  txtNumero_->setRestrict("0-9");
  // The register keeps five digits itself; a limit here would refuse the sixth
  // digit that shifts the others left.
  txtNumero_->setMaxChars(0);
  txtNumero_->setOnChange([this] { verificarTexto3(); }, &scope());
  txtNumero_->setText("");
}

// Adds a row for each player not marked apagado. It never removes rows, so a caller that rebuilds
// the list must first take the old ones away, as confirmarExclusao does.
void TelaCadastro::jogarNomes() {
  primeiraAlternativa = true;
  const List& lista = carregadorMain->pontuacao;
  for (std::size_t i = 1; i < lista.size(); ++i) {
    const Record& r = lista[i].asRecord();
    if (r.get("apagado").asBool()) continue;
    auto row = createSymbol("mcBarra");
    if (!row) return;
    row->setName("mcBarra");
    if (auto* texto = row->findAs<TextField>("texto"))
      mostrarCabendo(*texto, r.get("nomeAluno").asText(), runtime().fonts());
    row->setId(static_cast<std::int64_t>(i));
    row->setX(0);
    // Rows stand at 10, 65, 120 and so on. Deleted players are skipped before this point and leave
    // no gap.
    posiY = primeiraAlternativa ? 10.0 : static_cast<double>(posiY) + 55;
    row->setY(posiY);
    primeiraAlternativa = false;
    // The whole row is one target, its name included.
    row->setMouseChildren(false);
    row->setHandCursor(true);
    // addChild takes over the row, so from here on it is reached through the returned reference.
    Element& placed = nomesJogos_->addChild(std::move(row));
    auto id = static_cast<std::int64_t>(i);
    placed.setOnClick([this, id] { jogarNomes_campoTexto(id); }, &scope());
    arrayAlternativas[id] = Ref<Element>(&placed);
  }
  aSp_->update();
}

void TelaCadastro::jogarNomes_campoTexto(std::int64_t id) {
  // The test against 1 comes before the cast, which would turn a negative id into a huge index.
  if (id < 1 || static_cast<std::size_t>(id) >= carregadorMain->pontuacao.size()) return;
  const Record& r = registro(static_cast<std::size_t>(id));
  txtNome_->setText(r.get("nomeAluno").asText());
  txtEmail_->setText(r.get("emailAluno").asText());
  txtNumero_->setText(r.get("numeroAluno").asText());
  // A stored player's e-mail is shown as right without going through emailValido.
  marcarEmail(kLaranja, AvisoEmail::Nenhum);
  if (avisoNome_) avisoNome_->setText("");
  habilitarBtnApagar();
  habilitarBtnAvancar();
}

// Editing the name drops the e-mail and number, so the details of a player picked from the list
// never stay beside another name. Both buttons stay blocked until the other fields are filled in
// again.
void TelaCadastro::verificarTexto2() {
  txtEmail_->setText("");
  txtNumero_->setText("");
  esconderAvisoEmail();
  bloquearBtnApagar();
  bloquearBtnAvancar();
  if (comecoProibido(txtNome_->text())) txtNome_->setText("");
  // Runs after the name may have been emptied, so that the notice matches what is left in the
  // field.
  avisarLimiteDoNome();
}

void TelaCadastro::avisarLimiteDoNome() {
  if (!avisoNome_) return;
  // The notice appears on reaching the limit, not on passing it: 29 letters show nothing, 30 show
  // "Máximo: 30 letras".
  const bool noLimite = utf8::graphemeCount(txtNome_->text()) >= static_cast<std::size_t>(kMaxNome);
  avisoNome_->setText(noLimite ? "Máximo: " + std::to_string(kMaxNome) + " letras" : "");
}

const char* TelaCadastro::textoAvisoEmail(AvisoEmail aviso) {
  switch (aviso) {
    case AvisoEmail::Confira:
      return "Confira o e-mail";
    case AvisoEmail::NaoConfere:
      return "Esse nome já existe";
    case AvisoEmail::Nenhum:
      break;
  }
  return "";
}

void TelaCadastro::marcarEmail(std::uint32_t cor, AvisoEmail aviso) {
  txtEmail_->setColor(cor);
  if (!avisoEmail_) return;
  // Orange and red differ only in hue: a wrong e-mail also gets an icon and words.
  avisoEmail_->setVisible(aviso != AvisoEmail::Nenhum);
  if (auto* t = avisoEmail_->findAs<TextField>("textoAvisoEmail"))
    t->setText(textoAvisoEmail(aviso));
}

void TelaCadastro::esconderAvisoEmail() {
  if (avisoEmail_) avisoEmail_->hide();
}

void TelaCadastro::verificarTexto() {
  verificarCampos();
}

// Rewrites the field as five digits after every edit. Typing 7 into an empty field gives "00007";
// typing 3 after it makes "000073", whose first zero is dropped, leaving "00073". No digits, or a
// lone "0", become "00000".
void TelaCadastro::verificarTexto3() {
  const std::string& texto = txtNumero_->text();
  arrayNumeros.clear();
  for (std::size_t i = 0; i < texto.size(); ++i) {
    if (i == 0 && texto[0] == '0') continue;  // only the first character is looked at
    arrayNumeros.emplace_back(1, texto[i]);
  }
  std::string numero;
  if (arrayNumeros.empty()) {
    numero = "00000";
  } else if (arrayNumeros.size() <= 5) {
    // One digit gives 5 - 1 = 4, the index of "0000"; five digits give 0, the index of the empty
    // string. The branch's limits keep the index from 0 to 4.
    qtdNumeros = static_cast<double>(5 - arrayNumeros.size());
    numero = arrayComZeros[qtdNumeros];
    for (const auto& d : arrayNumeros) numero += d;
  } else {
    // With no zero in front to give up, the first five digits stay: "123456" becomes "12345".
    for (std::size_t i = 0; i < 5; ++i) numero += arrayNumeros[i];
  }
  txtNumero_->setText(numero);
  verificarCampos();
  // The caret goes back to the end so that the next digit is appended, which the shifting to the
  // left depends on.
  txtNumero_->setSelection(numero.size(), numero.size());
}

bool TelaCadastro::emailValido(const std::string& email) {
  std::size_t at = email.find('@');
  if (at == std::string::npos || at + 1 >= email.size()) return false;
  if (email[at + 1] == '.' || email[at + 1] == '@') return false;
  return email.find('.', at + 1) != std::string::npos;
}

// Tests name, e-mail and number in that order, and the first one missing blocks Advance and ends
// the check. Only a complete form reaches the test of the e-mail's shape and the search for a
// player of the same name.
void TelaCadastro::verificarCampos() {
  if (comecoProibido(txtNome_->text())) {
    txtNome_->setText("");
    bloquearBtnAvancar();
    return;
  }
  habilitarBtnAvancar();
  if (comecoProibido(txtEmail_->text())) {
    txtEmail_->setText("");
    esconderAvisoEmail();
    bloquearBtnAvancar();
    return;
  }
  habilitarBtnAvancar();
  const std::string& numero = txtNumero_->text();
  // "00000" is what verificarTexto3 writes when no digits are left, so it counts as not filled in.
  if (numero == "00000" || numero.empty()) {
    bloquearBtnAvancar();
    return;
  }
  habilitarBtnAvancar();

  if (emailValido(txtEmail_->text())) {
    habilitarBtnAvancar();
    marcarEmail(kLaranja, AvisoEmail::Nenhum);
  } else {
    bloquearBtnAvancar();
    marcarEmail(kVermelho, AvisoEmail::Confira);
  }

  // The search comes after the shape test because its result overrules it: a full match with a
  // stored player enables Advance even if the e-mail failed above, and a name with other details
  // blocks it even if the e-mail passed.
  const List& lista = carregadorMain->pontuacao;
  for (std::size_t i = 1; i < lista.size(); ++i) {
    const Record& r = lista[i].asRecord();
    if (r.get("nomeAluno").asText() != txtNome_->text()) continue;
    // A name already taken goes only with its own e-mail and number.
    if (r.get("emailAluno").asText() == txtEmail_->text() &&
        r.get("numeroAluno").asText() == numero) {
      habilitarBtnAvancar();
      habilitarBtnApagar();
    } else {
      bloquearBtnApagar();
      bloquearBtnAvancar();
      marcarEmail(kVermelho, AvisoEmail::NaoConfere);
    }
    return;
  }
  // No stored player has this name, so there is nothing to delete; Advance keeps the result of the
  // shape test.
  bloquearBtnApagar();
}

// A player already in the list, matched by e-mail and name, is loaded through receberValor_as;
// otherwise gravaUsuario_novo registers a new one. In both cases the shell gets the typed values
// before the calls that take this screen away.
void TelaCadastro::clickBtnAvancar() {
  Shell& shell = *carregadorMain;
  if (shell.textoBemVindo)
    mostrarCabendo(*shell.textoBemVindo, txtNome_->text(), runtime().fonts());
  const List& lista = shell.pontuacao;
  for (std::size_t i = 0; i < lista.size(); ++i) {
    const Record& r = lista[i].asRecord();
    if (r.get("emailAluno").asText() == txtEmail_->text() &&
        r.get("nomeAluno").asText() == txtNome_->text()) {
      shell.emailDigitado = txtEmail_->text();
      shell.nomeDigitado = txtNome_->text();
      shell.numeroDigitado = txtNumero_->text();
      shell.receberValor_as();
      shell.removerEscolhaFases();
      return;
    }
  }
  for (TextField* f : {txtNome_, txtEmail_, txtNumero_}) {
    f->setReadOnly(true);
    f->setSelectable(false);
  }
  shell.emailDigitado = txtEmail_->text();
  shell.nomeDigitado = txtNome_->text();
  shell.numeroDigitado = txtNumero_->text();
  shell.gravaUsuario_novo();
  // This screen is gone from here on; only the shell is called.
  shell.removerEscolhaFases();
  shell.removeTelaEspera();
}

std::string TelaCadastro::marcaExclusao(const LocalTime& t) {
  return "_excluido_" + std::to_string(t.day) + "/" + std::to_string(t.month) + "/" +
         std::to_string(t.year) + "_____horário___ " + std::to_string(t.hour) + ":" +
         std::to_string(t.minute);
}

void TelaCadastro::formularioBloqueado(bool bloqueado) {
  // While the question is open the form behind it cannot change.
  if (bloqueado) runtime().stage().setFocus(nullptr);
  for (TextField* f : {txtNome_, txtEmail_, txtNumero_}) f->setReadOnly(bloqueado);
}

void TelaCadastro::clickBtnApagar() {
  // abrir gives false when a dialog is already open or its symbol cannot be created. The form must
  // then stay unlocked, since no answer would come to unlock it; otherwise both answers do.
  if (!mcTelaConfirmacao.abrir(
          *this, [this] { confirmarExclusao(); }, [this] { fecharConfirmacao(); }))
    return;
  formularioBloqueado(true);
}

void TelaCadastro::fecharConfirmacao() {
  formularioBloqueado(false);
}

// Marks the first player matching the form's e-mail and name, saves, and rebuilds the rows. The
// fields must keep their text until the match is found, as they are what the search compares with.
void TelaCadastro::confirmarExclusao() {
  formularioBloqueado(false);
  LocalTime agora = runtime().clock().localTime();
  List& lista = carregadorMain->pontuacao;
  for (std::size_t i = 1; i < lista.size(); ++i) {
    Record& r = lista[i].record();
    if (r.get("emailAluno").asText() != txtEmail_->text() ||
        r.get("nomeAluno").asText() != txtNome_->text())
      continue;
    std::string marca = marcaExclusao(agora);
    // The mark changes the stored name, so "Ana" no longer equals it in verificarCampos and can be
    // registered again.
    r.set("nomeAluno", r.get("nomeAluno").asText() + marca);
    r.set("emailAluno", r.get("emailAluno").asText() + marca);
    r.set("apagado", true);
    carregadorMain->gravaValor_as();
    txtNome_->setText("");
    txtEmail_->setText("");
    txtNumero_->setText("");
    esconderAvisoEmail();
    if (avisoNome_) avisoNome_->setText("");
    // The old rows go before jogarNomes adds the new ones, or players would be listed twice. A
    // row's reference may already be empty, hence the test.
    for (auto& [id, row] : arrayAlternativas)
      if (Element* e = row.get()) e->remove();
    arrayAlternativas.clear();
    jogarNomes();
    break;
  }
  // Reached whether or not a player matched, so both buttons end up blocked either way.
  bloquearBtnAvancar();
  bloquearBtnApagar();
  aSp_->update();
}

}  // namespace golvix
