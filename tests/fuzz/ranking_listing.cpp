// A listing body on any bytes, as a broken or hostile ranking service would
// send it, read the way the top-five board reads it: cut into rows and fields,
// the name's escapes read back, the points taken as a number, and every text
// made safe and fitted to its row. Nothing crashes, and what the board shows
// holds no control character, no broken UTF-8 and no listing sign a row could
// be split at.

#include <string>
#include <string_view>

#include "Harness.h"
#include "platform/core/Utf8.h"
#include "ranking/Protocolo.h"
#include "ranking/TextoExibido.h"
#include "shell/TextoQueCabe.h"

namespace {

// A width per character, as a font gives one: it only grows with the text.
double largura(std::string_view s) {
  double w = 0;
  for (std::size_t i = 0; i < s.size();) {
    auto d = platform::utf8::decode(s, i);
    w += 3 + d.codepoint % 7;
    i += d.length;
  }
  return w;
}

bool valid(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    auto d = platform::utf8::decode(s, i);
    if (!d.valid) return false;
    i += d.length;
  }
  return true;
}

// What a text field of the board is handed.
void show(std::string_view bruto) {
  const std::string seguro = golvix::textoSeguro(bruto);
  if (!valid(seguro)) fuzz::fail("safe text that is not UTF-8");
  for (unsigned char c : seguro)
    if (c < 0x20 || c == 0x7F) fuzz::fail("safe text with a control character");
  if (!seguro.empty() && (seguro.front() == ' ' || seguro.back() == ' '))
    fuzz::fail("safe text with a blank at an end");
  if (golvix::textoSeguro(seguro) != seguro) fuzz::fail("safe text changes when made safe again");
  for (double limite : {0.0, 40.0, 200.0}) {
    const std::string cabe = golvix::caberNaLargura(seguro, limite, largura);
    if (!valid(cabe)) fuzz::fail("a fitted text that is not UTF-8");
    if (cabe == seguro) continue;
    constexpr std::string_view kReticencias = "\u2026";
    if (cabe.size() < kReticencias.size() ||
        cabe.compare(cabe.size() - kReticencias.size(), kReticencias.size(), kReticencias) != 0)
      fuzz::fail("a cut text without its ellipsis");
    const std::string inicio = cabe.substr(0, cabe.size() - kReticencias.size());
    if (seguro.compare(0, inicio.size(), inicio) != 0) fuzz::fail("a cut text is not a start");
    if (!inicio.empty() && largura(cabe) > limite) fuzz::fail("a cut text wider than its row");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view corpo = fuzz::text(data, size);
  const auto resposta = golvix::separarResposta(corpo);
  if (resposta.empty() || resposta.size() > golvix::kLinhas + 1u)
    fuzz::fail("a listing read into no element or too many");
  std::string junto;
  for (std::size_t k = 0; k < resposta.size(); ++k) {
    if (resposta[k].find('#') != std::string::npos) fuzz::fail("an element holds a '#'");
    junto += (k ? "#" : "") + resposta[k];
  }
  const std::string_view antes = corpo.substr(0, corpo.find("<!DOCTYPE"));
  if (antes.compare(0, junto.size(), junto) != 0 || junto.find("<!DOCTYPE") != std::string::npos)
    fuzz::fail("the elements are not the start of the listing before its page");
  for (std::size_t k = 1; k < resposta.size(); ++k) {
    const auto campos = golvix::camposDaLinha(resposta[k]);
    if (campos.empty() || campos.size() > 4) fuzz::fail("a row read into no field or too many");
    for (const auto& c : campos)
      if (c.find('|') != std::string::npos) fuzz::fail("a field holds a '|'");
    show(campos[0]);
    if (campos.size() > 2) {
      const std::string nome = golvix::nomeListado(campos[2]);
      if (nome.size() > campos[2].size()) fuzz::fail("a name longer than its listed form");
      show(nome);
    }
    if (campos.size() > 3) {
      show(campos[3]);
      golvix::pontosDoTexto(golvix::textoSeguro(campos[3]));
    }
  }
  return 0;
}
