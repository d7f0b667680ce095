/*
 * Builds request addresses for the ranking service and takes its listings apart. Going out, the
 * page address is followed by a command, the encoded record parameters and the stamp; coming back,
 * a body is split into rows and a row into fields, and the name and points fields are read by
 * functions of their own. The functions share no state, and a points text that is malformed counts
 * as 0.
 */
#include "ranking/Protocolo.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace golvix {

namespace {

bool naoReservado(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

bool branco(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view aparado(std::string_view s) {
  while (!s.empty() && branco(s.front())) s.remove_prefix(1);
  while (!s.empty() && branco(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string paginaDoServico(std::string_view base) {
  std::string pagina(base);
  if (pagina.empty() || pagina.back() != '/') pagina += '/';
  return pagina + "multi/rank.aspx?comando=";
}

std::string carimbo(const platform::LocalTime& agora) {
  // No padding and no separators: hour 9 and minute 5 give "95". `month` counts from 1 here, hence
  // the subtraction.
  return std::to_string(agora.weekday) + std::to_string(agora.hour) + std::to_string(agora.minute) +
         std::to_string(agora.month - 1) + std::to_string(agora.year) +
         std::to_string(agora.millisecond);
}

std::string codificar(std::string_view valor) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(valor.size() * 3);
  for (char ch : valor) {
    // Bytes above 0x7F may be negative as `char`, which would index `kHex` out of bounds; as
    // unsigned, 0xC3 gives "%C3".
    const auto c = static_cast<unsigned char>(ch);
    if (naoReservado(c)) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

std::string decimal(double valor) {
  // Below 9.0e15 a double holds whole numbers exactly and the cast cannot overflow: 1200.0 gives
  // "1200", while 12.5 goes on to `to_chars`.
  if (std::isfinite(valor) && valor == std::trunc(valor) && std::fabs(valor) < 9.0e15)
    return std::to_string(static_cast<long long>(valor));
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, valor);
  return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

std::string parametrosDoRecorde(std::string_view nome, double pontos, std::string_view email,
                                std::string_view numero) {
  return "&nome=" + codificar(nome) + "&pontos=" + codificar(decimal(pontos)) +
         "&email=" + codificar(email) + "&numero=" + codificar(numero);
}

std::vector<std::string> separarResposta(std::string_view corpo) {
  // Cut before splitting, so a "#" inside the trailing page never counts as a separator.
  if (auto pagina = corpo.find("<!DOCTYPE"); pagina != std::string_view::npos)
    corpo = corpo.substr(0, pagina);
  std::vector<std::string> elementos;
  for (;;) {
    const auto fim = corpo.find('#');
    elementos.emplace_back(corpo.substr(0, fim));
    // Stops at six elements, element 0 and five rows; an empty body still gives one empty element.
    if (fim == std::string_view::npos || elementos.size() > static_cast<std::size_t>(kLinhas))
      break;
    corpo.remove_prefix(fim + 1);
  }
  return elementos;
}

std::vector<std::string> camposDaLinha(std::string_view linha) {
  std::vector<std::string> campos;
  for (;;) {
    const auto fim = linha.find('|');
    campos.emplace_back(linha.substr(0, fim));
    if (fim == std::string_view::npos || campos.size() == 4) break;
    linha.remove_prefix(fim + 1);
  }
  return campos;
}

std::string nomeListado(std::string_view campo) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string nome;
  nome.reserve(campo.size());
  for (std::size_t i = 0; i < campo.size(); ++i) {
    // One pass over the raw text: "%23" gives "#", while "%2523" gives "%23" and is not decoded a
    // second time.
    if (campo[i] == '%' && i + 2 < campo.size() && hex(campo[i + 1]) >= 0 &&
        hex(campo[i + 2]) >= 0) {
      nome += static_cast<char>(hex(campo[i + 1]) * 16 + hex(campo[i + 2]));
      i += 2;
    } else {
      nome += campo[i];
    }
  }
  return nome;
}

std::int64_t pontosDoTexto(std::string_view texto) {
  texto = aparado(texto);
  // `from_chars` accepts no leading plus sign.
  if (!texto.empty() && texto.front() == '+') texto.remove_prefix(1);
  double valor = 0;
  auto [end, ec] = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
  // The whole text must be used up: "12.7" gives 12, "12 pts" gives 0.
  if (texto.empty() || ec != std::errc() || end != texto.data() + texto.size()) return 0;
  return parteInteira(valor);
}

std::int64_t parteInteira(double valor) {
  // Far beyond any score; keeps the conversion defined.
  constexpr double kLimite = 9.0e18;
  if (!std::isfinite(valor)) return 0;
  return static_cast<std::int64_t>(std::trunc(std::fmax(-kLimite, std::fmin(kLimite, valor))));
}

}  // namespace golvix
