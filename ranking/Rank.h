#pragma once
// The top-five board `rank`: it lists the five best of the online ranking and,
// when the ranking screen opened it with a total that beats the fifth place,
// records the player's entry and lists again. Closing it takes it off the
// screen but lets its exchange with the service run on; leaving the screen
// drops that exchange, and any answer that would still come.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Scheduler.h"
#include "platform/core/Scope.h"
#include "platform/display/Element.h"

namespace platform {
class Clip;
class TextField;
struct HttpResponse;
}  // namespace platform

namespace golvix {

class Ranking;

class Rank {
 public:
  /// Makes the board from the screen's symbol "rank" and puts it on top of the
  /// screen at its origin; it opens when its first frame shows.
  explicit Rank(Ranking& tela);
  ~Rank();
  Rank(const Rank&) = delete;
  Rank& operator=(const Rank&) = delete;

  std::string pagina;                 ///< the base address and "multi/rank.aspx?comando="
  std::int64_t pts = 0;               ///< the total to offer; 0 once it was recorded
  std::vector<std::string> resposta;  ///< the last listing, split at "#"
  std::function<void()> fun;          ///< what runs when the pending answer arrives

  void exec(const std::string& comando, const std::string& parametros,
            std::function<void()> continuacao);
  void mandaDados(const std::string& comando, const std::string& parametros);
  void carregou(const std::string& corpo);
  void falhaCon();
  void iniciaRank();
  void mandaRecorde();

  /// The board, on the screen or (once closed) off it; null without the symbol.
  platform::Element* quadro() const { return quadro_.get(); }
  bool fechado() const { return fechado_; }
  /// The newest error box on the board, or null.
  platform::Element* telaErro() const { return telaErro_.get(); }
  /// Whether row k (1–5) is marked as the player's own.
  bool linhaDoJogador(int k) const;

 private:
  void abrir();
  void fechar();
  void listou();
  void gravou();
  void respondeu(const platform::HttpResponse& resposta);
  void encerrarPedido();
  void mostrar(const std::string& campo, int k, const std::string& texto);
  void marcarLinhaDoJogador(int k, bool dele);
  platform::TextField* texto(const std::string& campo, int k) const;

  Ranking& tela_;
  platform::Ref<platform::Element> quadro_;
  platform::Ref<platform::Element> telaErro_;
  /// Holds the board off the screen once it is closed, so its exchange can finish.
  std::unique_ptr<platform::Element> guardado_;
  bool aberto_ = false;
  bool fechado_ = false;

  /// The request in flight: cancelling its scope drops its answer and abandons
  /// the transfer. Leaving the screen cancels it through the screen's scope.
  std::unique_ptr<platform::Scope> pedido_;
  platform::ScopedWork naTela_;
  bool aguardando_ = false;
  platform::OneShotTimer prazo_;
};

}  // namespace golvix
