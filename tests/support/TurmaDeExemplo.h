#pragma once
// A class of players as a school machine may hold them after some weeks: parts
// finished, in progress and not begun, question counts, a deleted player, names
// with strange characters, and values no game would write.

#include <filesystem>

namespace golvix::test {

/// Writes the class into `dataDir`: six players at indexes 1 to 6, index 3
/// deleted. Ana Júlia (1) has counts of eight questions; "Bruno, o "Rápido""
/// (2) none; the deleted Caio (3) some; "=SOMA(1;2)" (4) absurd values and
/// damaged counts; "Eva<tab>Lima<ESC>[2J" (5) counts with no misses; 李小龙 🦁 (6)
/// counts left by another player at that index.
void gravarTurmaDeExemplo(const std::filesystem::path& dataDir);

}  // namespace golvix::test
