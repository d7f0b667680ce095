// The registration screen, driven as a child would: clicking names, typing,
// pasting, deleting.

#include <gtest/gtest.h>

#include "platform/display/TextField.h"
#include "records/RegistroAluno.h"
#include "screens/TelaCadastro.h"
#include "shell/Shell.h"
#include "tests/support/PlayerScreens.h"

namespace golvix::test {
namespace {

using namespace platform;

// Drives the registration form by keyboard, clipboard and mouse, and checks the rules that tie its
// three fields together. The name comes first: a change to it empties the e-mail and the number,
// so tests that fill the form by hand type it before the others. What the fields hold then decides
// whether btnAvancar and btnApagar can be used. Tests that advance or delete also compare the
// shell's list, pontuacao, with the saved one. These two colours are how the e-mail field tells a
// valid address from an invalid one.
constexpr std::uint32_t kLaranja = 0xEC7103, kVermelho = 0xFF0000;

class CadastroTest : public PlayerScreensTest {};

TEST_F(CadastroTest, TheNumberFieldIsAFiveDigitRegisterFillingFromTheRight) {
  struct Case {
    const char* name;
    std::vector<std::string> commands;  // after clicking the number field
    const char* shows;
  };
  // Digits enter at the right and push the others left: 1005 passes through 00001, 00010 and 00100
  // to 01005. Once five digits are in, a sixth is refused, so 123456 stays at 12345. Backspace
  // takes the last digit and moves the rest to the right, giving 01234.
  const Case cases[] = {
      {"7 into the empty field", {"type 7"}, "00007"},
      {"0 into the empty field", {"type 0"}, "00000"},
      {"1 to 6 one after another", {"type 123456"}, "12345"},
      {"then the last digit deleted", {"type 123456", "key Backspace"}, "01234"},
      {"a digit at the end shifts left", {"type 12", "type 3"}, "00123"},
      {"zeros further on stay", {"type 1005"}, "01005"},
      {"mixed text pasted: only its digits", {"paste a1b-2 c3", "key Ctrl+V"}, "00123"},
      {"a long paste keeps the first five", {"paste 987654321", "key Ctrl+V"}, "98765"},
      {"select all, then delete", {"type 4321", "key Ctrl+A", "key Delete"}, "00000"},
      {"letters are refused", {"type 4x2"}, "00042"},
  };
  startGame();
  for (const auto& c : cases) {
    auto* numero = dynamic_cast<TextField*>(game().stage().find("txtNumero"));
    ASSERT_NE(numero, nullptr);
    // The field still holds the digits of the case before, which would count as already typed.
    numero->setText("");  // as the screen leaves it at its start
    game().run("click txtNumero");
    for (const auto& cmd : c.commands) {
      // "paste " only fills the clipboard with the text after its six characters; the "key Ctrl+V"
      // that follows does the pasting.
      if (cmd.rfind("paste ", 0) == 0) {
        std::string text = cmd.substr(6);
        // The lambda keeps its own copy, since the local text is gone by the time the key is
        // pressed.
        game().rt().input().setClipboard([text] { return text; });
      } else {
        game().run(cmd);
      }
    }
    EXPECT_EQ(numero->text(), c.shows) << c.name;
    EXPECT_EQ(numero->caret(), numero->text().size()) << c.name << ": the caret goes to the end";
  }
}

TEST_F(CadastroTest, EmailShapesDecideOrangeOrRed) {
  struct Case {
    const char* email;
    bool valid;
  };
  const Case cases[] = {{"a@b.c", true},   {"a@b", false},         {"a@.b", false},
                        {"a@@b.c", false}, {"ab", false},          {"a.b@c", false},
                        {"a@b@c.d", true}, {"ana@escola.br", true}};
  startGame();
  for (const auto& c : cases) {
    typeInto("txtNome", "Zeca");  // a name edit empties the e-mail and the number
    typeInto("txtNumero", "12345");
    typeInto("txtEmail", c.email);
    EXPECT_EQ(colour("txtEmail"), c.valid ? kLaranja : kVermelho) << c.email;
    EXPECT_EQ(enabled("btnAvancar"), c.valid) << c.email;
    EXPECT_FALSE(enabled("btnApagar")) << c.email << ": nobody is called Zeca";
    // The rule is also asked directly, so a wrong colour can be told from a wrong rule.
    EXPECT_EQ(TelaCadastro::emailValido(c.email), c.valid) << c.email;
    // Emptying the name also empties the other two fields, which leaves the form clear for the
    // next address.
    game().run("key Ctrl+A\nclick txtNome\nkey Ctrl+A\nkey Delete");
  }
}

TEST_F(CadastroTest, ABadFirstCharacterEmptiesTheField) {
  startGame();
  // Each sign is typed alone and must vanish, so the field is empty again for the next one.
  for (const char* first : {" ", "_", "@", "."}) {
    typeInto("txtNome", first);
    EXPECT_EQ(game().text("txtNome"), "") << "name starting with '" << first << "'";
  }
  // A valid name is needed first, because the check stops at the name and would not get to the
  // e-mail.
  typeInto("txtNome", "Zeca");
  typeInto("txtNumero", "12345");
  typeInto("txtEmail", "@");
  EXPECT_EQ(game().text("txtEmail"), "") << "with a valid name the e-mail is checked too";
  game().run("click txtNome\nkey Ctrl+A\nkey Delete");
  typeInto("txtEmail", ".a");
  EXPECT_EQ(game().text("txtEmail"), ".a") << "with an empty name the check stops at the name";
}

TEST_F(CadastroTest, AnyChangeToTheNameEmptiesEmailAndNumberAndDisablesBoth) {
  gravarJogadores(dataDir(), {jogador("Ana", "ana@escola.br", "00042")});
  startGame();
  // A click on a player's row fills all three fields from the record, and both buttons come on.
  game().click("mcBarra");
  ASSERT_EQ(game().text("txtNome"), "Ana");
  EXPECT_EQ(game().text("txtEmail"), "ana@escola.br");
  EXPECT_EQ(colour("txtEmail"), kLaranja);
  EXPECT_TRUE(enabled("btnAvancar"));
  EXPECT_TRUE(enabled("btnApagar"));
  // The letter is added at the end, making "Anas". One letter is enough to empty the other fields.
  typeInto("txtNome", "s");
  EXPECT_EQ(game().text("txtNome"), "Anas");
  EXPECT_EQ(game().text("txtEmail"), "");
  EXPECT_EQ(game().text("txtNumero"), "");
  EXPECT_FALSE(enabled("btnAvancar"));
  EXPECT_FALSE(enabled("btnApagar"));
}

TEST_F(CadastroTest, ATakenNameGoesOnlyWithItsOwnEmailAndNumber) {
  gravarJogadores(dataDir(), {jogador("Ana", "ana@escola.br", "00042")});
  startGame();
  typeInto("txtNome", "Ana");
  // The field pads this to 00042, the form in which the number is stored, so it matches Ana's
  // record.
  typeInto("txtNumero", "42");
  typeInto("txtEmail", "outra@escola.br");
  EXPECT_FALSE(enabled("btnAvancar"));
  EXPECT_FALSE(enabled("btnApagar"));
  EXPECT_EQ(colour("txtEmail"), kVermelho);
  // Only the e-mail is replaced. Touching the name would empty the number too.
  game().run("click txtEmail\nkey Ctrl+A\nkey Delete");
  typeInto("txtEmail", "ana@escola.br");
  EXPECT_TRUE(enabled("btnAvancar"));
  EXPECT_TRUE(enabled("btnApagar"));
  // A different number for the same name and e-mail: both off again.
  game().run("click txtNumero\nkey End\nkey Backspace");
  // Backspace turned 00042 into 00004, which no longer belongs to the stored name and e-mail.
  EXPECT_EQ(game().text("txtNumero"), "00004");
  EXPECT_FALSE(enabled("btnAvancar"));
  EXPECT_FALSE(enabled("btnApagar"));
}

TEST_F(CadastroTest, AdvanceWithANewPlayerAppendsOneRecordAndOpensTheMenu) {
  gravarJogadores(dataDir(), {jogador("Ana", "ana@escola.br")});
  startGame();
  typeInto("txtNome", "Bia Souza");
  typeInto("txtNumero", "7");
  typeInto("txtEmail", "bia@escola.br");
  ASSERT_TRUE(enabled("btnAvancar"));
  game().click("btnAvancar");
  EXPECT_EQ(loadedModule(), "");
  EXPECT_EQ(shell().telaEspera.get(), nullptr) << "no wait screen left behind";
  // Entry 0 is not a player, so Ana is at 1 and the new player at 2; linha holds that index.
  ASSERT_EQ(shell().pontuacao.size(), 3u);
  EXPECT_EQ(shell().linha, 2u);
  EXPECT_EQ(shell().textoBemVindo->text(), "Bia Souza");
  const Record& novo = shell().pontuacao[2].asRecord();
  // The number is saved as text with its zeros, while the star count is a number and starts at 3.
  EXPECT_EQ(novo.get("numeroAluno"), Value("00007"));
  EXPECT_EQ(novo.get("estrela1"), Value(3));
  // The whole saved list is compared with the one in memory, so a change to any other record would
  // show as well.
  EXPECT_EQ(registrosGravados(dataDir()), Value(shell().pontuacao)) << "saved at once";
  EXPECT_NE(game().shownElement("btnAdicao"), nullptr);
}

TEST_F(CadastroTest, AdvanceWithAKnownPlayerAddsNothing) {
  gravarJogadores(dataDir(), {jogador("Ana", "ana@escola.br"), jogador("Bia", "bia@escola.br")});
  startGame();
  // The rows count from 1, so this is Bia.
  game().click("mcBarra[2]");
  ASSERT_EQ(game().text("txtNome"), "Bia");
  game().click("btnAvancar");
  // The size stays at two players and entry 0: a known player is found again and not appended.
  EXPECT_EQ(shell().pontuacao.size(), 3u);
  EXPECT_EQ(shell().linha, 2u);
  EXPECT_EQ(shell().nomeDigitado, "Bia");
  EXPECT_EQ(shell().textoBemVindo->text(), "Bia");
  EXPECT_EQ(loadedModule(), "");
  EXPECT_EQ(shell().telaEspera.get(), nullptr);
}

TEST_F(CadastroTest, DeleteAsksFirstAndNoChangesNothing) {
  gravarJogadores(dataDir(), {jogador("Ana", "ana@escola.br"), jogador("Bia", "bia@escola.br")});
  startGame();
  game().click("mcBarra[1]");
  game().click("btnApagar");
  auto* tela = screen<TelaCadastro>();
  ASSERT_TRUE(tela->mcTelaConfirmacao.aberta());
  // The form behind the question takes no clicks and no typing.
  game().click("btnApagar");  // lands on the question's veil
  tela->clickBtnApagar();     // even a press that got through opens no second one
  int dialogs = 0;
  // Counts the question among the direct children of the screen's root, since aberta() alone would
  // not tell one question from two.
  for (std::size_t i = 0; i < tela->root().numChildren(); ++i)
    dialogs += tela->root().childAt(i)->name() == "telaConfirmacao";
  EXPECT_EQ(dialogs, 1);
  // Keys must not reach the name field behind the question, or "Ana" would grow and empty the
  // fields beside it.
  game().run("type xyz");
  EXPECT_EQ(game().text("txtNome"), "Ana");
  game().click("btnNao");
  EXPECT_FALSE(tela->mcTelaConfirmacao.aberta());
  EXPECT_EQ(listed().size(), 2u);
  // Read from the saved data: asking alone must not mark the record.
  EXPECT_EQ(registrosGravados(dataDir()).asList()[1].asRecord().get("apagado"), Value(false));
  EXPECT_TRUE(enabled("btnApagar"));
}

TEST_F(CadastroTest, DeleteWithYesMarksTheRecordAndTheRowsCloseUp) {
  gravarJogadores(dataDir(), {jogador("Ana", "ana@escola.br"), jogador("Bia", "bia@escola.br"),
                              jogador("Caio", "caio@escola.br")});
  startGame();
  // The mark holds the local time of the deletion, so the clock is set before it to make the text
  // predictable.
  game().clock().setLocalTime({2024, 3, 5, 14, 7, 0, 0, 2});
  // Rows stand 55 apart: 10, 65, 120. When Bia goes, Caio moves up from 120 to 65.
  EXPECT_EQ(listed(),
            (std::vector<std::pair<std::string, double>>{{"Ana", 10}, {"Bia", 65}, {"Caio", 120}}));
  game().run("click mcBarra[2]\nclick btnApagar\nclick btnSim");
  EXPECT_EQ(listed(), (std::vector<std::pair<std::string, double>>{{"Ana", 10}, {"Caio", 65}}));
  // The record stays at index 2 and is only marked, so the players after it keep their indexes.
  // The mark is added to both the name and the e-mail, which frees the old texts for a new player.
  const Record& bia = shell().pontuacao[2].asRecord();
  EXPECT_EQ(bia.get("nomeAluno"), Value("Bia_excluido_5/3/2024_____horário___ 14:7"));
  EXPECT_EQ(bia.get("emailAluno"), Value("bia@escola.br_excluido_5/3/2024_____horário___ 14:7"));
  EXPECT_EQ(bia.get("apagado"), Value(true));
  EXPECT_EQ(registrosGravados(dataDir()), Value(shell().pontuacao));
  EXPECT_EQ(game().text("txtNome"), "");
  EXPECT_EQ(game().text("txtEmail"), "");
  EXPECT_EQ(game().text("txtNumero"), "");
  EXPECT_FALSE(enabled("btnAvancar"));
  EXPECT_FALSE(enabled("btnApagar"));
  // The same name and e-mail can be registered again, as a new player.
  typeInto("txtNome", "Bia");
  typeInto("txtNumero", "5");
  typeInto("txtEmail", "bia@escola.br");
  game().click("btnAvancar");
  // Three records are still in the list after entry 0, so the second Bia is appended as number 4
  // and does not take over the deleted record.
  EXPECT_EQ(shell().linha, 4u);
}

TEST_F(CadastroTest, TheDeletionMarkWritesNumbersWithoutLeadingZeros) {
  // The day comes before the month, and neither these nor the hour and minute are padded: 14:07 is
  // written as 14:7 and midnight as 0:0.
  EXPECT_EQ(TelaCadastro::marcaExclusao({2024, 3, 5, 14, 7, 0, 0, 2}),
            "_excluido_5/3/2024_____horário___ 14:7");
  EXPECT_EQ(TelaCadastro::marcaExclusao({2026, 12, 23, 0, 0, 0, 0, 3}),
            "_excluido_23/12/2026_____horário___ 0:0");
}

TEST_F(CadastroTest, NamesWithAnySignSurviveARestartAndADeletion) {
  startGame();
  // Slashes, dots and accented letters would cause trouble if a name were ever used as a path or
  // cut between bytes.
  const std::string names[] = {"João da Silva", "Ana/..", "Zé ../../etc", "Zoë Çaçá"};
  for (const auto& name : names) {
    // Back to the registration screen (the first time it is open already, and
    // the switch-player button lies under it).
    game().run("click btnTrocarUsuario\nframes 1");
    ASSERT_EQ(loadedModule(), "TelaCadastro");
    // All four players share one number and one e-mail, so only the name keeps them apart.
    typeInto("txtNome", name);
    typeInto("txtNumero", "321");
    typeInto("txtEmail", "x@escola.br");
    ASSERT_TRUE(enabled("btnAvancar")) << name;
    game().click("btnAvancar");
    EXPECT_EQ(shell().textoBemVindo->text(), name);
  }
  // After a restart the list can only come from what was saved.
  restart();
  std::vector<std::string> shown;
  for (const auto& [text, y] : listed()) shown.push_back(text);
  EXPECT_EQ(shown, std::vector<std::string>(std::begin(names), std::end(names)));
  // Row 2 is "Ana/.."; the second restart shows that its deletion was saved and that the other
  // three kept their order.
  game().run("click mcBarra[2]\nclick btnApagar\nclick btnSim");
  restart();
  shown.clear();
  for (const auto& [text, y] : listed()) shown.push_back(text);
  EXPECT_EQ(shown, (std::vector<std::string>{"João da Silva", "Zé ../../etc", "Zoë Çaçá"}));
}

TEST_F(CadastroTest, NamesKeepOnlyPrintableCharactersUpToThirtyAsSeen) {
  // Three codepoints, a woman, a joiner and a girl, that are seen as one character.
  const std::string familia = "\U0001F469\u200D\U0001F467";
  const std::string vinteNove(29, 'a');
  struct Case {
    const char* what;
    std::string pasted, kept;
  };
  // Invisible signs are dropped and the rest of the name is kept, but a blank of any width in
  // first place empties the whole field. The limit counts characters as seen: 29 letters and the
  // family make 30, so the emoji stays whole and the "x" after it is cut. The same holds for an
  // "e" with its combining accent.
  const Case cases[] = {
      {"a zero-width space", "An\u200Ba", "Ana"},
      {"a byte-order mark first", "\uFEFFAna", "Ana"},
      {"a right-to-left override", "Ana\u202Eoãoj", "Anaoãoj"},
      {"line and paragraph separators", "Ana\u2028Lu\u2029z", "AnaLuz"},
      {"a blank of another width first", "\u00A0Ana", ""},
      {"an ideographic space first", "\u3000Ana", ""},
      {"accents and emoji", "Zoë Joa\u0303o " + familia + " \u26BD",
       "Zoë Joa\u0303o " + familia + " \u26BD"},
      {"the thirtieth character is an emoji", vinteNove + familia + "x", vinteNove + familia},
      {"the thirtieth has a combining accent", vinteNove + "e\u0301e", vinteNove + "e\u0301"},
  };
  startGame();
  for (const auto& c : cases) {
    // The field must be empty before each paste, since the rule for the first character and the
    // limit of thirty apply to the whole name.
    game().run("click txtNome\nkey Ctrl+A\nkey Delete");
    std::string text = c.pasted;
    game().rt().input().setClipboard([text] { return text; });
    game().run("key Ctrl+V");
    EXPECT_EQ(game().text("txtNome"), c.kept) << c.what;
  }
  // Typed one codepoint after another, the joined emoji stays one character.
  game().run("click txtNome\nkey Ctrl+A\nkey Delete");
  // The override sign at the end is dropped when typed, just as when pasted.
  typeInto("txtNome", "Bia " + familia + "\u202E");
  EXPECT_EQ(game().text("txtNome"), "Bia " + familia);
}

TEST_F(CadastroTest, NamesStoredBeforeStillWorkWhateverTheyHold) {
  // Holds two signs that typing or pasting would drop. A stored name must reach the field
  // unchanged, or it would no longer match its own record.
  const std::string nome = "\uFEFFAna\u202Eairam";
  gravarJogadores(dataDir(), {jogador(nome, "ana@escola.br", "00042")});
  startGame();
  ASSERT_EQ(listed().size(), 1u);
  EXPECT_EQ(listed()[0].first, nome);
  game().click("mcBarra");
  EXPECT_EQ(game().text("txtNome"), nome);
  ASSERT_TRUE(enabled("btnAvancar"));
  game().click("btnAvancar");
  EXPECT_EQ(shell().textoBemVindo->text(), nome);
  // Index 1 is the stored player, and the saved list keeps its two entries, so advancing has
  // registered nobody new.
  EXPECT_EQ(shell().linha, 1u) << "the stored player, not a new one";
  EXPECT_EQ(registrosGravados(dataDir()).asList().size(), 2u);
}

TEST_F(CadastroTest, WithNobodyStoredTheListIsEmptyAndDeleteStaysOff) {
  startGame();
  EXPECT_TRUE(listed().empty());
  EXPECT_FALSE(enabled("btnApagar"));
  EXPECT_FALSE(enabled("btnAvancar"));
  // The number is empty and not 00000: the zeros appear only once the field has been edited.
  EXPECT_EQ(game().text("txtNumero"), "");
}

}  // namespace
}  // namespace golvix::test
