#pragma once
// What a phase earned, handed by the phase screen to the shell when the phase
// ends, so that the child sees it before the next dialog. It lives only while
// the game runs: nothing of it goes into the player records.

#include <string>

namespace platform {
class Element;
}

namespace golvix {

struct ResultadoDaFase {
  /// The part's points after the phase minus those at its start, time bonus
  /// included; below 0 when the phase lost more points than it won.
  long long pontos = 0;
  long long bonusTempo = 0;  ///< the seconds left on the clock, counted in `pontos`
  int estrelas = 0;          ///< 0 to 3
  int bolasOuro = 0;         ///< balls lit at the end, a run not yet turned into a star

  /// No point and no star: the line encourages instead of congratulating.
  bool semConquista() const { return pontos <= 0 && estrelas == 0; }
};

/// The short line that opens the next dialog, worded for the result.
std::string linhaDoResultado(const ResultadoDaFase& r);
/// "Pontos da fase: 35 (bônus do tempo: 12)".
std::string pontosDoResultado(const ResultadoDaFase& r);

/// Fills a result panel of the artwork: the text fields `textoResultado` (the
/// line) and `pontosResultado`; the stars `estrelaResultado1`–3 and gold balls
/// `bolaResultado1`–3 lit (opacity 1) as earned and dimmed (0.25) otherwise.
void mostrarResultado(platform::Element& painel, const ResultadoDaFase& r);

}  // namespace golvix
