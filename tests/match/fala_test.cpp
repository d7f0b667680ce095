// How the game's texts are said aloud: numbers in words, every kind of question
// of the banks as a child says it, the answers by their places, and the
// instruction texts cut where a voice pauses.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "match/Banco.h"
#include "match/FalaDaPergunta.h"
#include "shell/Fala.h"

namespace golvix {
namespace {

// Compares the spoken Portuguese for numbers, questions and prose with tables of expected
// sentences, word for word, so a changed comma or joining word fails a case. Numbers are checked
// first, because the words for them turn up again in the questions and in the prose. Instruction
// texts are also checked for where they are cut into parts. The last test has no table: it runs
// the questions of the shipped banks through the same speech function and looks for signs or
// digits left unspoken.
struct Numero {
  const char* escrito;
  // Empty when the written form is not a number that can be said.
  const char* falado;
};

TEST(Fala, NumbersAreSaidInWords) {
  // The last group is joined with "e" when it is below 100 or an exact hundred: 1001 is "mil e um"
  // and 2300 "dois mil e trezentos", but 1234 is "mil duzentos e trinta e quatro". One thousand is
  // plain "mil", without "um". Decimals are read as a whole number, with a leading zero said on
  // its own: 5,16 ends in "dezesseis", 2,05 in "zero cinco".
  const Numero casos[] = {
      {"0", "zero"},
      {"7", "sete"},
      {"14", "quatorze"},
      {"16", "dezesseis"},
      {"21", "vinte e um"},
      {"42", "quarenta e dois"},
      {"100", "cem"},
      {"101", "cento e um"},
      {"110", "cento e dez"},
      {"200", "duzentos"},
      {"999", "novecentos e noventa e nove"},
      {"1000", "mil"},
      {"1001", "mil e um"},
      {"1100", "mil e cem"},
      {"1234", "mil duzentos e trinta e quatro"},
      {"2300", "dois mil e trezentos"},
      {"16000", "dezesseis mil"},
      {"70400", "setenta mil e quatrocentos"},
      {"1000000", "um milhão"},
      {"2000000", "dois milhões"},
      {"1200000", "um milhão e duzentos mil"},
      {"123456789",
       "cento e vinte e três milhões quatrocentos e cinquenta e seis mil setecentos e oitenta e "
       "nove"},
      {"4,5", "quatro vírgula cinco"},
      {"5,16", "cinco vírgula dezesseis"},
      {"2,05", "dois vírgula zero cinco"},
      {"0,5", "zero vírgula cinco"},
      // Not numbers as the game writes them: nothing to say.
      {"", ""},
      {"4,", ""},
      {",5", ""},
      {"12a", ""},
  };
  for (const auto& c : casos) EXPECT_EQ(numeroFalado(c.escrito), c.falado) << c.escrito;
}

struct Pergunta {
  const char* tipo;
  const char* pergunta;
  // Set only for a pictorial question, whose text is then empty; the sentence is built from the
  // division's four numbers, with "quanto" in place of the missing one.
  std::optional<Figura> figura;
  // The right answer stands first, followed by three wrong ones.
  std::array<std::string, 4> respostas;
  const char* falada;
};

TEST(Fala, EveryKindOfQuestionIsSaidAsAChildSaysIt) {
  using F = Figura::Falta;
  // The form of the text decides the sentence. Without an equals sign only the sum is said; "= ?"
  // becomes "é igual a quanto?"; a ? among the terms becomes "quanto" in its place. A lone number
  // such as 42 asks nothing by itself, so the four answers are read after it, each with its place:
  // "um, seis vezes sete; dois, cinco vezes oito".
  const Pergunta casos[] = {
      {"expression without equals sign",
       "7 x 8",
       std::nullopt,
       {"56", "48", "54", "63"},
       "sete vezes oito."},
      {"division",
       "42:6",
       std::nullopt,
       {"7", "6", "8", "9"},
       "quarenta e dois dividido por seis."},
      {"expression asking its value",
       "34 x 2 = ?",
       std::nullopt,
       {"68", "66", "86", "64"},
       "trinta e quatro vezes dois é igual a quanto?"},
      {"three terms",
       "2 + 5 + 4 = ?",
       std::nullopt,
       {"11", "10", "12", "9"},
       "dois mais cinco mais quatro é igual a quanto?"},
      {"missing second term",
       "12 + ? = 20",
       std::nullopt,
       {"8", "7", "9", "6"},
       "doze mais quanto é igual a vinte?"},
      {"missing minuend",
       "? - 5 = 9",
       std::nullopt,
       {"14", "4", "13", "15"},
       "quanto menos cinco é igual a nove?"},
      {"missing middle factor",
       "2 x ? x 10 = 60",
       std::nullopt,
       {"3", "6", "30", "4"},
       "dois vezes quanto vezes dez é igual a sessenta?"},
      {"target number: the answers are sums",
       "42",
       std::nullopt,
       {"6 x 7", "5 x 8", "6 x 6", "7 x 7"},
       "quarenta e dois. Respostas: um, seis vezes sete; dois, cinco vezes oito; três, seis vezes "
       "seis; quatro, sete vezes sete."},
      {"missing divisor: the answers are equations",
       "4",
       std::nullopt,
       {"24:? = 6", "18:? = 6", "24:? = 8", "24:? = 4"},
       "quatro. Respostas: um, vinte e quatro dividido por quanto é igual a seis; dois, dezoito "
       "dividido por quanto é igual a seis; três, vinte e quatro dividido por quanto é igual a "
       "oito; quatro, vinte e quatro dividido por quanto é igual a quatro."},
      {"decimals",
       "31:6",
       std::nullopt,
       {"5,16", "5,1", "6,2", "5,06"},
       "trinta e um dividido por seis."},
      {"large numbers",
       "123456789:1000",
       std::nullopt,
       {"123456,7", "12345,6", "1234567,8", "123456"},
       "cento e vinte e três milhões quatrocentos e cinquenta e seis mil setecentos e oitenta e "
       "nove dividido por mil."},
      {"pictorial, the remainder missing",
       "",
       Figura{"47", "5", "9", "2", F::Resto},
       {"2", "3", "1", "4"},
       "quarenta e sete dividido por cinco dá nove e sobra quanto?"},
      {"pictorial, the dividend missing",
       "",
       Figura{"47", "5", "9", "2", F::Dividendo},
       {"47", "45", "49", "42"},
       "quanto dividido por cinco dá nove e sobra dois?"},
      {"pictorial, the divisor missing, with decimals",
       "",
       Figura{"4,5", "3", "1,5", "0", F::Divisor},
       {"3", "2", "4", "5"},
       "quatro vírgula cinco dividido por quanto dá um vírgula cinco e sobra zero?"},
  };
  // The answers are passed in each case, though only the lone numbers have them in the expected
  // speech.
  for (const auto& c : casos)
    EXPECT_EQ(falaDaPergunta(c.pergunta, c.figura, c.respostas), c.falada) << c.tipo;
}

TEST(Fala, SumsInsideProseAreSaidInWordsAndTheRestStays) {
  // The same sign is read by what surrounds it. The colon in 17:5 or 24:? divides, but in "8:
  // escolha" and "Veja: 3" it stays punctuation. A ? inside a sum is "quanto", one standing alone
  // is "ponto de interrogação", and the one ending "Pronto?" is left as it is. The x in "é um x"
  // is no sum, so it stays a letter.
  const Numero casos[] = {
      {"Por exemplo, 17:5 dá 3 e sobra 2, porque 5 x 3 + 2 = 17.",
       "Por exemplo, dezessete dividido por cinco dá três e sobra dois, porque cinco vezes três "
       "mais dois é igual a dezessete."},
      {"como 24:? = 6. Escolha a conta que fica certa quando o número entra no lugar do ?.",
       "como vinte e quatro dividido por quanto é igual a seis. Escolha a conta que fica certa "
       "quando o número entra no lugar do ponto de interrogação."},
      {"Boas-vindas às Oitavas! O sinal de vezes é um x. Pronto?",
       "Boas-vindas às Oitavas! O sinal de vezes é um x. Pronto?"},
      {"Você tem 15 segundos. Com 5 acertos", "Você tem quinze segundos. Com cinco acertos"},
      {"como 13 - ? = 8: escolha", "como treze menos quanto é igual a oito: escolha"},
      {"Veja: 3 xícaras", "Veja: três xícaras"},
      {"10 + 5, depois 7 + 3", "dez mais cinco, depois sete mais três"},
  };
  for (const auto& c : casos) EXPECT_EQ(falaDoTexto(c.escrito), c.falado) << c.escrito;
}

TEST(Fala, AnInstructionTextIsCutAtItsParagraphsAndLongOnesAtSentences) {
  std::string texto =
      "Que torneio! Você está na Semifinal.\n\n"
      "Veja como funciona a pontuação:\n"
      "\u2022\tCada resposta certa vale um ponto\n"
      "\u2022\tCada estrela dá um bônus de 20 pontos.\n\n"
      "Uma frase comprida o bastante. Outra frase comprida o bastante. A terceira frase.\n";
  // The limit of 64 groups whole sentences and never splits one. The first two long sentences take
  // 30 + 1 + 32 = 63 characters and share a part; "A terceira frase." would pass 64 and starts a
  // new one. The sentence about the right answers has 66 and still stays whole. Bullets are
  // dropped, a single line break becomes a space, and a bullet item without a full stop gets one.
  auto partes = partesDaFala(texto, 64);
  EXPECT_EQ(partes, (std::vector<std::string>{
                        "Que torneio! Você está na Semifinal.",
                        "Veja como funciona a pontuação: Cada resposta certa vale um ponto.",
                        "Cada estrela dá um bônus de vinte pontos.",
                        "Uma frase comprida o bastante. Outra frase comprida o bastante.",
                        "A terceira frase.",
                    }));
  // Blank lines and spaces alone give no parts at all, rather than one empty part.
  EXPECT_TRUE(partesDaFala("\n\n  \n").empty());
}

TEST(Fala, EveryQuestionOfTheShippedBanksIsSaidWithoutASignOrADigit) {
  for (int parte = 1; parte <= 4; ++parte) {
    for (int fase = 1; fase <= 4; ++fase) {
      std::string nome = "parte" + std::to_string(parte) + "_fase" + std::to_string(fase);
      std::string error;
      auto banco = lerBanco(std::filesystem::path(GOLVIX_DEFAULT_ASSETS) /
                                ("parte" + std::to_string(parte)) / (nome + ".banco.json"),
                            &error);
      // Stops the whole test at the first bank that cannot be read, since the loop below
      // dereferences it.
      ASSERT_TRUE(banco) << error;
      // Questions count from 1, as do the answers in alt, so index 0 is skipped in both.
      for (std::size_t q = 1; q < banco->Array_pergunta.size(); ++q) {
        const auto& alt = banco->alternativa_[q];
        std::string fala = falaDaPergunta(banco->Array_pergunta[q], banco->figuras[q],
                                          {alt[1], alt[2], alt[3], alt[4]});
        std::string semRotulo = fala;
        // The label's own colon would count as an unspoken division sign. The 10 characters erased
        // are exactly "Respostas:", so a colon left in any answer after it is still found.
        if (auto at = semRotulo.find("Respostas:"); at != std::string::npos)
          semRotulo.erase(at, 10);
        // The x is searched with a space on both sides because the letter may occur inside a word.
        // The question mark is not searched for, as a spoken question may rightly end with one: "é
        // igual a quanto?".
        bool sinal = semRotulo.find_first_of("0123456789+=:") != std::string::npos ||
                     semRotulo.find(" x ") != std::string::npos;
        EXPECT_FALSE(sinal) << nome << " question " << q << ": " << fala;
      }
    }
  }
}

}  // namespace
}  // namespace golvix
