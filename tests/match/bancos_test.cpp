// The question banks: the reader keeps today's files and refuses a bad picture
// record; the checker catches faults planted in copies of the real banks; every
// real text fits where the phase screen shows it.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "match/Banco.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/module/Slot.h"
#include "tests/support/TestGame.h"
#include "tools/bancos/Validador.h"

namespace golvix::test {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// The real banks are only read from here; tests that change a bank write their copy to a TempDir.
const fs::path kAssets = GOLVIX_DEFAULT_ASSETS;

// A missing or malformed file makes json::parse throw, which fails the test that asked for it.
json lerJson(const fs::path& p) {
  std::ifstream in(p);
  return json::parse(in);
}

// The folders are made first because the checker's cases write into a parteN folder that a new
// TempDir lacks. The stream is a temporary, so the file is flushed and closed before the caller
// reads it back.
void gravar(const fs::path& p, const json& j) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << j.dump(2);
}

// --- The reader --------------------------------------------------------------------

// A bank of the form the game shipped with: text questions, no variants.
json bancoSimples() {
  json b = {{"perguntas", json::array()}};
  // The right answer comes first: question 1 is "1 + 1" with "2". The right answers run from 2 to
  // 31, so they never equal 0, 100 or 200 and the four stay different.
  for (int q = 1; q <= 30; ++q)
    b["perguntas"].push_back({{"pergunta", std::to_string(q) + " + 1"},
                              {"alternativas", {std::to_string(q + 1), "0", "100", "200"}}});
  return b;
}

// The same with pictures after question 25, 47:? = 9 rest 2 for each.
json bancoComFiguras() {
  json b = bancoSimples();
  // 25 makes question 26 the first with a picture. Question q sits at index q - 1, so the loop
  // below replaces indexes 25 to 29 whole, text included. Each record is sound: 5 x 9 + 2 = 47,
  // the remainder 2 is below 5, and the first answer is the missing divisor.
  b["variantes"] = {{"figurasDepoisDe", 25}};
  for (int q = 26; q <= 30; ++q)
    b["perguntas"][q - 1] = {{"pergunta", ""},
                             {"alternativas", {"5", "4", "6", "2"}},
                             {"figura",
                              {{"dividendo", "47"},
                               {"divisor", "5"},
                               {"quociente", "9"},
                               {"resto", "2"},
                               {"falta", "divisor"}}}};
  return b;
}

struct CasoDoLeitor {
  const char* nome;
  // Called inside the loop, so each case gets a bank of its own and no change leaks into the next.
  std::function<json()> banco;
  const char* recusa;  ///< "" when the bank reads
};

TEST(BancoReader, KeepsTodaysFilesAndRefusesABadPicture) {
  // Turns a change into a maker of banks: it starts from the sound picture bank and spoils one
  // thing, so a refusal can be put down to that change. The change is captured by value because it
  // runs later, in the loop.
  auto com = [](std::function<void(json&)> mudar) {
    return [mudar] {
      json b = bancoComFiguras();
      mudar(b);
      return b;
    };
  };
  // Index 26 is question 27, the second one with a picture, and the same one whose picture the
  // loop looks up as figuras[27].
  auto figura = [](json& b) -> json& { return b["perguntas"][26]["figura"]; };
  const CasoDoLeitor casos[] = {
      {"text questions and no variants", bancoSimples, ""},
      {"pictures after question 25", bancoComFiguras, ""},
      {"a decimal dividend", com([&](json& b) {
         // 3 x 1,5 + 0 = 4,5, so the division is true with decimals.
         figura(b) = {{"dividendo", "4,5"},
                      {"divisor", "3"},
                      {"quociente", "1,5"},
                      {"resto", "0"},
                      {"falta", "dividendo"}};
         // The missing number is now the dividend, so the first answer has to become 4,5 along
         // with the picture.
         b["perguntas"][26]["alternativas"] = {"4,5", "5,4", "4,4", "1,5"};
       }),
       ""},
      {"not a true division", com([&](json& b) { figura(b)["resto"] = "3"; }),
       "not a true division"},
      {"a remainder as large as the divisor", com([&](json& b) {
         // 5 x 8 + 7 is still 47, so the sum holds and only the rule on the remainder, 7 against a
         // divisor of 5, can refuse it.
         figura(b)["quociente"] = "8";
         figura(b)["resto"] = "7";
       }),
       "not less than the divisor"},
      {"a divisor of 0", com([&](json& b) { figura(b)["divisor"] = "0"; }), "whole number from 1"},
      {"a number off the notation", com([&](json& b) { figura(b)["dividendo"] = "47.0"; }),
       "as the game writes numbers"},
      {"no remainder", com([&](json& b) { figura(b).erase("resto"); }), "needs the text resto"},
      {"the quotient cannot be missing", com([&](json& b) { figura(b)["falta"] = "quociente"; }),
       "which number is missing"},
      {"a right answer that is not the missing number", com([&](json& b) {
         // The same four answers with the first two swapped: they are still all different, but the
         // first is no longer the missing 5.
         b["perguntas"][26]["alternativas"] = {"4", "5", "6", "2"};
       }),
       "must be the picture's missing number, 5"},
      {"a picture with a panel text",
       com([&](json& b) { b["perguntas"][26]["pergunta"] = "47:5"; }), "panel text must be empty"},
      {"a picture before figurasDepoisDe",
       com([&](json& b) { b["variantes"]["figurasDepoisDe"] = 27; }), "question 26 has a picture"},
      {"a pictorial question without a picture",
       com([&](json& b) { b["perguntas"][29].erase("figura"); }),
       "question 30 has no text and no picture"},
      {"figurasDepoisDe with no pictures at all",
       [] {
         // No question here has a picture, so the first one past 10 is the one named.
         json b = bancoSimples();
         b["variantes"] = {{"figurasDepoisDe", 10}};
         return b;
       },
       "question 11 needs a picture"},
      {"four stars", com([&](json& b) {
         b["variantes"]["botaoAcerto"] = {{"estrelas", 4}};
       }),
       "0 to 3 stars"},
      // Far beyond an int: refused, never converted out of range.
      {"four billion stars", com([&](json& b) {
         b["variantes"]["botaoAcerto"] = {{"estrelas", 4e9}};
       }),
       "0 to 3 stars"},
      {"half a star", com([&](json& b) {
         // Cut to a whole number this would be 2, which is in range, so the fraction itself has to
         // be noticed.
         b["variantes"]["botaoAcerto"] = {{"estrelas", 2.5}};
       }),
       "0 to 3 stars"},
      {"figurasDepoisDe of 1e300", com([&](json& b) { b["variantes"]["figurasDepoisDe"] = 1e300; }),
       "figurasDepoisDe must be 0 to 30"},
      {"figurasDepoisDe past 2^32",
       com([&](json& b) { b["variantes"]["figurasDepoisDe"] = 4294967296ull + 25; }),
       "figurasDepoisDe must be 0 to 30"},
      {"figurasDepoisDe written 25.0",
       com([&](json& b) { b["variantes"]["figurasDepoisDe"] = 25.0; }), ""},
  };
  TempDir dir;
  for (const auto& c : casos) {
    // Each case overwrites the same file; opening the output stream empties what the last one
    // left.
    fs::path p = dir.path() / "parte4_fase4.banco.json";
    gravar(p, c.banco());
    std::string erro;
    auto banco = lerBanco(p, &erro);
    if (!*c.recusa) {
      // Fatal, because the lines below look inside the bank; the cases after it are then not run.
      ASSERT_TRUE(banco) << c.nome << ": " << erro;
      // 30 questions plus index 0, which holds none, so a question's number is its index.
      ASSERT_EQ(banco->figuras.size(), 31u) << c.nome;
      // The banks that read have figurasDepoisDe at 0 or 25. Question 27 has a picture in the
      // second kind and none in the first.
      EXPECT_EQ(banco->figuras[27].has_value(), banco->variantes.figurasDepoisDe > 0) << c.nome;
      continue;
    }
    EXPECT_FALSE(banco) << c.nome;
    // Only a part of the message is matched, so the reader may add the question or the file around
    // it.
    EXPECT_NE(erro.find(c.recusa), std::string::npos) << c.nome << ": " << erro;
  }
}

// --- The checker ---------------------------------------------------------------------

struct Plantada {
  const char* nome;
  int parte, fase, pergunta;  ///< where the fault is planted and must be named (0: the bank)
  // Gets the question's object, or the whole bank when pergunta is 0, and changes it in place.
  std::function<void(json& pergunta)> plantar;
  // A part of the reason the checker must give, not the whole of it.
  const char* motivo;
  // -1 stands for "same as pergunta", since 0 already means the bank.
  int falhaNa = -1;  ///< the question the fault names, when not where it was planted (0: the bank)
};

// Writes the fault into copies of the real banks, so the rest of the bank is sound.
std::vector<bancos::Falha> comFalha(const Plantada& c, const TempDir& dir) {
  // All four phases are copied, not just the spoiled one: the semifinal case expects phase 3 to be
  // held against question 7 of phase 2.
  for (int m = 1; m <= 4; ++m) {
    std::string nome = "parte" + std::to_string(c.parte);
    fs::path origem = kAssets / nome / (nome + "_fase" + std::to_string(m) + ".banco.json");
    json b = lerJson(origem);
    if (m == c.fase) {
      // A reference into b, so the planted change is part of what is written below. Question 13,
      // for one, is index 12.
      json& alvo = c.pergunta ? b["perguntas"][c.pergunta - 1] : b;
      c.plantar(alvo);
    }
    // The copy keeps the folder and file name of the real bank, such as
    // parte3/parte3_fase3.banco.json.
    gravar(dir.path() / nome / origem.filename(), b);
  }
  std::string nome = "parte" + std::to_string(c.parte);
  return bancos::validarBanco(dir.path() / nome /
                              (nome + "_fase" + std::to_string(c.fase) + ".banco.json"));
}

TEST(BankChecker, TheRealBanksHaveNoFault) {
  // Not fatal, so one run lists every fault found.
  for (const auto& f : bancos::validarBancos(kAssets)) ADD_FAILURE() << f.texto();
}

TEST(BankChecker, NamesTheBankTheQuestionAndTheReasonOfAPlantedFault) {
  // Index 0 is the right answer. Where the panel asks 12 + 9, certa("23") leaves the question
  // alone and makes its answer differ from 21.
  auto certa = [](const char* t) { return [t](json& q) { q["alternativas"][0] = t; }; };
  // Here i runs from 1 to 3, the wrong answers; 0 would overwrite the right one.
  auto errada = [](int i, const char* t) { return [i, t](json& q) { q["alternativas"][i] = t; }; };
  auto painel = [](const char* t) { return [t](json& q) { q["pergunta"] = t; }; };
  const Plantada casos[] = {
      {"a wrong right answer", 1, 1, 13, certa("23"),
       "the right answer \"23\" is not right; 12 + 9 is 21"},
      {"two equal answers", 1, 3, 5, [](json& q) { q["alternativas"][2] = q["alternativas"][1]; },
       "two answers read the same"},
      {"a number out of range", 2, 1, 13, painel("99 - 82"), "the minuend 99 is outside 0 to 94"},
      {"a sum above its range", 1, 2, 10,
       [](json& q) {
         // 248 + 148 really is 396 and the answers all differ, so the fault aimed at is the range
         // of the sum, not the arithmetic.
         q["pergunta"] = "248 + 148 = ?";
         q["alternativas"] = {"396", "386", "406", "395"};
       },
       "the sum 396 is outside 96 to 317"},
      {"a missing \" = ?\"", 1, 2, 10, painel("48 + 48"),
       "should be an expression a + b = ?, not an expression a + b"},
      {"\" = ?\" where phase 1 has none", 3, 1, 16, painel("6 x 7 = ?"),
       "should be an expression a x b, not an expression a x b = ?"},
      {"\"3.5\" for \"3,5\"", 4, 2, 1, certa("3.5"), "\"3.5\" uses a decimal point"},
      {"a rounded quotient", 4, 2, 19, certa("2,35"), "the right answer \"2,35\" is not right"},
      {"a wrong answer that is the quotient cut to one decimal", 4, 2, 3, errada(1, "3,3"),
       "the wrong answer \"3,3\" is right too"},
      {"a wrong answer that is the rounded quotient", 4, 2, 19, errada(1, "2,35"),
       "the wrong answer \"2,35\" is right too"},
      {"a missing divisor right for another number", 4, 3, 1, certa("24:? = 5"),
       "the right answer \"24:? = 5\" is not right"},
      {"a picture answer written \"2,0\"", 4, 3, 12,
       [](json& q) {
         // 47:5 = 9 rest 2 is a true division with "2" as its missing remainder, so the planted
         // fault is the notation of the last answer, "2,0".
         q["figura"] = {{"dividendo", "47"},
                        {"divisor", "5"},
                        {"quociente", "9"},
                        {"resto", "2"},
                        {"falta", "resto"}};
         q["alternativas"] = {"2", "1", "3", "2,0"};
       },
       "\"2,0\" ends its decimals in 0"},
      {"picture answers above 10", 4, 4, 26, errada(3, "12"), "the answer 12 is outside 0 to 10"},
      {"no space around \"+\"", 1, 1, 13, painel("12+9"), "one space on each side"},
      {"spaces around \":\"", 4, 1, 1, painel("6 : 3"), "no spaces around ':'"},
      {"a capital X", 3, 4, 1, painel("7 X 8 = ?"), "a sign the game does not write"},
      {"the wrong operation", 2, 2, 10, [](json& q) { q["pergunta"] = "30 + 38 = ?"; },
       "uses '+' in a phase of '-'"},
      {"a subtraction below zero", 2, 1, 1, errada(1, "7 - 9"), "\"7 - 9\" goes below zero"},
      {"a target number asked again with an answer it had", 1, 1, 4, errada(1, "3 + 4"),
       "asks again what question 2 asks, and must do it with other answers"},
      {"a kind out of its place", 2, 3, 29,
       [](json& q) {
         // A correct subtraction with its right answer first; what is wrong is its kind, since
         // this place calls for a target number.
         q["pergunta"] = "700 - 400 = ?";
         q["alternativas"] = {"300", "200", "400", "310"};
       },
       "should be a target number with answers a - b"},
      {"a mixed bank with a kind too many", 1, 4, 3,
       [](json& q) {
         // 14 + 2 = 16 is sound by itself. It upsets how many questions of a kind the phase has,
         // so the fault is expected on the bank (0), not on question 3.
         q["pergunta"] = "14 + 2 = ?";
         q["alternativas"] = {"16", "15", "17", "26"};
       },
       "the phase asks 3", 0},
      {"the repeats of the table", 1, 1, 4,
       [](json& q) {
         // 6 + 3 makes 9 while the others make 10, 8 and 19, so the question holds. Only the count
         // of repeated panels changes, and that too is a fault of the bank.
         q["pergunta"] = "9";
         q["alternativas"] = {"6 + 3", "6 + 4", "5 + 3", "16 + 3"};
       },
       "the phase asks 3 panels twice", 0},
      {"the semifinal asking other questions than the quarterfinal", 3, 3, 7,
       [](json& q) {
         // 22 x 2 = 44 is right; it fails only by not being the question phase 2 asks in the same
         // place.
         q["pergunta"] = "22 x 2 = ?";
         q["alternativas"] = {"44", "24", "46", "42"};
       },
       "must ask what question 7 of phase 2 asks"},
      {"the congratulation dialog dropped", 2, 2, 0,
       [](json& b) { b["variantes"]["parabensNoFim"] = false; }, "shows the congratulation dialog"},
      {"three stars where the shortcut sets two", 1, 1, 0,
       [](json& b) { b["variantes"]["botaoAcerto"]["estrelas"] = 3; }, "this phase's sets 2"},
      {"the final's 303 points", 4, 4, 0,
       [](json& b) { b["variantes"]["botaoAcerto"]["acerto"] = 30; }, "this phase's sets 303"},
  };
  for (const auto& c : casos) {
    // A new folder for each case, so no spoiled copy is left for the next.
    TempDir dir;
    auto falhas = comFalha(c, dir);
    std::string banco =
        "parte" + std::to_string(c.parte) + "_fase" + std::to_string(c.fase) + ".banco.json";
    int onde = c.falhaNa >= 0 ? c.falhaNa : c.pergunta;
    bool achou = false;
    // Bank, question and reason must all match in one and the same fault. Other faults are let
    // through, as one change can break several rules.
    for (const auto& f : falhas)
      achou |=
          f.banco == banco && f.pergunta == onde && f.motivo.find(c.motivo) != std::string::npos;
    // Gathers what the checker did say, so a failed case shows it beside what was expected.
    std::string todas;
    for (const auto& f : falhas) todas += "\n  " + f.texto();
    EXPECT_TRUE(achou) << c.nome << ": expected " << banco << ", question " << onde << ": "
                       << c.motivo << "; got:" << todas;
  }
}

// --- Every text fits its field ---------------------------------------------------------

TEST(BankTexts, EveryPanelTextAndAnswerFitsWhereThePhaseShowsIt) {
  TestGame game;
  for (int n = 1; n <= 4; ++n)
    for (int m = 1; m <= 4; ++m) {
      // One name serves twice: with ".banco.json" added it is the bank's path, and alone it is the
      // module to load.
      std::string nome =
          "parte" + std::to_string(n) + "/parte" + std::to_string(n) + "_fase" + std::to_string(m);
      auto banco = lerBanco(kAssets / (nome + ".banco.json"), nullptr);
      ASSERT_TRUE(banco) << nome;
      platform::Slot& slot = game.load(nome);
      auto* painel = dynamic_cast<platform::TextField*>(slot.find("textoPergunta"));
      // Only the first card is looked up; its text field stands for all four when the answers are
      // measured. The card is checked before its inner text is sought, so a missing one ends in
      // the assertion below.
      auto* cartao =
          slot.find("alternativa1")
              ? dynamic_cast<platform::TextField*>(slot.find("alternativa1")->find("texto"))
              : nullptr;
      ASSERT_TRUE(painel && cartao) << nome;
      auto cabe = [&](const platform::TextField& campo, const std::string& texto) {
        // The padding is taken off both sides: a field 200 wide with a padding of 5 leaves 190,
        // and a text of exactly 190 still fits.
        return game.stage().fonts()->measure(campo.style(), texto) <=
               campo.width() - 2 * campo.padding();
      };
      for (int q = 1; q <= Banco::kPerguntas; ++q) {
        // A question with a picture has an empty panel text, so this check matters for the text
        // questions.
        EXPECT_TRUE(cabe(*painel, banco->Array_pergunta[q]))
            << nome << " " << q << ": " << banco->Array_pergunta[q];
        // The answers count from 1 in the bank as read, unlike the JSON array, where the right one
        // is at index 0.
        for (int i = 1; i <= 4; ++i)
          EXPECT_TRUE(cabe(*cartao, banco->alternativa_[q][i]))
              << nome << " " << q << ": " << banco->alternativa_[q][i];
      }
      // painel and cartao were found inside this slot, so they must not be used past this point;
      // the next phase looks up its own.
      slot.unload();
    }
}

}  // namespace
}  // namespace golvix::test
