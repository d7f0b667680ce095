#pragma once
// Players stored before a test starts, as an earlier run would have left them.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Value.h"

namespace golvix::test {

/// A player record with every key at its default and this identity.
platform::Record jogador(const std::string& nome, const std::string& email = "",
                         const std::string& numero = "00042");
/// Writes `registros` as the stored records, whatever it holds (damage too).
void gravarRegistros(const std::filesystem::path& dataDir, const platform::Value& registros);
/// Writes the placeholder followed by these players as the stored records.
void gravarJogadores(const std::filesystem::path& dataDir,
                     const std::vector<platform::Record>& jogadores);
/// The stored records, read afresh from disk.
platform::Value registrosGravados(const std::filesystem::path& dataDir);

}  // namespace golvix::test
