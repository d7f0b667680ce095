/*
 * Runs the board's exchange with the ranking service, one request at a time. The first frame
 * triggers `abrir`, which asks for the listing; `exec` stores in `fun` what to do with the answer,
 * and `mandaDados` sends the request. An answer goes from `respondeu` to `carregou` and on to
 * `fun`: `listou` fills the rows and may send the record, after which `gravou` asks for the
 * listing again. A failed or overdue answer ends in `falhaCon` instead, and `fun` does not run.
 */
#include "ranking/Rank.h"

#include <exception>

#include "platform/core/Log.h"
#include "platform/display/Clip.h"
#include "platform/display/TextField.h"
#include "platform/module/Runtime.h"
#include "platform/net/HttpClient.h"
#include "ranking/EnderecoBase.h"
#include "ranking/Protocolo.h"
#include "ranking/Ranking.h"
#include "ranking/TextoExibido.h"

namespace golvix {

using namespace platform;

Rank::Rank(Ranking& tela) : tela_(tela), guardado_(std::make_unique<Element>()) {
  auto simbolo = tela.createSymbol("rank");
  if (!simbolo) return;
  simbolo->setName("rank");
  simbolo->setPosition(0, 0);
  auto abre = [this] {
    // Frame 1 can show again; the board opens just once.
    if (aberto_) return;
    aberto_ = true;
    abrir();
  };
  if (auto* clip = dynamic_cast<Clip*>(simbolo.get()))
    clip->addFrameEvent(1, abre, &tela.scope());
  else
    tela.after(0, abre);
  quadro_ = Ref<Element>(&tela.root().addChild(std::move(simbolo)));
}

Rank::~Rank() {
  encerrarPedido();
}

void Rank::abrir() {
  // `pagina` and `pts` must be set before `iniciaRank`: the request is built from the one, and
  // `listou` weighs the other.
  pagina = paginaDoServico(enderecoBase(tela_.runtime()));
  pts = parteInteira(tela_.pontos);
  for (int k = 1; k <= kLinhas; ++k) {
    for (const char* campo : {"r", "n", "p"})
      if (TextField* f = texto(campo, k)) f->setText("");
    marcarLinhaDoJogador(k, false);
  }
  if (Element* fecha = quadro_ ? quadro_->find("bfecha") : nullptr) {
    fecha->setHandCursor(true);
    fecha->setOnClick([this] { fechar(); }, &tela_.scope());
  }
  iniciaRank();
}

void Rank::fechar() {
  if (fechado_ || !quadro_) return;
  fechado_ = true;
  // Off the stage, not freed: an answer still on its way fills it.
  quadro_->reparentTo(*guardado_);
}

void Rank::iniciaRank() {
  exec(kComandoLista, "", [this] { listou(); });
}

void Rank::mandaRecorde() {
  // Sends the total as it stands, fraction included, while `pts`, used for the comparison, holds
  // its whole part.
  exec(kComandoGrava, parametrosDoRecorde(tela_.nome, tela_.pontos, tela_.email, tela_.numero),
       [this] { gravou(); });
}

void Rank::exec(const std::string& comando, const std::string& parametros,
                std::function<void()> continuacao) {
  // Set before sending, since the answer may arrive inside `mandaDados` itself.
  fun = std::move(continuacao);
  resposta.clear();
  mandaDados(comando, parametros + "&tt=" + carimbo(tela_.runtime().clock().localTime()));
}

void Rank::mandaDados(const std::string& comando, const std::string& parametros) {
  if (tela_.unloaded()) return;
  try {
    encerrarPedido();
    pedido_ = std::make_unique<Scope>();
    naTela_ = ScopedWork(&tela_.scope(), [this] { encerrarPedido(); });
    // Raised before the call: an answer that comes inside it lowers the flag again, and no
    // deadline is then started.
    aguardando_ = true;
    HttpLimits limites;
    limites.totalTimeoutMs = kTempoMaximoMs;
    limites.maxBodyBytes = kLimiteCorpo;
    tela_.runtime().http().postLimited(
        pagina + comando + parametros, limites, [this](const HttpResponse& r) { respondeu(r); },
        pedido_.get());
    // Our own clock too: whatever the client does, a silent service ends in the error box.
    if (aguardando_) {
      prazo_.reset(
          tela_.runtime().scheduler(), ms(kTempoMaximoMs),
          [this] {
            if (!aguardando_) return;
            logWarn("ranking: the service did not answer within ", kTempoMaximoMs / 1000, " s");
            falhaCon();
          },
          &tela_.scope());
      prazo_.start();
    }
  } catch (const std::exception& e) {
    logWarn("ranking: the request could not be sent: ", e.what());
  }
}

void Rank::respondeu(const HttpResponse& r) {
  // Ended first, because `carregou` can send the next request, which ending it afterwards would
  // cancel.
  encerrarPedido();
  if (r.ok)
    carregou(r.body);
  else
    falhaCon();
}

// Also runs with nothing in flight, as before a first request or from the destructor.
void Rank::encerrarPedido() {
  aguardando_ = false;
  prazo_.stop();
  naTela_.release();
  pedido_.reset();
}

void Rank::carregou(const std::string& corpo) {
  resposta = separarResposta(corpo);
  // A copy: the continuation may issue the next request, which replaces `fun`.
  if (auto continuacao = fun) continuacao();
  if (auto* loader = quadro_ ? quadro_->findAs<Clip>("mcLoader") : nullptr) {
    loader->hide();
    loader->gotoAndStop(1);
  }
}

void Rank::falhaCon() {
  // Also drops an answer that is still due, so a late one cannot fill the rows behind the error
  // box.
  encerrarPedido();
  if (!quadro_) return;
  auto caixa = tela_.createSymbol("telaErro");
  if (!caixa) return;
  caixa->setName("telaErro");
  caixa->setPosition(400, 300);
  telaErro_ = Ref<Element>(&quadro_->addChild(std::move(caixa)));
}

void Rank::listou() {
  const std::string meuNome = textoSeguro(tela_.nome);
  const std::int64_t meuRecorde = parteInteira(tela_.recorde());
  std::int64_t comparado = 0;
  for (int k = 1; k <= kLinhas; ++k) {
    for (const char* campo : {"r", "n", "p"}) mostrar(campo, k, "");
    // Reset for each row, so after the loop it holds the fifth row's points, or 0 when that row is
    // missing. With 200 in fifth place, a `pts` of 250 is sent and one of 200 is not.
    comparado = 0;
    bool dele = false;
    if (static_cast<std::size_t>(k) < resposta.size() && !resposta[k].empty()) {
      const auto campos = camposDaLinha(resposta[k]);
      mostrar("r", k, campos[0]);
      const std::string nome = campos.size() > 2 ? nomeListado(campos[2]) : std::string();
      if (campos.size() > 2) mostrar("n", k, nome);
      if (campos.size() > 3) {
        mostrar("p", k, campos[3]);
        comparado = pontosDoTexto(textoSeguro(campos[3]));
        // Uses the name as it was before `mostrar` fits it to the field, and cleans both sides
        // alike so that they can match.
        dele = meuRecorde != 0 && comparado == meuRecorde && textoSeguro(nome) == meuNome;
      }
    }
    marcarLinhaDoJogador(k, dele);
  }
  if (quadro_) quadro_->setAlpha(1);
  if (pts > comparado && pts != 0) mandaRecorde();
}

void Rank::gravou() {
  // Without this the new listing could send the record again: with 250 recorded and 200 now fifth,
  // 250 > 200 still holds.
  pts = 0;
  iniciaRank();
}

void Rank::mostrar(const std::string& campo, int k, const std::string& bruto) {
  TextField* f = texto(campo, k);
  if (!f) return;
  const std::string seguro = textoSeguro(bruto);
  const TextStyle estilo = f->style();
  FontSource& fontes = tela_.runtime().fonts();
  f->setText(caberNaLargura(seguro, f->width() - 2 * f->padding(),
                            [&](std::string_view s) { return fontes.measure(estilo, s); }));
}

void Rank::marcarLinhaDoJogador(int k, bool dele) {
  if (Element* marca = quadro_ ? quadro_->find("marca" + std::to_string(k)) : nullptr)
    marca->setVisible(dele);
}

bool Rank::linhaDoJogador(int k) const {
  Element* marca = quadro_ ? quadro_->find("marca" + std::to_string(k)) : nullptr;
  return marca && marca->visible();
}

TextField* Rank::texto(const std::string& campo, int k) const {
  return quadro_ ? quadro_->findAs<TextField>(campo + std::to_string(k)) : nullptr;
}

}  // namespace golvix
