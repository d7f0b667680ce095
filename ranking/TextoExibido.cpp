#include "ranking/TextoExibido.h"

#include <vector>

#include "platform/core/Utf8.h"
#include "ranking/Grafemas.h"

namespace golvix {

namespace {

constexpr std::string_view kReticencias = "\u2026";

// No row shows more than this many graphemes, so a huge text costs no more to fit.
constexpr std::size_t kMaisGrafemas = 160;

bool controle(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

std::string_view semBrancosNoFim(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

std::string textoSeguro(std::string_view bruto) {
  std::string out;
  out.reserve(bruto.size());
  for (std::size_t i = 0; i < bruto.size();) {
    auto d = platform::utf8::decode(bruto, i);
    if (!d.valid)
      platform::utf8::append(out, platform::utf8::kReplacement);
    else if (controle(d.codepoint))
      out += ' ';
    else
      out.append(bruto.substr(i, d.length));
    i += d.length;
  }
  const auto inicio = out.find_first_not_of(' ');
  if (inicio == std::string::npos) return {};
  return out.substr(inicio, out.find_last_not_of(' ') - inicio + 1);
}

std::string caberNaLargura(std::string_view texto, double largura, const MedirTexto& medir) {
  // Ends of the graphemes, up to the most a row can show.
  std::vector<std::size_t> fins;
  for (std::size_t i = 0; i < texto.size() && fins.size() <= kMaisGrafemas;) {
    i = proximoGrafema(texto, i);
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

}  // namespace golvix
