#include "match/Banco.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace golvix {

namespace {
std::optional<Banco> ler(const std::filesystem::path& file, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<Banco> {
    if (error) *error = file.filename().string() + ": " + why;
    return std::nullopt;
  };
  std::ifstream in(file, std::ios::binary);
  if (!in) return fail("cannot be read");
  std::stringstream text;
  text << in.rdbuf();
  auto doc = nlohmann::json::parse(text.str(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return fail("not a JSON object");
  const auto& perguntas = doc.value("perguntas", nlohmann::json());
  if (!perguntas.is_array() || perguntas.size() != Banco::kPerguntas)
    return fail("needs exactly 30 questions");
  Banco b;
  b.Array_pergunta.push_back("");
  b.alternativa_.push_back({});
  for (std::size_t i = 0; i < perguntas.size(); ++i) {
    const auto& q = perguntas[i];
    std::string where = "question " + std::to_string(i + 1);
    if (!q.is_object() || !q.contains("pergunta") || !q["pergunta"].is_string())
      return fail(where + " has no text");
    const auto& alts = q.value("alternativas", nlohmann::json());
    if (!alts.is_array() || alts.size() != 4) return fail(where + " needs four answers");
    std::vector<std::string> lista{""};
    std::set<std::string> distintas;
    for (const auto& a : alts) {
      if (!a.is_string() || a.get<std::string>().empty())
        return fail(where + ": an answer is empty");
      lista.push_back(a.get<std::string>());
      distintas.insert(lista.back());
    }
    // Answers are told apart by their text alone.
    if (distintas.size() != 4) return fail(where + ": two answers read the same");
    b.Array_pergunta.push_back(q["pergunta"].get<std::string>());
    b.alternativa_.push_back(std::move(lista));
  }
  if (doc.contains("variantes")) {
    const auto& v = doc["variantes"];
    if (!v.is_object()) return fail("variantes must be an object");
    if (v.contains("botaoAcerto")) {
      const auto& a = v["botaoAcerto"];
      b.variantes.acertoAtalho = a.value("acerto", 30.0);
      b.variantes.estrelasAtalho = a.value("estrelas", 3);
    }
    b.variantes.abaixarTrilha = v.value("abaixarTrilha", true);
    b.variantes.parabensNoFim = v.value("parabensNoFim", false);
    b.variantes.figurasDepoisDe = v.value("figurasDepoisDe", 0);
  }
  return b;
}
}  // namespace

std::optional<Banco> lerBanco(const std::filesystem::path& file, std::string* error) {
  try {
    return ler(file, error);
  } catch (const std::exception& e) {
    // A field of the wrong type in a hand-edited bank.
    if (error) *error = file.filename().string() + ": " + e.what();
    return std::nullopt;
  }
}

}  // namespace golvix
