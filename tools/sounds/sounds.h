// The game's sounds, each made by one function from its own fixed seed.
#pragma once

#include <string>
#include <vector>

#include "dsp.h"

namespace soundgen {

/// The soundtrack: a samba loop, stereo. Its last sample leads straight into its first.
Buffer makeTrilha();
/// The referee's final whistle: two short trilled blasts and a long one.
Buffer makeApitoFinal();
/// A question's time runs out: the stopwatch rings, then a soft descending "uh-oh".
Buffer makeSomErro();
/// The kick of the ball.
Buffer makeBola();
/// The crowd cheering a goal.
Buffer makeTorcidaAcerto();
/// The crowd groaning at a miss.
Buffer makeTorcidaErro();

/// One file of the game.
struct SoundEntry {
  std::string name;  ///< file name without extension
  Buffer (*make)();
  bool loops;  ///< played in a loop: normalised and checked as a loop
};

/// All six, in a fixed order.
const std::vector<SoundEntry>& allSounds();

}  // namespace soundgen
