// What the player screens say besides colour: the e-mail's state in words and an
// icon, a name at its length limit, long names shortened between whole letters,
// and words that suit any child.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Utf8.h"
#include "platform/display/TextField.h"
#include "platform/module/Runtime.h"
#include "screens/TelaCadastro.h"
#include "shell/Shell.h"
#include "tests/support/PlayerScreens.h"

namespace golvix::test {
namespace {

using namespace platform;

// Checks the words the player screens show, on a running game and, for the last test, in the
// artwork files themselves. The game tests store players first, then type or click and read the
// fields back; orange is the colour of an accepted e-mail and red that of a refused one.
// `emailHint` and `expectFitted` hold rules that apply wherever they are called: icon and words
// appear together, and a shown name fits its box.
constexpr std::uint32_t kLaranja = 0xEC7103, kVermelho = 0xFF0000;

class PlayerTextsTest : public PlayerScreensTest {
 protected:
  /// The hint beside the e-mail, "" when neither it nor its icon shows.
  std::string emailHint() {
    Element* icone = game().shownElement("iconeAvisoEmail");
    std::string texto = game().text("textoAvisoEmail");
    EXPECT_EQ(icone != nullptr, !texto.empty()) << "the icon goes with the words";
    return texto;
  }
  // Selects all before deleting, so the field is emptied whatever its length or caret position.
  void clear(const std::string& field) {
    game().run("click " + field + "\nkey Ctrl+A\nkey Delete");
  }

  /// The field shows the whole name, or its start cut between graphemes and "…",
  /// and what it shows fits its box.
  void expectFitted(const std::string& field, const std::string& nome, bool cut) {
    // The cast gives null when the field is not shown or is no text field; the overload below
    // reports that.
    expectFitted(dynamic_cast<TextField*>(game().shownElement(field)), field, nome, cut);
  }
  // Takes the field itself, for list rows, whose text fields all have the same name.
  void expectFitted(TextField* t, const std::string& field, const std::string& nome, bool cut) {
    ASSERT_NE(t, nullptr) << field;
    const std::string& shown = t->text();
    // The padding counts twice, once for each side.
    EXPECT_LE(game().rt().fonts().measure(t->style(), shown), t->width() - 2 * t->padding())
        << field;
    if (!cut) {
      EXPECT_EQ(shown, nome) << field;
      return;
    }
    const std::string ellipsis = "\u2026";
    // Checked before the subtraction below, which would wrap around on a shorter text. It also
    // demands something before the ellipsis.
    ASSERT_GT(shown.size(), ellipsis.size()) << field;
    ASSERT_EQ(shown.substr(shown.size() - ellipsis.size()), ellipsis) << field << ": " << shown;
    const std::string start = shown.substr(0, shown.size() - ellipsis.size());
    // Searching backwards from position 0 can match only there, which makes this a test for a
    // prefix.
    EXPECT_EQ(nome.rfind(start, 0), 0u) << field << ": " << shown;
    // Boundaries are compared as byte offsets. For a name made of "W" plus a combining accent, 3
    // bytes a letter, a cut after 6 bytes is allowed and one after 4 is not.
    const auto bounds = utf8::graphemeBoundaries(nome);
    EXPECT_NE(std::find(bounds.begin(), bounds.end(), start.size()), bounds.end())
        << field << ": cut inside a letter: " << shown;
  }
};

TEST_F(PlayerTextsTest, AWrongEmailIsShownByWordsAndAnIconNotOnlyByItsColour) {
  gravarJogadores(dataDir(), {jogador("Ana", "ana@escola.br", "00042")});
  startGame();
  struct Caso {
    const char* nome;
    const char* email;
    std::uint32_t cor;
    const char* hint;
  };
  // The last two rows use a name already stored: with another address it is refused as taken, with
  // its own it is accepted.
  const Caso casos[] = {
      {"Zeca", "zeca@escola", kVermelho, "Confira o e-mail"},
      {"Zeca", "zeca@escola.br", kLaranja, ""},
      {"Ana", "outra@escola.br", kVermelho, "Esse nome já existe"},
      {"Ana", "ana@escola.br", kLaranja, ""},
  };
  for (const Caso& c : casos) {
    // Only the name is cleared by hand: editing it empties the e-mail too, as the end of this test
    // shows.
    clear("txtNome");
    typeInto("txtNome", c.nome);
    typeInto("txtNumero", "42");
    typeInto("txtEmail", c.email);
    EXPECT_EQ(colour("txtEmail"), c.cor) << c.email;
    EXPECT_EQ(emailHint(), c.hint) << c.nome << " " << c.email;
  }
  clear("txtNome");
  typeInto("txtNome", "Zeca");
  typeInto("txtNumero", "42");
  typeInto("txtEmail", "zeca");
  // The hint must be up at this point, or its absence after the next edit would prove nothing.
  ASSERT_EQ(emailHint(), "Confira o e-mail");
  typeInto("txtNome", "s");
  EXPECT_EQ(emailHint(), "") << "a name edit empties the e-mail, and its hint goes";
  game().click("mcBarra");
  EXPECT_EQ(emailHint(), "") << "a picked player's e-mail is right";
  EXPECT_EQ(colour("txtEmail"), kLaranja);
}

TEST_F(PlayerTextsTest, ANameAtItsLengthLimitSaysSo) {
  startGame();
  // One letter short of the limit, so no notice is due yet.
  const std::string vinteNove(29, 'a');
  typeInto("txtNome", vinteNove);
  EXPECT_EQ(game().text("avisoNome"), "");
  // One letter but two bytes: a limit counted in bytes would reach 31 here and refuse it.
  game().run("key End\ntype \u00E9");  // the thirtieth letter
  EXPECT_EQ(game().text("avisoNome"), "Máximo: 30 letras");
  game().run("type z");
  EXPECT_EQ(game().text("txtNome"), vinteNove + "\u00E9") << "the thirty-first is refused";
  EXPECT_EQ(game().text("avisoNome"), "Máximo: 30 letras") << "and the limit still says why";
  // Back to 29 letters, and the notice goes.
  game().run("key Backspace");
  EXPECT_EQ(game().text("avisoNome"), "");
}

TEST_F(PlayerTextsTest, LongNamesEndInAnEllipsisBetweenWholeLetters) {
  // Thirty wide letters, each with a combining accent: too wide for any box.
  std::string longo;
  // Thirty letters as a reader counts them, though 60 code points and 90 bytes, so the name is
  // just within the limit.
  for (int i = 0; i < 30; ++i) longo += "W\u0301";
  const std::string curto = "Júlia";
  gravarJogadores(dataDir(), {jogador(longo, "w@escola.br", "00042"),
                              jogador(curto, "julia@escola.br", "00043")});
  startGame();
  // The names were stored in this order, so row 1 has the long one, the only one expected to be
  // cut.
  for (auto [id, nome] : {std::pair{1, longo}, std::pair{2, curto}}) {
    Element* row = screen<TelaCadastro>()->arrayAlternativas[id].get();
    ASSERT_NE(row, nullptr);
    expectFitted(row->findAs<TextField>("texto"), "row", nome, id == 1);
  }
  game().run("click mcBarra[1]\nclick btnAvancar");
  expectFitted("textoBemVindo", longo, true);
  game().run("click score\nframes 2");
  expectFitted("nomeAluno", longo, true);
  // The same fields are then filled for the other player, whose short name has to appear whole.
  game().run("click btnHome\nclick btnTrocarUsuario\nframes 1\nclick mcBarra[2]\nclick btnAvancar");
  expectFitted("textoBemVindo", curto, false);
  game().run("click score\nframes 2");
  expectFitted("nomeAluno", curto, false);
}

TEST_F(PlayerTextsTest, TheArtworkSpeaksToMouseAndTouchAndToEveryChild) {
  std::string todas;
  for (const auto& e : std::filesystem::recursive_directory_iterator(
           std::filesystem::path(GOLVIX_DEFAULT_ASSETS))) {
    if (e.path().extension() != ".svg") continue;
    std::ifstream in(e.path());
    std::stringstream s;
    s << in.rdbuf();
    const std::string txt = s.str();
    // The search minds upper and lower case, so both forms are listed.
    for (const char* palavra : {"Toque", "toque", "Clique", "clique"})
      EXPECT_EQ(txt.find(palavra), std::string::npos) << e.path() << ": " << palavra;
    // The words below are looked for only in the confirmation picture, which should not presume
    // whether the child is a boy or a girl.
    if (e.path().filename() != "confirmacao.svg") continue;
    // The spaces around the first two make them match as whole words, not as parts of longer ones.
    for (const char* palavra : {" dele ", " dela ", "jogador?"})
      EXPECT_EQ(txt.find(palavra), std::string::npos) << e.path() << ": " << palavra;
  }
}

}  // namespace
}  // namespace golvix::test
