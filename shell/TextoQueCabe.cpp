#include "shell/TextoQueCabe.h"

#include <vector>

#include "platform/core/Utf8.h"
#include "platform/display/TextField.h"

namespace golvix {

namespace {

constexpr std::string_view kReticencias = "\u2026";

// No box shows more than this many graphemes, so a huge text costs no more to fit.
constexpr std::size_t kMaisGrafemas = 160;

std::string_view semBrancosNoFim(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

std::string caberNaLargura(std::string_view texto, double largura, const MedirTexto& medir) {
  // Ends of the graphemes, up to the most a box can show.
  std::vector<std::size_t> fins;
  for (std::size_t i = 0; i < texto.size() && fins.size() <= kMaisGrafemas;) {
    i = platform::utf8::nextGrapheme(texto, i);
    fins.push_back(i);
  }
  const bool cortado = !fins.empty() && fins.back() < texto.size();
  if (!cortado && medir(texto) <= largura) return std::string(texto);

  auto comReticencias = [&](std::size_t n) {
    std::string s(semBrancosNoFim(texto.substr(0, n == 0 ? 0 : fins[n - 1])));
    return s + std::string(kReticencias);
  };
  // The most graphemes that fit with the ellipsis after them: widths grow with the count.
  std::size_t cabe = 0, naoCabe = fins.size();
  while (naoCabe - cabe > 1) {
    const std::size_t meio = cabe + (naoCabe - cabe) / 2;
    if (medir(comReticencias(meio)) <= largura)
      cabe = meio;
    else
      naoCabe = meio;
  }
  return comReticencias(cabe);
}

void mostrarCabendo(platform::TextField& campo, std::string_view texto,
                    platform::FontSource& fontes) {
  const platform::TextStyle estilo = campo.style();
  campo.setText(caberNaLargura(texto, campo.width() - 2 * campo.padding(),
                               [&](std::string_view s) { return fontes.measure(estilo, s); }));
}

}  // namespace golvix
