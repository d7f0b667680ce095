#include "records/LarguraNoTerminal.h"

#include <unicode/uchar.h>

#include <vector>

#include "platform/core/Utf8.h"

namespace golvix {

namespace utf8 = platform::utf8;

std::size_t larguraNoTerminal(std::string_view texto) {
  std::vector<std::size_t> cortes = utf8::graphemeBoundaries(texto);
  std::size_t largura = 0;
  for (std::size_t k = 0; k + 1 < cortes.size(); ++k) {
    // A cluster is as wide as its first character; a variation selector 16
    // inside it asks for the emoji form, which is wide.
    bool larga = false;
    for (std::size_t i = cortes[k]; i < cortes[k + 1];) {
      utf8::Decoded d = utf8::decode(texto, i);
      auto cp = static_cast<UChar32>(d.codepoint);
      if (i == cortes[k]) {
        auto w = static_cast<UEastAsianWidth>(u_getIntPropertyValue(cp, UCHAR_EAST_ASIAN_WIDTH));
        larga = w == U_EA_WIDE || w == U_EA_FULLWIDTH ||
                u_hasBinaryProperty(cp, UCHAR_EMOJI_PRESENTATION);
      } else if (cp == 0xFE0F) {
        larga = true;
      }
      i += d.length;
    }
    largura += larga ? 2 : 1;
  }
  return largura;
}

}  // namespace golvix
