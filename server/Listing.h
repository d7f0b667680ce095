#pragma once
// The body the game's top-five board reads: for each place "#", the position text,
// "|", an unused field, "|", the name, "|", the points.

#include <string>
#include <string_view>
#include <vector>

namespace rank {

/// One place of the ranking.
struct RankRow {
  std::string nome;
  int pontos = 0;
};

/// The places the board shows.
inline constexpr int kListedPlaces = 5;

/// The name as it goes into a listing. The board splits the body at every "#" and a
/// row at every "|", and stops reading at the first "<!DOCTYPE", so those cannot
/// travel as they are: "#" goes as "%23", "|" as "%7C" and the "<" of "<!" as "%3C",
/// and a "%" that would otherwise read as the start of such an escape goes as "%25".
/// Every other character goes exactly as typed, so a board that decodes percent
/// escapes gets the name back byte for byte and one that does not still shows every
/// row whole.
std::string listingNome(std::string_view nome);

/// The whole listing body for the rows given, best first, at most five of them.
/// Nothing follows the last number, so the board reads it as a number.
std::string formatListing(const std::vector<RankRow>& rows);

}  // namespace rank
