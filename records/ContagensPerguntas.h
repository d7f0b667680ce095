#pragma once
// How each question went for each player: right, wrong or out of time. Kept
// apart from the player records, whose layout stays as it is, in one store per
// record: "contagens_" and the record's index. An index names the same record
// for good, while a name may come back for a new player after a deletion. The
// store keeps the player's name too, so that counts left by a list of records
// that was started afresh are never taken for a new player's.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class LocalStore;
}

namespace golvix {

inline constexpr const char* kPrefixoContagens = "contagens_";
inline constexpr const char* kChaveNomeContagens = "nomeAluno";
inline constexpr const char* kChavePerguntas = "perguntas";

/// What became of a question put to the player.
enum class Desfecho { Certa, Errada, TempoEsgotado };

/// A question as a phase puts it. It is counted under its text, part and
/// phase; a pictorial question, whose panel text is empty, under its number.
struct Pergunta {
  int parte = 0, fase = 0;
  std::uint32_t numero = 0;  ///< its place in the phase, 1 to 30
  std::string texto;         ///< the panel's text
  std::string resposta;      ///< the right answer
};

struct Contagem {
  Pergunta pergunta;
  std::uint32_t certas = 0, erradas = 0, tempoEsgotado = 0;
};

/// "contagens_7" for the record at index 7.
std::string nomeStoreContagens(std::uint32_t indice);

enum class LeituraContagens {
  Nenhuma,     ///< no history yet (or only another player's, left at that index)
  Lidas,       ///< `contagens` holds them
  Danificadas  ///< what is stored is not counts; the next count keeps it aside
};

/// The counts of the player at `indice` named `nome`, in the order first put.
/// Reads only: nothing is changed in the store.
LeituraContagens lerContagens(platform::LocalStore& store, std::uint32_t indice,
                              std::string_view nome, std::vector<Contagem>& contagens);

/// Adds one outcome of `pergunta` to the counts of the player at `indice` and
/// writes them to disk at once. Counts found there for another name, or
/// damaged, are kept aside first. False when the write did not reach the disk:
/// it is logged, the counts stay in memory and the next count writes them all;
/// false too, and nothing counted, for a question of no phase of the game.
bool contarPergunta(platform::LocalStore& store, std::uint32_t indice, std::string_view nome,
                    const Pergunta& pergunta, Desfecho desfecho);

}  // namespace golvix
