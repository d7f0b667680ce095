/*
 * Cleans outside text one decoded code point at a time, then trims the blanks at both ends.
 */
#include "ranking/TextoExibido.h"

#include "platform/core/Utf8.h"

namespace golvix {

namespace {

bool controle(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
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
  // Trimming comes last because control characters have become blanks by now: "\tAna\n" turns into
  // "Ana", and a text of blanks alone into an empty one.
  const auto inicio = out.find_first_not_of(' ');
  if (inicio == std::string::npos) return {};
  return out.substr(inicio, out.find_last_not_of(' ') - inicio + 1);
}

}  // namespace golvix
