#pragma once
// The player record (registroAluno) and the list that holds one per player.
// The list keeps a placeholder at index 0; players follow in the order they
// registered, and records are only ever appended.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Value.h"

namespace golvix {

/// Parts are numbered 1 (addition) to 4 (division).
constexpr int kPartes = 4;

/// A per-part key: chave("estrela", 2) is "estrela2".
std::string chave(std::string_view nome, int parte);

/// A record with every key at its default, in order: apagado, nomeAluno,
/// emailAluno, numeroAluno, then fase1–4 (1), pontosGanho1–4 (0), estrela1–4
/// (3), tempoFase1–4 (the empty text, not "no value") and finalizado1–4 (false).
platform::Record novoRegistroAluno();

/// The list as the game starts: the placeholder record alone.
platform::List listaInicial();

/// Whether a stored value can be the list of player records: a list, not
/// empty, every element a record.
bool listaValida(const platform::Value& v);

/// The first index from 1 whose nomeAluno equals `nome` exactly.
std::optional<std::uint32_t> procurarNome(const platform::List& pontuacao, std::string_view nome);

}  // namespace golvix
