// What the board does to text from outside before it shows it or sends it:
// grapheme clusters, safe characters, fitting a row, numbers and encoding.

#include <gtest/gtest.h>

#include "platform/core/Utf8.h"
#include "ranking/Protocolo.h"
#include "ranking/TextoExibido.h"

namespace golvix {
namespace {

using namespace std::literals;

// Checks text rules by exact results, byte for byte, with this splitter as the common tool. It
// asks nextGrapheme for the end of each cluster and starts the next one there, so the parts put
// together give the whole text again. The cluster test compares the parts themselves, and the
// fitting test counts them in place of a real font. The loop ends only because nextGrapheme must
// return an index above i, also on broken bytes.
std::vector<std::string> grafemas(std::string_view s) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t j = platform::utf8::nextGrapheme(s, i);
    out.emplace_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

TEST(TextoDoRanking, GraphemeClustersStayWhole) {
  struct Caso {
    const char* nome;
    std::string texto;
    std::vector<std::string> partes;
  };
  // Four flag letters in a row must pair from the left into two clusters, not one or four. In the
  // last case FF can never occur in UTF-8, while CC 81 is the valid encoding of U+0301.
  const std::vector<Caso> casos = {
      {"precomposed accents", "Ção", {"Ç", "ã", "o"}},
      {"a letter and its combining accent",
       "Je\u0301ssica",
       {"J", "e\u0301", "s", "s", "i", "c", "a"}},
      {"two flags",
       "\U0001F1E7\U0001F1F7\U0001F1F5\U0001F1F9",
       {"\U0001F1E7\U0001F1F7", "\U0001F1F5\U0001F1F9"}},
      {"an emoji joined by ZWJ",
       "\U0001F469\u200D\U0001F4BBx",
       {"\U0001F469\u200D\U0001F4BB", "x"}},
      {"a skin-tone modifier", "\U0001F44D\U0001F3FD!", {"\U0001F44D\U0001F3FD", "!"}},
      {"Hangul jamo make one syllable",
       "\u1112\u1161\u11AB\uD55C",
       {"\u1112\u1161\u11AB", "\uD55C"}},
      {"a broken byte reads as one character, a mark after it stays with it",
       "a\xFF\xCC\x81",
       {"a", "\xFF\xCC\x81"}},
  };
  for (const Caso& c : casos) EXPECT_EQ(grafemas(c.texto), c.partes) << c.nome;
}

TEST(TextoDoRanking, OnlySafeCharactersReachARow) {
  // C3 opens a two-byte sequence and the text ends before the second byte.
  EXPECT_EQ(textoSeguro("Ana\xC3"), "Ana\uFFFD") << "a cut-off sequence";
  // ED A0 80 would be U+D800, which UTF-8 does not allow. Each of the three bytes is replaced by
  // itself, so three marks come before the x.
  EXPECT_EQ(textoSeguro("\xED\xA0\x80x"), "\uFFFD\uFFFD\uFFFDx") << "a surrogate";
  EXPECT_EQ(textoSeguro("  Bia\tCruz\n"), "Bia Cruz") << "controls become blanks, ends trimmed";
  // The sv suffix carries the length, so the NUL does not end the text. The literal is split
  // because a hex escape would swallow the b or d after it as another digit. 7F and C2 9B give one
  // blank each, so two stand before the d: blanks inside are not merged.
  EXPECT_EQ(textoSeguro("a\x00"
                        "b\x1B[31mc\x7F\xC2\x9B"
                        "d\u2028e"sv),
            "a b [31mc  d e");
  EXPECT_EQ(textoSeguro("Zé Ñandú 😀"), "Zé Ñandú 😀");
}

TEST(TextoDoRanking, ALongTextIsCutBetweenGraphemesWithAnEllipsis) {
  // Every character 10 units wide, the ellipsis too.
  const MedirTexto medir = [](std::string_view s) { return 10.0 * grafemas(s).size(); };
  struct Caso {
    std::string texto;
    double largura;
    std::string visto;
  };
  // "Mariana" needs 70 units and has 50: the ellipsis takes 10, so four letters stay. In a width
  // of 5 not even the ellipsis fits, yet it is still what is shown.
  const std::vector<Caso> casos = {
      {"Maria", 50, "Maria"},
      {"Mariana", 50, "Mari\u2026"},
      {"Ana Maria", 50, "Ana\u2026"} /* no blank before the ellipsis */,
      {"e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301", 40, "e\u0301e\u0301e\u0301\u2026"},
      {"Lu", 5, "\u2026"},
      {std::string(100000, 'x'), 50, "xxxx\u2026"},
  };
  // The failure message takes only the first 20 bytes, or the case of 100000 letters would flood
  // the log.
  for (const Caso& c : casos)
    EXPECT_EQ(caberNaLargura(c.texto, c.largura, medir), c.visto) << c.texto.substr(0, 20);
}

TEST(TextoDoRanking, PointsAreReadAsWholeNumbers) {
  // A fraction is cut, not rounded: 12.9 gives 12. Text that is a number only in part, not finite,
  // or too large for a double, as 1e400 is, counts as 0.
  const std::pair<const char*, std::int64_t> casos[] = {
      {"120", 120},  {" 95 ", 95}, {"12.9", 12}, {"-3", -3}, {"+7", 7},  {"1e3", 1000},
      {"muitos", 0}, {"", 0},      {"12abc", 0}, {"nan", 0}, {"inf", 0}, {"1e400", 0},
  };
  for (const auto& [texto, pontos] : casos) EXPECT_EQ(pontosDoTexto(texto), pontos) << texto;
}

TEST(TextoDoRanking, ParameterValuesArePercentEncodedByteByByte) {
  // é is two bytes in UTF-8 and so becomes two escapes. A blank becomes %20 and a plus %2B, so
  // neither can be read as the other.
  EXPECT_EQ(codificar("Zé & Ana = #1 + 2"), "Z%C3%A9%20%26%20Ana%20%3D%20%231%20%2B%202");
  EXPECT_EQ(codificar("AZaz09-._~"), "AZaz09-._~");
  EXPECT_EQ(codificar("/?%\x01\xFF"), "%2F%3F%25%01%FF");
  // With or without a slash at the end of the base address, exactly one slash stands before multi.
  EXPECT_EQ(paginaDoServico("https://127.0.0.1:8443/golvix"),
            "https://127.0.0.1:8443/golvix/multi/rank.aspx?comando=");
  EXPECT_EQ(paginaDoServico("http://127.0.0.1:8765/"),
            "http://127.0.0.1:8765/multi/rank.aspx?comando=");
}

}  // namespace
}  // namespace golvix
