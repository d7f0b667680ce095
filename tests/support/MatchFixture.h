#pragma once
// A phase being played in the real game: the real shell, the real phase screen
// and kick animation, a registered player, the virtual clock.

#include <string>

#include "tests/support/PlayerScreens.h"

namespace golvix {
class Fase;
}

namespace golvix::test {

class MatchTest : public PlayerScreensTest {
 protected:
  /// Registers a player, then opens phase `fase` of part `parte` through its
  /// instructions, as the player would, at question `pergunta` with `acerto` points.
  Fase& openPhase(int parte = 3, int fase = 1, int pergunta = 1, int acerto = 0);
  Fase* phase();

  /// The card that shows the right answer now, and a card that does not.
  std::string rightCard();
  std::string wrongCard();
  /// Clicks a card and lets its kick play until the next question shows (or the
  /// phase has ended). Returns the virtual milliseconds it took.
  long long answer(bool right);
  /// Lets time pass until the kick animation has called back.
  void finishKick();
  bool kickPlaying();

  std::string clockText();
  std::string points();
  double alphaOf(const std::string& name);
  bool starLit(int k);
};

}  // namespace golvix::test
