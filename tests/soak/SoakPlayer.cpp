/*
 * Plays the running game for a long time as a child would, sending text commands and sampling the
 * game's resource counts as it goes. aquecer registers the player and plays every part once, and
 * must come before jogarPor, which then repeats score card, ranking and one part until its share
 * of the game's clock is used up. Both rely on jogarParte, which reads the screen, presses one
 * thing and measures, until the menu is back. The first failure is kept in falha_ and ends the
 * loops. Choices come from the seeded random_.
 */
#include "tests/soak/SoakPlayer.h"

#include "records/ContagensPerguntas.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

namespace golvix::test {

namespace {

namespace fs = std::filesystem;

// Indexed by part minus one.
const char* const kBotoesDasPartes[] = {"btnAdicao", "btnSubtracao", "btnMultiplicacao",
                                        "btnDivisao"};

// What a question gets, in thousandths: a right answer otherwise.
constexpr int kErradas = 200, kEsgotadas = 70, kCasaNoChute = 15, kErro = 20, kAtalho = 15;
// A kick and the 700 ms after it.
constexpr int kChuteMs = 3600;
// Past the question clock's 15 s.
constexpr int kEsgotarMs = 15300;

}  // namespace

/// What the screen shows, read from `dump`.
struct SoakPlayer::Tela {
  // Names from the whole tree, without their place; equal names fall together.
  std::set<std::string> nomes;
  std::string modulo;  ///< the module loaded into the shell's slot, "" for none
  bool chute = false;  ///< a kick is playing
  std::string painel;
  std::vector<std::string> cartoes;  ///< the four answers, by their card's number
  std::string figura;                ///< the picture's symbol, "fase3_alternativa11"
  bool continuarVivo = false;        ///< start_continue's Continue takes clicks

  bool tem(const std::string& nome) const { return nomes.count(nome) != 0; }
  // The menu's buttons can be shown while something else lies over them, so each dialog button and
  // the wait screen has to be absent too.
  bool menu() const {
    return modulo.empty() && tem("btnAdicao") && !tem("btnOK") && !tem("btnSim") &&
           !tem("btnContinuar") && !tem("telaEspera");
  }
  // rfind at position 0 tests for a prefix, which keeps start_continue out.
  bool fase() const { return modulo.rfind("parte", 0) == 0 && tem("textoPergunta"); }
};

// Loads the sixteen question banks that certa looks answers up in. One that cannot be read is
// recorded as a failure but still takes its place as an empty Banco, so that [part - 1][phase - 1]
// stays a valid index.
SoakPlayer::SoakPlayer(LiveGame& game, std::uint32_t seed) : game_(game), random_(seed) {
  for (int n = 1; n <= 4; ++n) {
    bancos_.emplace_back();
    for (int m = 1; m <= 4; ++m) {
      const std::string parte = "parte" + std::to_string(n);
      std::string erro;
      auto banco = lerBanco(fs::path(GOLVIX_DEFAULT_ASSETS) / parte /
                                (parte + "_fase" + std::to_string(m) + ".banco.json"),
                            &erro);
      if (!banco) falhar(erro);
      bancos_.back().push_back(banco ? std::move(*banco) : Banco{});
    }
  }
}

// Builds the screen from the elements that are shown; lines that do not parse are skipped without
// an error.
SoakPlayer::Tela SoakPlayer::ler() {
  Tela t;
  std::string erro;
  std::map<int, std::string> cartoes;
  for (const auto& linha : game_.command("dump", &erro)) {
    auto j = nlohmann::json::parse(linha, nullptr, false);
    if (j.is_discarded() || !j.value("shown", false)) continue;
    const std::string nome = j.value("name", ""), path = j.value("path", "");
    t.nomes.insert(nome);
    // 17 is the length of "/carregadorFases/". From
    // ".../carregadorFases/parte3_fase2/textoPergunta" this takes "parte3_fase2". The first match
    // wins, and a path that ends there is cut at its end.
    if (auto at = path.find("/carregadorFases/"); at != std::string::npos && t.modulo.empty())
      t.modulo = path.substr(at + 17, path.find('/', at + 17) - at - 17);
    if (path.find("/carregadorAnimacoes/") != std::string::npos) t.chute = true;
    if (nome == "textoPergunta") t.painel = j.value("text", "");
    if (nome.rfind("fase", 0) == 0 && nome.find("_alternativa") != std::string::npos)
      t.figura = nome;
    // "/alternativa" has 12 characters, so the next one is the card's digit:
    // ".../alternativa3/texto" is stored under 3.
    if (auto at = path.find("/alternativa"); nome == "texto" && at != std::string::npos)
      cartoes[path[at + 12] - '0'] = j.value("text", "");
    if (nome == "btnContinue") t.continuarVivo = j.value("clickable", false);
  }
  if (!erro.empty()) falhar("dump: " + erro);
  // The map runs in key order, so the texts come out by card number whatever order the dump had.
  for (auto& [k, texto] : cartoes) t.cartoes.push_back(texto);
  return t;
}

bool SoakPlayer::comando(const std::string& linha) {
  std::string erro;
  game_.command(linha, &erro);
  // A button may be gone by the time it is pressed (the whistle ended the phase
  // while the child was thinking); only a game that went away stops the run.
  if (erro == "the game ended" || erro == "the game is not running") falhar(linha + ": " + erro);
  return erro.empty();
}

// Takes one sample and appends it to amostras_, which also serves as the game clock for jogarPor
// and jogarParte. If stats gives nothing usable, the failure is recorded and no sample is added.
Amostra SoakPlayer::medir(Onde onde, bool depoisDeFase) {
  Amostra a;
  a.onde = onde;
  a.depoisDeFase = depoisDeFase;
  std::string erro;
  auto linhas = game_.command("stats", &erro);
  if (linhas.empty()) {
    falhar("stats: " + erro);
    return a;
  }
  auto j = nlohmann::json::parse(linhas[0], nullptr, false);
  if (j.is_discarded()) {
    falhar("stats: " + linhas[0]);
    return a;
  }
  a.virtualMs = j.value("virtual_ms", 0LL);
  a.elements = j.value("elements", 0L);
  a.modules = j.value("modules", 0L);
  a.timers = j.value("timers", 0L);
  a.tweens = j.value("tweens", 0L);
  a.sounds = j.value("sounds", 0L);
  a.fds = j.value("fds", 0L);
  a.rssKb = j.value("rss_kb", 0L);
  // The sounds and the stored question counts are read at the menu only, the one place every round
  // comes back to.
  if (onde == Onde::Menu) {
    for (const auto& linha : game_.command("sounds", &erro)) {
      auto s = nlohmann::json::parse(linha, nullptr, false);
      if (!s.is_discarded()) a.sons.push_back(s.value("file", ""));
    }
    a.perguntasContadas =
        loja("contagens_1").value(kChavePerguntas, nlohmann::json::array()).size();
  }
  amostras_.push_back(a);
  return a;
}

// Later failures often follow from the first, so only that one is kept.
void SoakPlayer::falhar(const std::string& porque) {
  if (falha_.empty()) falha_ = porque;
}

void SoakPlayer::aquecer() {
  for (const char* c : {"frames 200", "click btStart", "frames 3", "click txtNome",
                        "type Iara Souza", "click txtNumero", "type 31", "click txtEmail",
                        "type iara@escola.br", "click btnAvancar", "frames 2"})
    if (!comando(c)) falhar(std::string("registering: ") + c);
  medir(Onde::Menu);
  // Every part through the teachers' shortcut, one kick a phase: then the score
  // card has its trophy and the ranking records the total.
  for (int parte = 1; parte <= 4 && falha_.empty(); ++parte) {
    abrirParte(parte);
    // The largest possible deadline never arrives, so each part is played to its end.
    jogarParte(std::numeric_limits<long long>::max(), true);
  }
  visitarPlacar();
  visitarRanking();
}

// The time counts on the game's clock from the first sample: starting at 120000 with ms = 60000,
// play ends at 180000. falha_ is tested first, so back() is not reached when that first sample
// failed.
void SoakPlayer::jogarPor(long long ms) {
  const long long ate = medir(Onde::Menu).virtualMs + ms;
  for (int rodada = 0; falha_.empty() && amostras_.back().virtualMs < ate; ++rodada) {
    noMenu(rodada);
    jogarParte(ate);
  }
}

void SoakPlayer::noMenu(int rodada) {
  visitarPlacar();
  visitarRanking();
  // Rounds 0, 1, 2, 3, 4 open parts 1, 2, 3, 4 and 1 again.
  abrirParte(rodada % 4 + 1);
}

void SoakPlayer::visitarPlacar() {
  comando("click score");
  comando("frames 3");
  medir(Onde::Outra);
  ++jogadas_.placares;
  comando("click btnHome");
  comando("frames 2");
  medir(Onde::Menu);
}

void SoakPlayer::visitarRanking() {
  // The board records when the total beats the best one offered from here; Home
  // before that exchange ends would drop it, so the visit waits for the listing
  // that marks the player's row.
  const bool grava = totalDasPartes() > recorde();
  comando("click ranking");
  comando("frames 2");
  // The service answers in real time; `wait 0` takes its answer in without
  // moving the game's clock, so the run plays the same whatever the machine.
  const auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  bool erro = false;
  for (;;) {
    comando("wait 0");
    Tela t = ler();
    erro = t.tem("telaErro");
    bool marcada = false;
    for (int k = 1; k <= 5; ++k) marcada = marcada || t.tem("marca" + std::to_string(k));
    // Done on an error, or once the list is there and the loader gone; when a record is due, one
    // of the five rows must be marked as well.
    if (erro || (t.tem("rank") && !t.tem("mcLoader") && (!grava || marcada))) break;
    // The limit is in real time because wait 0 leaves the game's clock standing, so that clock
    // could never end this loop.
    if (std::chrono::steady_clock::now() > fim) {
      falhar("the ranking neither listed nor failed within 5 s");
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  comando("frames 2");
  medir(Onde::Outra);
  ++jogadas_.rankings;
  if (grava && !erro) ++jogadas_.gravados;
  if (erro) ++jogadas_.rankingsComErro;
  comando("click btnHome");
  comando("frames 2");
  medir(Onde::Menu);
}

// Always returns an object, empty when the store is absent or unreadable, because value() throws
// on any other JSON type.
nlohmann::json SoakPlayer::loja(const std::string& nome) {
  std::string erro;
  auto linhas = game_.command("store " + nome, &erro);
  auto j = linhas.empty() ? nlohmann::json() : nlohmann::json::parse(linhas[0], nullptr, false);
  return j.is_object() ? j : nlohmann::json::object();
}

// The player's record is entry 1. The total counts only when all four parts are finished with
// points; a single missing part gives 0, which beats no record, so visitarRanking does not wait
// for a marked row.
double SoakPlayer::totalDasPartes() {
  const auto registros = loja("quimbo_futebol_zon").value("pontuacao", nlohmann::json::array());
  if (registros.size() < 2 || !registros[1].is_object()) return 0;
  double total = 0;
  for (int n = 1; n <= 4; ++n) {
    const std::string k = std::to_string(n);
    const double pontos = registros[1].value("pontosGanho" + k, 0.0);
    if (!registros[1].value("finalizado" + k, false) || pontos == 0) return 0;
    total += pontos;
  }
  return total;
}

// The key holds the name typed in aquecer, so the two must change together.
double SoakPlayer::recorde() {
  return loja("recorde_Iara Souza").value("recorde", 0.0);
}

void SoakPlayer::abrirParte(int parte) {
  comando(std::string("click ") + kBotoesDasPartes[parte - 1]);
  comando("frames 2");
}

// Plays from wherever the game stands until the menu shows. It returns at once if the menu is
// already up, so abrirParte has to come first, and it needs an earlier sample for the time. The
// order of the branches matters: dialogs are answered before the question beneath them.
void SoakPlayer::jogarParte(long long ate, bool peloAtalho) {
  int parado = 0;
  bool jogou = false;
  while (falha_.empty()) {
    Tela t = ler();
    if (t.menu()) {
      // The sample is marked as following a phase only if a question was answered on this visit.
      medir(Onde::Menu, jogou);
      return;
    }
    const bool acabou = amostras_.back().virtualMs >= ate;
    if (acabou && t.tem("btnHome") && !t.tem("btnSim")) {
      comando("click btnHome");
    } else if (t.tem("btnSim")) {
      // Starting afresh over saved progress asks first.
      comando("click btnSim");
    } else if (t.tem("btnContinuar")) {
      comando("click btnContinuar");
    } else if (t.tem("btnOK")) {
      comando("click btnOK");
    } else if (t.fase() && !t.chute) {
      jogou = true;
      if (peloAtalho)
        chutarEAtalhar(t);
      else
        responder(t);
      medir(Onde::Fase);
      parado = 0;
      continue;
    } else if (t.modulo == "start_continue") {
      // Continue is taken about half the time, and only while it accepts clicks; no random number
      // is drawn otherwise.
      comando(t.continuarVivo && sorte(2) == 0 ? "click btnContinue" : "click btnStart");
    } else if (++parado > 50) {
      falhar("the game stands at a screen the player does not know: " + t.modulo);
      return;
    }
    comando("frames 2");
    medir(Onde::Outra);
  }
}

// Chooses what the child does with the question on screen. An unknown question is a failure, since
// the banks should hold every one the game asks.
void SoakPlayer::responder(const Tela& t) {
  const std::string direita = certa(t);
  if (direita.empty()) {
    falhar("no question of " + t.modulo + "'s bank reads \"" + t.painel + "\" with these answers");
    return;
  }
  // A child reads the question first, while the phase clock runs.
  comando("wait " + std::to_string(300 + sorte(2700)));
  if (t.tem("botaoEstrela") && sorte(4) == 0) {
    ++jogadas_.estrelas;
    comando("click botaoEstrela");
    comando("frames 2");
    return;
  }
  // By their texts, not their places: the game shuffles the cards its own way.
  std::set<std::string> erradas(t.cartoes.begin(), t.cartoes.end());
  // The pick below is one of three, so the four cards must carry different texts.
  erradas.erase(direita);
  const std::vector<std::string> outras(erradas.begin(), erradas.end());
  int r = sorte(1000);
  // One draw is used up share by share, so the order of the calls sets the odds. With r = 250, the
  // wrong answers take 200 and leave 50, then the timeouts take 70 and go below zero: the clock
  // runs out. The shares add up to 320, which leaves 680 in a thousand for a right answer.
  auto tirou = [&r](int parte) { return (r -= parte) < 0; };
  if (tirou(kErradas)) {
    ++jogadas_.erradas;
    comando("click-text " + outras[static_cast<std::size_t>(sorte(3))]);
    comando("wait " + std::to_string(kChuteMs));
  } else if (tirou(kEsgotadas)) {
    ++jogadas_.esgotadas;
    comando("wait " + std::to_string(kEsgotarMs));
  } else if (tirou(kCasaNoChute)) {
    ++jogadas_.casaNoChute;
    comando("click-text " + direita);
    // Shorter than a whole kick, so that Home is pressed while it still plays.
    comando("wait " + std::to_string(200 + sorte(2500)));
    comando("click btnHome");
    comando("frames 2");
  } else if (tirou(kErro)) {
    ++jogadas_.erros;
    comando("click botaoErro");
    comando("frames 2");
  } else if (tirou(kAtalho)) {
    ++jogadas_.atalhos;
    comando("click botaoAcerto");
    comando("frames 2");
  } else {
    ++jogadas_.certas;
    comando("click-text " + direita);
    comando("wait " + std::to_string(kChuteMs));
  }
}

// Answers once correctly and lets the kick end before pressing the shortcut, so that the phase has
// a real goal behind it.
void SoakPlayer::chutarEAtalhar(const Tela& t) {
  comando("click-text " + certa(t));
  comando("wait " + std::to_string(kChuteMs));
  comando("click botaoAcerto");
  comando("frames 2");
}

// Finds the right answer's text in the banks, or returns an empty string when the screen matches
// no question.
std::string SoakPlayer::certa(const Tela& t) const {
  // "parte3_fase2"
  const auto& m = t.modulo;
  // "parte3_fase2" has 12 characters with the part at index 5 and the phase at 11, so the length
  // check is what makes both reads valid.
  if (m.size() < 12 || t.cartoes.size() != 4) return "";
  const int parte = m[5] - '0', fase = m[11] - '0';
  if (parte < 1 || parte > 4 || fase < 1 || fase > 4) return "";
  const Banco& b = bancos_[static_cast<std::size_t>(parte - 1)][static_cast<std::size_t>(fase - 1)];
  // A picture names its question directly: "fase3_alternativa11" gives k = 11, and entry 1 of that
  // row is the right answer.
  if (!t.figura.empty()) {
    const auto k =
        static_cast<std::size_t>(std::stoi(t.figura.substr(t.figura.find("_alternativa") + 12)));
    return k < b.alternativa_.size() ? b.alternativa_[k][1] : "";
  }
  // The question's words alone may not tell two questions apart, so the answers must match too.
  // They are compared as sets because the cards are shuffled, and both the questions and the
  // answers count from 1.
  const std::set<std::string> naTela(t.cartoes.begin(), t.cartoes.end());
  for (std::size_t q = 1; q < b.Array_pergunta.size(); ++q) {
    const auto& alts = b.alternativa_[q];
    if (b.Array_pergunta[q] == t.painel &&
        std::set<std::string>(alts.begin() + 1, alts.end()) == naTela)
      return alts[1];
  }
  return "";
}

}  // namespace golvix::test
