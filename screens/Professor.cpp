/*
 * Fills a scrolling page with the report, made from the records the shell holds in memory. start()
 * stops with a logged error if the shell, the row container or the pane is missing. After that,
 * rows are stacked from the top with y_ as the running position, so they must be created in the
 * order they are to be seen, and the pane gets its content once all are placed.
 */
#include "screens/Professor.h"

#include "platform/core/Log.h"
#include "platform/display/Clip.h"
#include "platform/display/ScrollPane.h"
#include "platform/display/TextField.h"
#include "platform/module/Runtime.h"
#include "shell/DisplaySettings.h"
#include "shell/RegistrosDoJogador.h"

namespace golvix {

using namespace platform;

namespace {
constexpr double kEntreLinhas = 4;
constexpr double kEntreJogadores = 18;

template <std::size_t N>
std::array<std::string, N> titulos(const std::array<const char*, N>& nomes) {
  std::array<std::string, N> out;
  for (std::size_t i = 0; i < N; ++i) out[i] = nomes[i];
  return out;
}
}  // namespace

// Null when the symbol cannot be made; y_ then stays put, so no gap is left.
Element* Professor::linha(const char* simbolo) {
  auto e = createSymbol(simbolo);
  if (!e) return nullptr;
  e->setName(simbolo);
  e->setPosition(0, y_);
  Element& posta = linhas_->addChild(std::move(e));
  y_ += posta.subtreeBounds().bottom() + kEntreLinhas;
  return &posta;
}

void Professor::texto(Element* l, const std::string& campo, const std::string& t) {
  // A missing row or field is passed over, which lets callers hand in the result of linha()
  // unchecked.
  if (auto* f = l ? l->findAs<TextField>(campo) : nullptr) f->setText(t);
}

template <std::size_t N>
void Professor::celulas(Element* l, const std::array<std::string, N>& textos) {
  for (std::size_t i = 0; i < N; ++i) {
    // The fields are numbered from 1: textos[0] goes to "c1".
    std::string campo = "c";
    campo += std::to_string(i + 1);  // not "c" + …: GCC 12 warns of an overlap there
    texto(l, campo, textos[i]);
  }
}

void Professor::start() {
  carregadorMain = host<RegistrosDoJogador>();
  if (!carregadorMain) {
    logError("the teacher's page needs the shell as its host");
    return;
  }
  applyGameDisplaySettings(runtime().stage());
  linhas_ = find("linhas");
  auto* painel = findAs<ScrollPane>("painel");
  if (!linhas_ || !painel) {
    logError("the teacher's page lacks its rows or their pane");
    return;
  }
  // The list in memory: players registered in this run are there already.
  relatorio = montarRelatorio(carregadorMain->pontuacao, runtime().store());
  if (auto* r = findAs<TextField>("resumo")) r->setText(resumo(relatorio));
  if (relatorio.jogadores.empty()) texto(linha("linhaNota"), "texto", resumo(relatorio));

  for (const JogadorNoRelatorio& j : relatorio.jogadores) {
    texto(linha("linhaJogador"), "nome", j.nome);
    celulas(linha("cabecalhoPartes"), titulos(kColunasDaParte));
    for (std::size_t n = 0; n < j.partes.size(); ++n) {
      Element* l = linha("linhaParte");
      // The qualifier is needed: inside the class, the member celulas hides the free functions
      // that turn a row into texts.
      celulas(l, golvix::celulas(j.partes[n]));
      // Frames count from 1 while n counts from 0; e.parte, used for the questions below, already
      // starts at 1.
      if (auto* icone = l ? l->findAs<Clip>("icone") : nullptr)
        icone->gotoAndStop(static_cast<int>(n) + 1);
    }
    if (std::string nota = semPerguntas(j); !nota.empty()) {
      texto(linha("linhaNota"), "texto", nota);
    } else {
      texto(linha("tituloPerguntas"), "texto", kTituloPerguntas);
      celulas(linha("cabecalhoPerguntas"), titulos(kColunasDasPerguntas));
      for (const PerguntaErrada& e : j.maisErradas) {
        Element* l = linha("linhaPergunta");
        celulas(l, golvix::celulas(e));
        if (auto* icone = l ? l->findAs<Clip>("icone") : nullptr) icone->gotoAndStop(e.parte);
      }
    }
    // The last row has already left 4 below it, so adding 18 - 4 = 14 makes the gap between
    // players 18.
    y_ += kEntreJogadores - kEntreLinhas;
  }
  painel->setContent(*linhas_);
}

}  // namespace golvix
