#pragma once
// The teacher's page: the report of every player on this machine, the same
// table `golvix --report` prints, in rows that scroll. The shell opens it on
// Shift and a click on Placar; the Home button leaves it.

#include <string>

#include "platform/module/Module.h"
#include "records/Relatorio.h"

namespace platform {
class Element;
}

namespace golvix {

class RegistrosDoJogador;

class Professor final : public platform::Module {
 public:
  void start() override;

  RegistrosDoJogador* carregadorMain = nullptr;  ///< the shell
  /// What the page shows, made when it opens.
  Relatorio relatorio;

 private:
  /// A row made from the library symbol, put below the rows shown so far.
  platform::Element* linha(const char* simbolo);
  void texto(platform::Element* linha, const std::string& campo, const std::string& texto);
  template <std::size_t N>
  void celulas(platform::Element* linha, const std::array<std::string, N>& textos);

  platform::Element* linhas_ = nullptr;
  double y_ = 0;
};

}  // namespace golvix
