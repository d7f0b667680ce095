#include "server/Listing.h"

#include "server/Hex.h"

namespace rank {

std::string listingNome(std::string_view nome) {
  std::string out;
  out.reserve(nome.size());
  for (std::size_t i = 0; i < nome.size(); ++i) {
    char c = nome[i];
    if (c == '#') {
      out += "%23";
    } else if (c == '|') {
      out += "%7C";
    } else if (c == '<' && i + 1 < nome.size() && nome[i + 1] == '!') {
      out += "%3C";
    } else if (c == '%' && i + 2 < nome.size() && hexDigitValue(nome[i + 1]) >= 0 &&
               hexDigitValue(nome[i + 2]) >= 0) {
      out += "%25";
    } else {
      out += c;
    }
  }
  return out;
}

std::string formatListing(const std::vector<RankRow>& rows) {
  std::string body;
  int place = 0;
  for (const RankRow& row : rows) {
    if (++place > kListedPlaces) break;
    body += '#';
    body += std::to_string(place);
    body += "\xC2\xBA||";  // "º": 1º, 2º, ... as a Portuguese board writes places.
    body += listingNome(row.nome);
    body += '|';
    body += std::to_string(row.pontos);
  }
  return body;
}

}  // namespace rank
