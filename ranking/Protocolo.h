#pragma once
// The ranking service's protocol as the board speaks it: how the address of a
// request is made and how a listing is read.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Clock.h"

namespace golvix {

inline constexpr const char* kComandoLista = "lista_golvix";
inline constexpr const char* kComandoGrava = "grav_golvix";

/// Every answer the board waits for: a larger body, or a longer wait, is a failed connection.
inline constexpr std::size_t kLimiteCorpo = 64 * 1024;
inline constexpr long kTempoMaximoMs = 10000;

/// The rows of the board.
inline constexpr int kLinhas = 5;

/// `pagina`: the base address followed by "multi/rank.aspx?comando=". A base
/// given without its final slash gets one.
std::string paginaDoServico(std::string_view base);

/// The stamp: the weekday (0 Sunday), hour, minute, month (0 January), full year
/// and millisecond of the local time, each in decimal, one after the other.
std::string carimbo(const platform::LocalTime& agora);

/// RFC 3986 percent-encoding of a parameter value taken as bytes: letters,
/// digits and "-._~" stay, every other byte becomes "%" and two hex digits.
std::string codificar(std::string_view valor);

/// A number in decimal, with no fraction when it has none.
std::string decimal(double valor);

/// The record's parameters, each value encoded:
/// "&nome=…&pontos=…&email=…&numero=…".
std::string parametrosDoRecorde(std::string_view nome, double pontos, std::string_view email,
                                std::string_view numero);

/// A listing body cut at its first "<!DOCTYPE" and split at every "#". Only the
/// elements that count are kept: element 0 and the kLinhas rows after it.
std::vector<std::string> separarResposta(std::string_view corpo);

/// A row split at every "|"; fields after the fourth are dropped.
std::vector<std::string> camposDaLinha(std::string_view linha);

/// A listed name as the player typed it. The listing's own signs ("#", "|") and
/// what could pass for one ("<" of "<!DOCTYPE", "%") cannot travel raw inside
/// a row, so the service writes them as %XX; those escapes are read back here.
/// Anything else, a lone "%" included, stays as sent.
std::string nomeListado(std::string_view campo);

/// The whole part of a number, held within ±9·10^18; 0 for NaN and infinities.
std::int64_t parteInteira(double valor);

/// The whole number a points text holds, its fraction dropped; 0 when the text
/// is not a number.
std::int64_t pontosDoTexto(std::string_view texto);

}  // namespace golvix
