// The shell's start-up, its state resets, its buttons and its record operations.

#include "shell/Shell.h"

#include <fstream>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/display/Clip.h"
#include "platform/display/InputRouter.h"
#include "platform/display/TextField.h"
#include "platform/module/Runtime.h"
#include "platform/module/Slot.h"
#include "records/ArquivoRegistros.h"
#include "records/ContagensPerguntas.h"
#include "records/RegistroAluno.h"
#include "shell/DisplaySettings.h"

namespace golvix {

using namespace platform;

void Shell::start() {
  applyGameDisplaySettings(runtime().stage());

  valor_parte = 1;
  valor_fase = 1;
  valor_pergunta = 1;
  quantidadeAcertos = 0;
  quantidadeBolasOuro = 0;
  quantidadeEstrela = 0;
  acerto = 0;
  pontuacao = listaInicial();
  nomeDigitado.clear();
  emailDigitado.clear();
  numeroDigitado.clear();

  podeTocar = false;
  volumeControl = 1;

  mcPrincipal = find("mcPrincipal");
  textoBemVindo = mcPrincipal ? mcPrincipal->findAs<TextField>("textoBemVindo") : nullptr;
  btnHome = find("btnHome");
  btnSair = find("btnSair");
  btnSom = findAs<Clip>("btnSom");
  btnLer = findAs<Clip>("btnLer");
  btnTrocarUsuario = find("btnTrocarUsuario");
  score = find("score");
  ranking = find("ranking");
  // btnLer is left out of this check: artwork without it is accepted. A missing element is logged
  // without stopping the start-up, which is why the pointers are tested below.
  if (!mcPrincipal || !textoBemVindo || !btnHome || !btnSair || !btnSom || !btnTrocarUsuario ||
      !score || !ranking)
    logError("the shell's artwork lacks some of its elements");

  if (btnHome) btnHome->hide();
  if (btnSom) btnSom->setHandCursor(true);
  leitura_ = std::make_unique<LeituraEmVozAlta>(runtime(), [this](bool f) { leituraMudou(f); });
  aneis_ = std::make_unique<AneisDeFoco>(runtime().stage(), root(), scope(),
                                         [this] { return createSymbol("anelCanto"); });
  if (btnLer) {
    btnLer->hide();
    btnLer->setHandCursor(true);
  }
  // Escape goes home wherever the home button is shown, as a click on it would.
  if (btnHome) runtime().stage().addKeyShortcut({"Escape"}, *btnHome, &scope());

  tocarSomTrilha();
  // The records and the instruction texts are loaded before the name screen opens; telaInstrucoes
  // later only reads the tables filled here.
  recebeValor();
  lerTextosInstrucoes();

  chamaTelaEspera();
  attach_cadastroNome();

  // A null element is skipped, so a missing button costs only its own click. The handlers capture
  // this and are tied to the shell's scope, so that they end with it.
  auto wire = [this](Element* e, void (Shell::*handler)()) {
    if (e) e->setOnClick([this, handler] { (this->*handler)(); }, &scope());
  };
  wire(btnHome, &Shell::clickBtn_home);
  wire(btnSair, &Shell::clickBtn_sair);
  wire(btnSom, &Shell::clickBtnSom);
  wire(btnLer, &Shell::clickBtnLer);
  if (mcPrincipal) {
    wire(mcPrincipal->find("btnAdicao"), &Shell::clickBtn_adicao);
    wire(mcPrincipal->find("btnSubtracao"), &Shell::clickBtn_subtracao);
    wire(mcPrincipal->find("btnMultiplicacao"), &Shell::clickBtn_multiplicacao);
    wire(mcPrincipal->find("btnDivisao"), &Shell::clickBtn_divisao);
  }
  wire(btnTrocarUsuario, &Shell::clickBtn_trocarUsuario);
  wire(score, &Shell::clickBtn_score);
  wire(ranking, &Shell::clickBtn_ranking);
}

// Resets the counters and the part's points, but not valor_parte, valor_fase or resultadoDaFase:
// where the player stands has to be set separately.
void Shell::zerarVariaveis() {
  quantidadeEstrela = 0;
  quantidadeBolasOuro = 0;
  quantidadeAcertos = 0;
  acerto = 0;
  valor_pergunta = 1;
}

// The part is set and the records are read again before the start/continue screen loads, so that
// it starts from the chosen part and the stored list. valor_fase is left as it was.
void Shell::escolherParte(int parte) {
  valor_parte = parte;
  recebeValor();
  attach_startContinue();
}

void Shell::clickBtn_sair() {
  // The runtime sends its cancellable exiting event; nothing needs saving here,
  // every change to the records was saved when it was made.
  runtime().requestExit();
}

void Shell::clickBtn_trocarUsuario() {
  chamaTelaEspera();
  attach_cadastroNome();
}

void Shell::clickBtn_score() {
  // The teacher's page hides behind Shift: a child does not hold it by chance.
  if (runtime().input().pressModifiers().shift) {
    chamaTelaEspera();
    carregadorFases = Ref<Slot>(&loadnovienum_novo("professor"));
    botoesPrincipais_setChildIndex();
    return;
  }
  chamaTelaScore();
}
void Shell::clickBtn_ranking() {
  chamaTelaRanking();
}

// --- Instruction texts ---------------------------------------------------------

void Shell::lerTextosInstrucoes() {
  // Both indices count from 1, so five slots are made and slot 0 stays blank. parte2_fase3.txt,
  // for example, ends up in textoTelaInstrucoes[2][3][1].
  for (int parte = 1; parte <= kPartes; ++parte) {
    auto& tabela = textoTelaInstrucoes[static_cast<std::size_t>(parte)];
    tabela.assign(5, {});
    for (int fase = 1; fase <= 4; ++fase) {
      auto file = directory() / "textos" / "instrucoes" /
                  ("parte" + std::to_string(parte) + "_fase" + std::to_string(fase) + ".txt");
      std::ifstream in(file, std::ios::binary);
      std::stringstream text;
      if (in)
        text << in.rdbuf();
      else
        logWarn("instruction text missing: ", file.string());
      std::string s = text.str();
      while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
      // A missing file leaves s empty, yet the pair is still stored, so reading index [1] of a
      // phase stays valid.
      tabela[static_cast<std::size_t>(fase)] = {"", s};
    }
  }
}

// --- Player records --------------------------------------------------------------

void Shell::recebeValor() {
  // The index in linha may not fit a list just read, so the player is looked up again by
  // nomeDigitado; when nothing was read, the lookup is skipped.
  if (lerRegistros(runtime().store(), pontuacao) == Leitura::Lida) procurarNome();
}

void Shell::gravaValor() {
  gravarRegistros(runtime().store(), pontuacao);
}

void Shell::procurarNome() {
  // The golvix:: prefix is needed because the member of the same name hides the free function. A
  // name that is not found leaves linha unchanged.
  if (auto found = golvix::procurarNome(pontuacao, nomeDigitado)) linha = *found;
}

void Shell::gravaUsuario_novo() {
  // Taken before push_back, the size is the index the new record will get: with the placeholder
  // and two players the size is 3, and the record lands at index 3.
  linha = static_cast<double>(pontuacao.size());
  Record r = novoRegistroAluno();
  r.set("emailAluno", emailDigitado);
  r.set("nomeAluno", nomeDigitado);
  r.set("numeroAluno", numeroDigitado);
  pontuacao.push_back(std::move(r));
  gravaValor();
  zerarVariaveis();
}

void Shell::contarPergunta(Desfecho desfecho, std::uint32_t parte, double fase,
                           std::uint32_t numero, const std::string& texto,
                           const std::string& resposta) {
  // The placeholder is no player, and only the sixteen phases have questions.
  if (linha == 0 || linha >= pontuacao.size() || parte < 1 || parte > 4 ||
      !(fase >= 1 && fase <= 4))
    return;
  // The checks above make both casts fit: fase lies between 1 and 4, the negated test turning NaN
  // away as well, and a fraction such as 2.5 is cut to 2.
  Pergunta p{static_cast<int>(parte), static_cast<int>(fase), numero, texto, resposta};
  golvix::contarPergunta(runtime().store(), linha, registroAtual().get("nomeAluno").asText(), p,
                         desfecho);
}

}  // namespace golvix
