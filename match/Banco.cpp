/*
 * Turns a phase's JSON bank into a Banco, or into nothing and a reason that starts with the file's
 * name. lerBanco wraps ler, which checks the questions one by one, then the variants, and last
 * whether pictures and variants agree. The first failure ends the reading, so a caller gets a
 * complete bank or none.
 */
#include "match/Banco.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace golvix {

namespace {
// A whole number from `menor` to `maior` in `j[campo]`, when there is one. It is
// checked as a double before it becomes an int: a hand-typed 1e300 must be
// refused, not converted out of range.
bool inteiroEntre(const nlohmann::json& j, const char* campo, int menor, int maior, int* valor) {
  // An absent field counts as success and leaves *valor alone, so the default in Variantes stands.
  if (!j.is_object() || !j.contains(campo)) return true;
  const auto& n = j[campo];
  if (!n.is_number()) return false;
  const double d = n.get<double>();
  // The trunc test refuses fractions such as 2.5, while 2.0 passes as 2.
  if (d != std::trunc(d) || d < menor || d > maior) return false;
  *valor = static_cast<int>(d);
  return true;
}

std::optional<Figura> lerFigura(const nlohmann::json& j, std::string* why) {
  if (!j.is_object()) {
    *why = "must be an object";
    return std::nullopt;
  }
  Figura f;
  // Each pair points into f, so the loop fills the fields directly and can name the one that is
  // missing.
  for (auto [campo, texto] :
       {std::pair{"dividendo", &f.dividendo}, std::pair{"divisor", &f.divisor},
        std::pair{"quociente", &f.quociente}, std::pair{"resto", &f.resto}}) {
    if (!j.contains(campo) || !j[campo].is_string()) {
      *why = std::string("needs the text ") + campo;
      return std::nullopt;
    }
    *texto = j[campo].get<std::string>();
  }
  auto falta = faltaDoNome(j.value("falta", std::string()));
  if (!falta) {
    *why = "must say which number is missing: dividendo, divisor or resto";
    return std::nullopt;
  }
  f.falta = *falta;
  // Needs all four numbers and the missing one already set in f, hence its place after those
  // checks.
  if (auto defeito = defeitoDaDivisao(f)) {
    *why = "is not a true division: " + *defeito;
    return std::nullopt;
  }
  return f;
}

std::optional<Banco> ler(const std::filesystem::path& file, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<Banco> {
    if (error) *error = file.filename().string() + ": " + why;
    return std::nullopt;
  };
  std::ifstream in(file, std::ios::binary);
  if (!in) return fail("cannot be read");
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions turned off, bad syntax gives a discarded value, tested on the next line.
  auto doc = nlohmann::json::parse(text.str(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return fail("not a JSON object");
  // value() returns a copy; binding it to a const reference keeps it alive for the whole function.
  // A missing key gives null, which fails the array test.
  const auto& perguntas = doc.value("perguntas", nlohmann::json());
  if (!perguntas.is_array() || perguntas.size() != Banco::kPerguntas)
    return fail("needs exactly 30 questions");
  Banco b;
  // Fillers at index 0 keep the three lists in step, so question q is at [q] in each of them.
  b.Array_pergunta.push_back("");
  b.alternativa_.push_back({});
  b.figuras.push_back(std::nullopt);
  for (std::size_t i = 0; i < perguntas.size(); ++i) {
    const auto& q = perguntas[i];
    std::string where = "question " + std::to_string(i + 1);
    if (!q.is_object() || !q.contains("pergunta") || !q["pergunta"].is_string())
      return fail(where + " has no text");
    const auto& alts = q.value("alternativas", nlohmann::json());
    if (!alts.is_array() || alts.size() != 4) return fail(where + " needs four answers");
    std::vector<std::string> lista{""};
    // Duplicates collapse in the set, so four answers with two alike leave a size of 3.
    std::set<std::string> distintas;
    for (const auto& a : alts) {
      if (!a.is_string() || a.get<std::string>().empty())
        return fail(where + ": an answer is empty");
      lista.push_back(a.get<std::string>());
      distintas.insert(lista.back());
    }
    // Answers are told apart by their text alone.
    if (distintas.size() != 4) return fail(where + ": two answers read the same");
    std::optional<Figura> figura;
    if (q.contains("figura")) {
      std::string why;
      figura = lerFigura(q["figura"], &why);
      if (!figura) return fail(where + ": its picture " + why);
      if (!q["pergunta"].get<std::string>().empty())
        return fail(where + " is a picture: its panel text must be empty");
      // The file's first answer lands in lista[1], after the filler. For 17:5 with quotient 3 and
      // the remainder missing, it must be "2", compared as text.
      if (lista[1] != figura->queFalta())
        return fail(where + ": the right answer must be the picture's missing number, " +
                    figura->queFalta());
    } else if (q["pergunta"].get<std::string>().empty()) {
      return fail(where + " has no text and no picture");
    }
    b.Array_pergunta.push_back(q["pergunta"].get<std::string>());
    b.alternativa_.push_back(std::move(lista));
    b.figuras.push_back(std::move(figura));
  }
  // A bank without this block keeps the defaults of Variantes, where figurasDepoisDe is 0 and so
  // no question may be a picture.
  if (doc.contains("variantes")) {
    const auto& v = doc["variantes"];
    if (!v.is_object()) return fail("variantes must be an object");
    // A phase has three stars to light and thirty questions to ask.
    if (v.contains("botaoAcerto")) {
      const auto& a = v["botaoAcerto"];
      b.variantes.acertoAtalho = a.value("acerto", 30.0);
      if (!inteiroEntre(a, "estrelas", 0, 3, &b.variantes.estrelasAtalho))
        return fail("botaoAcerto can set 0 to 3 stars");
    }
    b.variantes.abaixarTrilha = v.value("abaixarTrilha", true);
    b.variantes.parabensNoFim = v.value("parabensNoFim", false);
    if (!inteiroEntre(v, "figurasDepoisDe", 0, Banco::kPerguntas, &b.variantes.figurasDepoisDe))
      return fail("figurasDepoisDe must be 0 to 30");
  }
  if (b.variantes.acertoAtalho < 0) return fail("botaoAcerto cannot set negative points");
  // The phase shows a picture exactly for the questions after figurasDepoisDe.
  for (int q = 1; q <= Banco::kPerguntas; ++q) {
    bool figura = b.figuras[q].has_value();
    // With figurasDepoisDe at 20, questions 1 to 20 must be text and 21 to 30 pictures; 0 and 30
    // both mean no pictures. This runs after the variants are read, since they come later than the
    // questions.
    bool devia = b.variantes.figurasDepoisDe > 0 && q > b.variantes.figurasDepoisDe;
    if (figura != devia)
      return fail("question " + std::to_string(q) +
                  (figura ? " has a picture, but figurasDepoisDe makes it a text question"
                          : " needs a picture: figurasDepoisDe makes it pictorial"));
  }
  return b;
}
}  // namespace

std::optional<Banco> lerBanco(const std::filesystem::path& file, std::string* error) {
  // The JSON library's value() and get() throw when a field has another type, such as a text for
  // "acerto"; catching here gives callers the same empty result as any other bad bank.
  try {
    return ler(file, error);
  } catch (const std::exception& e) {
    // A field of the wrong type in a hand-edited bank.
    if (error) *error = file.filename().string() + ": " + e.what();
    return std::nullopt;
  }
}

}  // namespace golvix
