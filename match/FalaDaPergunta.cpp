#include "match/FalaDaPergunta.h"

#include "shell/Fala.h"

namespace golvix {

std::string falaDaFigura(const Figura& f) {
  auto termo = [&f](Figura::Falta qual, const std::string& numero) {
    return f.falta == qual ? std::string("quanto") : numeroFalado(numero);
  };
  // The instruction texts say a division so: "17:5 dá 3 e sobra 2".
  return termo(Figura::Falta::Dividendo, f.dividendo) + " dividido por " +
         termo(Figura::Falta::Divisor, f.divisor) + " dá " + numeroFalado(f.quociente) +
         " e sobra " + termo(Figura::Falta::Resto, f.resto) + "?";
}

std::string falaDaPergunta(std::string_view pergunta, const std::optional<Figura>& figura,
                           const std::array<std::string, 4>& respostas) {
  static constexpr std::array<const char*, 4> kPosicoes = {"um", "dois", "três", "quatro"};
  std::string fala = figura && pergunta.empty() ? falaDaFigura(*figura) : falaDaConta(pergunta);
  if (!fala.empty() && fala.back() != '?') fala += '.';
  // The question runs on its 15 seconds while it is read: answers that are plain
  // numbers are left to the cards, and only sums or equations, which a panel
  // showing one number cannot stand for, are read out.
  bool contas = false;
  for (const auto& r : respostas) contas = contas || r.find_first_of("x+-:?") != std::string::npos;
  if (!contas) return fala;
  fala += " Respostas: ";
  for (std::size_t i = 0; i < respostas.size(); ++i) {
    fala += std::string(kPosicoes[i]) + ", " + falaDoTexto(respostas[i]);
    fala += i + 1 < respostas.size() ? "; " : ".";
  }
  return fala;
}

}  // namespace golvix
