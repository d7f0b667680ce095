// The phase screen's start-up, its question loop and its scoring.

#include "match/Fase.h"

#include "platform/core/Log.h"
#include "platform/display/Clip.h"
#include "platform/display/TextField.h"
#include "platform/module/Runtime.h"
#include "shell/DisplaySettings.h"
#include "shell/FluxoDaParte.h"

namespace golvix {

using namespace platform;

const std::array<const char*, 5> Fase::arrayTitulos = {"", "Oitavas de Final", "Quartas de Final",
                                                       "Semifinal", "Final"};

TextField* Fase::texto(const std::string& nome) {
  return findAs<TextField>(nome);
}

void Fase::acender(const std::string& nome, double alpha) {
  if (Element* e = find(nome)) e->setAlpha(alpha);
}

void Fase::mostrarPontos() {
  if (auto* t = texto("quantidadePontos")) t->setText(std::to_string(acerto.value()));
}

// The bank file lies in the module's own folder, named after the module file with ".banco.json"
// added. On failure only the reason is written and the members keep their earlier values.
bool Fase::prepare(std::string* why) {
  // Without its questions the screen would be a dead one: it does not show at all.
  std::string error;
  auto banco = lerBanco(
      directory() / (std::filesystem::path(modulePath()).filename().string() + ".banco.json"),
      &error);
  if (!banco) {
    *why = "its questions cannot be used: " + error;
    return false;
  }
  Array_pergunta = std::move(banco->Array_pergunta);
  alternativa_ = std::move(banco->alternativa_);
  variantes = banco->variantes;
  figurasDoBanco = std::move(banco->figuras);
  return true;
}

void Fase::start() {
  carregadorMain = host<FluxoDaParte>();
  // Later methods use carregadorMain without checking it, so this return comes before any clock,
  // click or key is set up.
  if (!carregadorMain) {
    logError("a phase screen needs the shell as its host");
    return;
  }
  applyGameDisplaySettings(runtime().stage());
  mcJogo_ = find("mcJogo");
  mcRelogio_ = findAs<Clip>("mcRelogio");
  botaoEstrela_e_ = find("botaoEstrela");
  defineAction("acabouTempo15Segundos", [this] { acabouTempo15Segundos(); });

  // 1. Leaving the screen, whatever the cause, stops both clocks.
  root().addRemovedHandler([this] { onRemoved(); }, &scope());
  // 2.
  contador = 10;
  // The first tick shows this 60 and then lowers it to 59; what is left at the end is added to the
  // points as the time bonus.
  contador2 = 60;
  inicio = false;
  timer.reset(
      runtime().scheduler(), ms(83), [this] { tick(); }, &scope());
  acertoErro.clear();
  // Zeros match no bank index, so the first question's draw refuses nothing but taken positions.
  b2 = {};
  // 3.
  FluxoDaParte& shell = *carregadorMain;
  receberValorFase = shell.valor_fase;
  pergunta = shell.valor_pergunta;
  acerto = shell.acerto;
  // Kept so that resultado() can give the phase's own gain: started at 40, with 52 points and 30
  // seconds left, it is 52 + 30 - 40 = 42.
  acertoInicial = shell.acerto;
  quantidadeAcertos = shell.quantidadeAcertos;
  quantidadeBolasOuro = shell.quantidadeBolasOuro;
  quantidadeEstrela = shell.quantidadeEstrela;
  botaoEstrela_ = false;
  if (pergunta < 1 || pergunta > Banco::kPerguntas) pergunta = 1;
  // 4.
  int fase = static_cast<int>(receberValorFase);
  if (auto* t = texto("textoNomeFase"))
    t->setText(fase >= 1 && fase <= 4 ? arrayTitulos[fase] : "");
  // 5. The male keeper in phases 1 and 3, the female keeper in phases 2 and 4.
  acender(fase % 2 == 1 ? "mcGoleiro" : "mcGoleira", 1);
  // 6.
  if (botaoEstrela_e_) botaoEstrela_e_->hide();
  // 7.
  for (std::uint32_t k = 1; k <= quantidadeEstrela && k <= 3; ++k)
    if (Element* s = find("mcEstrela" + std::to_string(k)))
      if (Element* f = s->find("fundo")) f->setAlpha(1);
  for (std::uint32_t k = 1; k <= quantidadeBolasOuro && k <= 3; ++k)
    acender("bolaGanhada" + std::to_string(k), 1);
  // 8.
  mostrarPontos();
  // 9.
  comecarTimer();
  comecarTimer_questao();
  // 10.
  jogarTextos();
  habilitarAlternativas();
  // 11.
  if (botaoEstrela_e_) botaoEstrela_e_->setOnClick([this] { clickBtnEstrela(); }, &scope());
  if (Element* b = find("botaoErro")) b->setOnClick([this] { clickBotaoErro(); }, &scope());
  if (Element* b = find("botaoAcerto")) b->setOnClick([this] { clickBotaoAcerto(); }, &scope());
  ligarTeclas();
  carregadorMain->lerNaFase([this] { return textoParaLer(); }, scope());
}

// Puts bank indices 1 to 4 in random order into b2[1] to b2[4], drawing until a source position is
// accepted. The draw always finds one: at step a, 5 - a positions are free and at most 4 - a old
// entries, b2[a] to b2[3], can refuse. After an order of 2, 3, 4, 1 the refusals leave a single
// outcome: 1, 2, 3, 4.
void Fase::embaralharBaloes() {
  // Source positions 0–3 hold bank indices 1–4; 0 marks a position taken.
  std::array<int, 4> fonte = {1, 2, 3, 4};
  std::uniform_int_distribution<int> sorteio(0, 3);
  for (int a = 1; a <= 4; ++a) {
    for (;;) {
      int r = sorteio(gerador);
      // Refused when taken, or when it repeats what the previous question showed
      // at that same position r (b2[0] is never set, so r = 0 never repeats).
      if (fonte[r] == 0 || fonte[r] == b2[r]) continue;
      b2[a] = fonte[r];
      fonte[r] = 0;
      break;
    }
  }
}

// Everything here follows pergunta, so it must be set before the call. With b2 = {0, 3, 1, 4, 2},
// card 2 gets bank index 1, the right answer. The question text is written first because
// mostrarFigura() empties it again for a picture question.
void Fase::jogarTextos() {
  if (pergunta >= alternativa_.size()) return;
  embaralharBaloes();
  const auto& alternativas = alternativa_[pergunta];
  for (int i = 1; i <= 4; ++i) {
    Element* card = mcJogo_ ? mcJogo_->find("alternativa" + std::to_string(i)) : nullptr;
    if (auto* t = card ? card->findAs<TextField>("texto") : nullptr)
      t->setText(alternativas[b2[i]]);
  }
  if (auto* t = mcJogo_ ? mcJogo_->findAs<TextField>("textoPergunta") : nullptr)
    t->setText(Array_pergunta[pergunta]);
  if (perguntaComFigura(pergunta)) mostrarFigura();
}

// With figurasDepoisDe at 20 the first picture is question 21, and 0 means no pictures. The test
// for > 0 comes before the cast, which would turn a negative number into a huge one.
bool Fase::perguntaComFigura(std::uint32_t q) const {
  return variantes.figurasDepoisDe > 0 && q > static_cast<std::uint32_t>(variantes.figurasDepoisDe);
}

void Fase::mostrarFigura() {
  // Phase and question make the symbol name, e.g. "fase2_alternativa21" for question 21 of phase
  // 2.
  std::string nome = "fase" + std::to_string(static_cast<int>(receberValorFase)) + "_alternativa" +
                     std::to_string(pergunta.value());
  auto figura = createSymbol(nome);
  Element* lugar = find("mcPosicao");
  if (figura && lugar) {
    figura->setName(nome);
    // The picture becomes a child of the root, so the marker's origin is taken to world
    // coordinates and back into the root's own.
    Point p = (root().worldTransform().inverse() * lugar->worldTransform()).apply({0, 0});
    figura->setPosition(p.x, p.y);
    figura->setScale(0.9);
    // On top of the screen; a kick, loaded later, lies above it.
    figuras[pergunta] = Ref<Element>(&root().addChild(std::move(figura)));
  } else if (!lugar) {
    logError("phase ", modulePath(), " has no place (mcPosicao) for its pictures");
  }
  if (auto* t = mcJogo_ ? mcJogo_->findAs<TextField>("textoPergunta") : nullptr) t->setText("");
}

// The picture is looked up by the current pergunta, so this has to run before proximaPergunta()
// raises the number. Without a picture, or on a second call, nothing changes.
void Fase::removerFigura() {
  auto it = figuras.find(pergunta);
  if (it == figuras.end()) return;
  if (Element* e = it->second.get()) e->remove();
  figuras.erase(it);
}

void Fase::habilitarAlternativas() {
  for (int i = 1; i <= 4; ++i) {
    Element* card = mcJogo_ ? mcJogo_->find("alternativa" + std::to_string(i)) : nullptr;
    if (!card) continue;
    card->setId(i);
    card->setMouseChildren(false);  // a click on its text is a click on the card
    card->setHandCursor(true);
    card->setOnClick([this, i] { verificarResposta(i); }, &scope());
  }
}

void Fase::bloquearAlternativas() {
  for (int i = 1; i <= 4; ++i)
    if (Element* card = mcJogo_ ? mcJogo_->find("alternativa" + std::to_string(i)) : nullptr)
      card->clearOnClick();  // the hand stays
}

// Judges the card picked, updates score and rewards, then hands over to the kick; the next
// question comes only through funcaoAcertoErro(). The cards are blocked first so that a second
// click cannot count twice.
void Fase::verificarResposta(int posicao) {
  bloquearAlternativas();
  voltarTimer_questao();
  pegarID = posicao;
  // The phase clock waits during the kick; proximaPergunta() starts it again with contador and
  // contador2 as they were.
  timer.stop();
  pararAviso("mcTempoEsgotado");

  Element* card = mcJogo_ ? mcJogo_->find("alternativa" + std::to_string(posicao)) : nullptr;
  auto* t = card ? card->findAs<TextField>("texto") : nullptr;
  // The right answer is at bank index 1 wherever it is shown. The comparison is by text, so a card
  // without its text field counts as wrong.
  bool certa = t && pergunta < alternativa_.size() && t->text() == alternativa_[pergunta][1];

  if (certa) {
    carregadorMain->registros().contarPergunta(Desfecho::Certa, carregadorMain->valor_parte,
                                               receberValorFase, pergunta, Array_pergunta[pergunta],
                                               alternativa_[pergunta][1]);
    acerto += 1;
    quantidadeAcertos += 1;
    // A run of right answers wins a ball at 5, 7 and 10. The third ball turns into a star worth 20
    // points and the run starts over, so ten right answers from a fresh start give 10 + 20 = 30
    // points.
    if (quantidadeAcertos == 5 || quantidadeAcertos == 7 || quantidadeAcertos == 10) {
      quantidadeBolasOuro += 1;
      Element* terceira = find("bolaGanhada3");
      if (!(terceira && terceira->alpha() == 1))
        acender("bolaGanhada" + std::to_string(quantidadeBolasOuro.value()), 1);
    }
    if (quantidadeBolasOuro == 3) {
      quantidadeEstrela += 1;
      acerto += 20;
      quantidadeBolasOuro = 0;
      quantidadeAcertos = 0;
      for (int k = 1; k <= 3; ++k) acender("bolaGanhada" + std::to_string(k), 0.25);
      Element* estrela = find("mcEstrela" + std::to_string(quantidadeEstrela.value()));
      if (Element* fundo = estrela ? estrela->find("fundo") : nullptr) {
        fundo->setScale(0);
        runtime().tweens().start(*fundo, {.alpha = 1.0, .scaleX = 1.0, .scaleY = 1.0}, 3.0,
                                 Ease::ElasticOut, &scope());
      }
      // Only noted here: the button appears in funcaoAcertoErro(), once the kick is over.
      botaoEstrela_ = true;
    }
    acertoErro = "acerto";
    chamarAnimacoes();
    mostrarPontos();
  } else {
    carregadorMain->registros().contarPergunta(Desfecho::Errada, carregadorMain->valor_parte,
                                               receberValorFase, pergunta, Array_pergunta[pergunta],
                                               alternativa_[pergunta][1]);
    if (acerto != 0) acerto -= 1;
    // The balls are dimmed while quantidadeBolasOuro still says how many are lit; stars are kept.
    for (std::uint32_t k = 1; k <= quantidadeBolasOuro && k <= 3; ++k)
      acender("bolaGanhada" + std::to_string(k), 0.25);
    quantidadeAcertos = 0;
    quantidadeBolasOuro = 0;
    mostrarPontos();
    acertoErro = "erro";
    // While the kick plays the child sees which answer was the right one.
    acenderCartaCerta(true);
    chamarAnimacoes();
  }
}

// The right card is the one whose b2 entry is 1, so this must run before the next draw;
// funcaoAcertoErro() darkens the cards before it moves on.
void Fase::acenderCartaCerta(bool acesa) {
  for (int i = 1; i <= 4; ++i) {
    Element* card = mcJogo_ ? mcJogo_->find("alternativa" + std::to_string(i)) : nullptr;
    Element* luz = card ? card->child("luz") : nullptr;
    if (!luz) continue;
    luz->setVisible(acesa && b2[i] == 1);
    if (auto* clip = dynamic_cast<Clip*>(luz)) {
      if (luz->visible())
        clip->gotoAndPlay(1);
      else
        clip->gotoAndStop(1);
    }
  }
}

void Fase::tocarAviso(const char* nome) {
  if (auto* aviso = findAs<Clip>(nome)) aviso->gotoAndPlay(2);
}

void Fase::pararAviso(const char* nome) {
  if (auto* aviso = findAs<Clip>(nome)) aviso->gotoAndStop(1);
}

void Fase::surgirPergunta() {
  std::vector<Element*> partes;
  if (Element* q = mcJogo_ ? mcJogo_->find("quadroPergunta") : nullptr) partes.push_back(q);
  for (int i = 1; i <= 4; ++i)
    if (Element* card = mcJogo_ ? mcJogo_->find("alternativa" + std::to_string(i)) : nullptr)
      partes.push_back(card);
  for (Element* e : partes) {
    e->setScale(0.82);
    runtime().tweens().start(*e, {.scaleX = 1.0, .scaleY = 1.0}, 0.35, Ease::BackOut, &scope());
  }
}

void Fase::chamarAnimacoes() {
  if (variantes.abaixarTrilha) carregadorMain->diminuirSomTrilha();
  Slot& slot = loadModule("Golvix_tela_de_jogo");  // on top of all this screen shows
  slot.setName("carregadorAnimacoes");
  carregadorAnimacoes = Ref<Slot>(&slot);
  slot.setOnLoaded(
      [this](bool ok) {
        // Without its kick the question must not stay blocked: go on as if the
        // animation had played.
        if (!ok) funcaoAcertoErro();
      },
      &scope());
}

// Ends an answered question, whether the kick played or failed to load. The picture and the lit
// card go first, because both are found through the pergunta and b2 that proximaPergunta() may
// replace.
void Fase::funcaoAcertoErro() {
  removerFigura();
  acenderCartaCerta(false);
  if (variantes.abaixarTrilha) carregadorMain->aumentarSomTrilha();
  if (Slot* slot = carregadorAnimacoes.get()) {
    carregadorAnimacoes.reset();
    slot->unload();  // from inside the kick's own timer: it stops at once
    slot->remove();
  }
  if (botaoEstrela_ && botaoEstrela_e_) botaoEstrela_e_->show();
  proximaPergunta(DepoisDe::Chute);
}

void Fase::proximaPergunta(DepoisDe depois) {
  bool chute = depois == DepoisDe::Chute;
  // pergunta is still the question just finished. Its number goes up before the new texts are
  // drawn, and the cards take clicks only once the new answers are on them.
  if (pergunta < Banco::kPerguntas) {
    if (chute) {
      if (auto* bola = findAs<Clip>("mcBola")) bola->gotoAndPlay(1);
    }
    pergunta += 1;
    // The phase clock stood still during the kick; a time-out never stops it.
    if (chute) comecarTimer();
    comecarTimer_questao();
    jogarTextos();
    surgirPergunta();
    habilitarAlternativas();
  } else {
    // Only a last question answered and kicked may lead to the congratulations.
    fimDaFase(chute && variantes.parabensNoFim);
  }
}

}  // namespace golvix
