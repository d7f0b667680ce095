// The top-five board against the fake network: listing, deciding, recording,
// closing, leaving, and every way the service can fail.

#include <gtest/gtest.h>

#include "platform/display/TextField.h"
#include "ranking/Protocolo.h"
#include "ranking/Rank.h"
#include "ranking/Ranking.h"
#include "records/RegistroAluno.h"
#include "shell/Shell.h"
#include "tests/ranking/RankingFixture.h"

namespace golvix::test {
namespace {

using namespace platform;

// Steps the board through its exchange by hand: a test opens the ranking with a chosen total,
// answers the waiting request, and checks the rows, the next request or the error box. The
// exchange runs lista_golvix, then grav_golvix when the total earns a place, then lista_golvix
// again. An answer is what makes the board send its next request, so answers must be given in that
// order. The stamp and the decoding of listed names are checked as plain functions. The listing
// below sets the bar at 80: a total of 85 is recorded, 80 is not.
const std::string kCinco = listagem({{"1", "Ana", "120"},
                                     {"2", "Bia", "110"},
                                     {"3", "Caio", "95"},
                                     {"4", "Davi", "90"},
                                     {"5", "Eva", "80"}});

// What linhas() gives for kCinco; the second field of a listed row, "x", does not appear.
const std::vector<std::string> kCincoLinhas = {"1|Ana|120", "2|Bia|110", "3|Caio|95", "4|Davi|90",
                                               "5|Eva|80"};

class RankTest : public RankingTest {
 protected:
  /// Opens the ranking as a player with this total (0: a part left unfinished),
  /// under a name of its own so that no earlier record stands in the way.
  void abrirCom(double total) {
    // The first visit of a test is "Jogador 1", which the request test relies on when it expects
    // Jogador%201 in the address.
    const std::string nome = "Jogador " + std::to_string(++visitas_);
    // The three single points make up for the 3 taken off: 85 becomes 82, 1, 1 and 1. A total of 3
    // cannot be asked for this way, because it would leave the first part at 0 points, and a part
    // with 0 points opens the board with 0.
    Record r = total == 0 ? jogadorCom(nome, {10, 10, 10, 10}, false)
                          : jogadorCom(nome, {total - 3, 1, 1, 1});
    // No ranking screen exists before the first visit, so that one starts the game. Later visits
    // put the new record in place before going home and back, since the reopened screen takes its
    // name and total from it.
    if (!tela()) {
      abrirRanking(r);
    } else {
      shell().registroAtual() = r;
      voltarAoRanking();
    }
  }
  int visitas_ = 0;
};

TEST_F(RankTest, AListingFillsTheRowsAndDecidesWhetherToRecord) {
  const std::vector<std::string> vazias(5, "||");
  struct Caso {
    const char* nome;
    double total;
    std::string corpo;
    std::vector<std::string> linhas;
    bool grava;
  };
  // The fifth score decides. With seven rows, 75 beats the sixth (70) but not the fifth (80), so
  // nothing is recorded. A missing, empty or non-numeric fifth score sets no bar, which is why
  // even a total of 1 is recorded against "muitos". Two # signs in a row keep their place as a
  // blank second row instead of moving Caio up. The listing ends at the page's opening <!DOCTYPE;
  // otherwise the # signs inside the link would fill rows 3 to 5.
  const std::vector<Caso> casos = {
      {"five rows, a total above the fifth", 85, kCinco, kCincoLinhas, true},
      {"five rows, a total equal to the fifth", 80, kCinco, kCincoLinhas, false},
      {"five rows, opened with 0", 0, kCinco, kCincoLinhas, false},
      {"three rows",
       50,
       listagem({{"1", "Ana", "120"}, {"2", "Bia", "110"}, {"3", "Caio", "95"}}),
       {"1|Ana|120", "2|Bia|110", "3|Caio|95", "||", "||"},
       true},
      {"a page after the listing, with # in it",
       100,
       listagem({{"1", "Ana", "120"}, {"2", "Bia", "110"}}) +
           "<!DOCTYPE html><p><a href=\"#3\">#3|x|Caio|95#4|x|Davi|90#5|x|Eva|80</a></p>",
       {"1|Ana|120", "2|Bia|110", "||", "||", "||"},
       true},
      {"seven rows: only the fifth is compared", 75, kCinco + "#6|x|Fábio|70#7|x|Gil|60",
       kCincoLinhas, false},
      {"fields after the fourth are dropped", 79,
       listagem({{"1", "Ana", "120|9|x"},
                 {"2", "Bia", "110"},
                 {"3", "Caio", "95"},
                 {"4", "Davi", "90"},
                 {"5", "Eva", "80|99|extra"}}),
       kCincoLinhas, false},
      {"rows with fewer than four fields",
       10,
       "#1|x|Ana#2|x#3#4|x|Davi|90#5|x|Eva",
       {"1|Ana|", "2||", "3||", "4|Davi|90", "5|Eva|"},
       true},
      {"no # at all", 10, "nada por aqui", vazias, true},
      {"an empty element is a blank row",
       300,
       "#1|x|Ana|120##3|x|Caio|95#4|x|Davi|90#5|x|Eva|80",
       {"1|Ana|120", "||", "3|Caio|95", "4|Davi|90", "5|Eva|80"},
       true},
      {"a fifth score that is no number",
       1,
       listagem({{"1", "Ana", "120"},
                 {"2", "Bia", "110"},
                 {"3", "Caio", "95"},
                 {"4", "Davi", "90"},
                 {"5", "Eva", "muitos"}}),
       {"1|Ana|120", "2|Bia|110", "3|Caio|95", "4|Davi|90", "5|Eva|muitos"},
       true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    abrirCom(c.total);
    EXPECT_EQ(linhas(), vazias) << "blank until the listing arrives";
    ASSERT_EQ(comandoPendente(), "lista_golvix");
    EXPECT_NE(game().shownElement("mcLoader"), nullptr);
    game().http().answer(c.corpo);
    game().frames(1);
    EXPECT_EQ(linhas(), c.linhas);
    EXPECT_EQ(game().shownElement("mcLoader"), nullptr) << "the indicator goes with the answer";
    EXPECT_EQ(quadro()->quadro()->alpha(), 1);
    if (!c.grava) {
      EXPECT_EQ(game().http().pendingCount(), 0u) << "the exchange ends with the listing";
      // Nothing waits any more, so the next case can open the board with no request left over from
      // this one.
      continue;
    }
    ASSERT_EQ(comandoPendente(), "grav_golvix");
    auto q = consulta(game().http().pendingUrl());
    EXPECT_EQ(q["nome"], tela()->nome);
    EXPECT_EQ(q["pontos"], decimal(c.total));
    EXPECT_EQ(q["email"], "aluno@escola.br");
    EXPECT_EQ(q["numero"], "00042");
    game().http().answer("gravado");
    // The points are cleared once the record is answered, which makes the second listing behave as
    // for a board opened with 0. Without that, 85 would again beat the 80 in kCinco and be sent a
    // second time.
    EXPECT_EQ(quadro()->pts, 0);
    ASSERT_EQ(comandoPendente(), "lista_golvix") << "the list as the service now holds it";
    game().http().answer(kCinco);
    EXPECT_EQ(game().http().pendingCount(), 0u) << "never records twice";
    EXPECT_EQ(linhas(), kCincoLinhas);
    EXPECT_EQ(game().shownElement("mcLoader"), nullptr);
  }
}

TEST_F(RankTest, RequestsFollowTheServicesFormAndCarryTheBoardsLimits) {
  abrirCom(85);
  const std::string lista = game().http().pendingUrl();
  const std::string pagina = std::string(kEnderecoDeTeste) + "multi/rank.aspx?comando=";
  ASSERT_EQ(lista.rfind(pagina, 0), 0u) << lista;
  EXPECT_EQ(lista.substr(pagina.size()), "lista_golvix&tt=" + carimbo(game().clock().localTime()));
  EXPECT_EQ(game().http().pendingLimits().maxBodyBytes, 64u * 1024);
  EXPECT_GT(game().http().pendingLimits().totalTimeoutMs, 0);
  EXPECT_LE(game().http().pendingLimits().totalTimeoutMs, 10000);

  // The stamp of the moment the record is sent, on a clock set to a known time.
  game().clock().setLocalTime({2013, 3, 5, 9, 5, 0, 7, 2});
  // This answer is what builds the record request, so the clock has to be set before it. The first
  // listing's stamp was compared with the clock as it stood then.
  game().http().answer(kCinco);
  const std::string grava = game().http().pendingUrl();
  EXPECT_EQ(
      grava.substr(pagina.size()),
      "grav_golvix&nome=Jogador%201&pontos=85&email=aluno%40escola.br&numero=00042&tt=295220137");
}

TEST_F(RankTest, TheStampIsTheLocalTimeWrittenOutInSixParts) {
  struct Caso {
    LocalTime agora;
    const char* carimbo;
  };
  // The parts are weekday (Sunday is 0), hour, minute, month counted from 0, year and millisecond,
  // with no padding. The first case reads 2, 9, 5, 2, 2013, 7. Day of the month and seconds do not
  // appear, and the missing padding is why midnight gives single zeros.
  const Caso casos[] = {
      {{2013, 3, 5, 9, 5, 0, 7, 2}, "295220137"},  // Tuesday, March, 9:05, ms 7
      {{2024, 12, 29, 23, 59, 59, 999, 0},
       "0235911"
       "2024999"},                                 // Sunday, December
      {{2025, 1, 4, 0, 0, 0, 0, 6}, "600020250"},  // Saturday, January, midnight
  };
  for (const Caso& c : casos) EXPECT_EQ(carimbo(c.agora), c.carimbo);
}

TEST_F(RankTest, AListedNameComesBackAsTyped) {
  struct Caso {
    const char* listado;
    const char* mostrado;
  };
  // The service writes the listing's own signs as %XX inside a name.
  const Caso casos[] = {
      {"Zé & Lu = %231 Ñandú", "Zé & Lu = #1 Ñandú"},
      {"Ana%7CBia", "Ana|Bia"},
      {"%3C!DOCTYPE", "<!DOCTYPE"},
      {"100%25 Ana", "100% Ana"},
      {"50% Ana", "50% Ana"},
      {"Ana %2", "Ana %2"},
      {"Ana%zz", "Ana%zz"},
      {"Bia", "Bia"},
  };
  // A % is decoded only with two hexadecimal digits after it, so "%231" gives "#" and then a plain
  // 1, while "50% Ana", "Ana %2" and "Ana%zz" stay as they are.
  for (const Caso& c : casos) EXPECT_EQ(nomeListado(c.listado), c.mostrado) << c.listado;
}

TEST_F(RankTest, EveryParameterValueReachesTheServiceWhole) {
  const std::string nome = "Zé & Maria = #1 + Ção ~ol.á_-";
  Record r = jogadorCom(nome, {50, 61, 48, 53});
  r.set("emailAluno", "zé+maria@escola.br&x=1");
  r.set("numeroAluno", "00 42");
  abrirRanking(r);
  game().http().answer(kCinco);
  const std::string url = game().http().pendingUrl();
  // Spaces must become %20 and a real plus %2B, accented letters are written byte by byte in
  // UTF-8, and ~ . _ - stay plain. The closing & proves that the value ends there.
  EXPECT_NE(
      url.find("&nome=Z%C3%A9%20%26%20Maria%20%3D%20%231%20%2B%20%C3%87%C3%A3o%20~ol.%C3%A1_-&"),
      std::string::npos)
      << url;
  auto q = consulta(url);
  // An unescaped & in the name or the e-mail would split the value and change this count.
  EXPECT_EQ(q.size(), 6u) << "comando, nome, pontos, email, numero and tt, nothing added";
  EXPECT_EQ(q["comando"], "grav_golvix");
  EXPECT_EQ(q["nome"], nome);
  EXPECT_EQ(q["pontos"], "212");
  EXPECT_EQ(q["email"], "zé+maria@escola.br&x=1");
  EXPECT_EQ(q["numero"], "00 42");
}

TEST_F(RankTest, AClosedBoardStillHearsItsListingAndMayStillRecord) {
  abrirCom(50);
  game().run("click bfecha\nframes 1");
  EXPECT_TRUE(quadro()->fechado());
  EXPECT_EQ(game().shownElement("rank"), nullptr);
  EXPECT_NE(game().shownElement("dica"), nullptr) << "the screen itself shows the way home";
  // Three rows leave the fifth place free, so 50 points are enough to be recorded.
  game().http().answer(listagem({{"1", "Ana", "120"}, {"2", "Bia", "110"}, {"3", "Caio", "95"}}));
  EXPECT_EQ(campo("n3"), "Caio") << "the board off the screen is filled all the same";
  ASSERT_EQ(comandoPendente(), "grav_golvix");
  game().http().answer("ok");
  ASSERT_EQ(comandoPendente(), "lista_golvix");
  game().http().answer(kCinco);
  game().frames(1);
  EXPECT_EQ(game().shownElement("rank"), nullptr) << "closed for good";
  EXPECT_EQ(game().shownElement("n1"), nullptr);
}

TEST_F(RankTest, LeavingTheScreenDropsTheExchange) {
  abrirCom(85);
  game().http().answer(kCinco);
  ASSERT_EQ(comandoPendente(), "grav_golvix");
  irParaCasa();
  EXPECT_EQ(loadedModule(), "");
  EXPECT_EQ(game().http().pendingCount(), 0u) << "the record's answer would find nobody";
  // The count is taken after leaving, and the wait below runs past the board's ten seconds, so a
  // timer left behind would show up as a new request or an error box.
  const std::size_t enviados = game().http().urls().size();
  game().wait(15000);
  EXPECT_EQ(game().http().urls().size(), enviados);
  EXPECT_EQ(game().shownElement("telaErro"), nullptr) << "no late time-out either";
}

TEST_F(RankTest, OutsideTextIsShownSafelyAndKeptInsideItsRow) {
  const std::string longo = "Maria Eduarda Gonçalves de Albuquerque e Souza Lima Pereira";
  // "é" written as "e" and a combining acute, so that no cut may fall between them.
  std::string acentos;
  // Each pair takes three bytes, one for the letter and two for the accent; the check on the cut
  // further down counts on that.
  for (int i = 0; i < 40; ++i) acentos += "e\xCC\x81";
  // Opened with 0, the board sends no record, so these rows are the last it receives.
  abrirCom(0);
  // Some literals are split because a hexadecimal escape takes in every hex digit that follows:
  // "\x7f0" would be read as one escape, and the E of Eva would join the \xAE before it.
  game().http().answer(
      "#1\x01|x|Ana\xff\xfe Lu|12\x7f"
      "0"
      "#2|x|" +
      longo +
      "|110"
      "#3|x|" +
      acentos +
      "|95"
      "#4|x|Bia\tCruz\r\nSilva|90"
      "#5|x|\xE2\x80\xAE"
      "Eva\xC2\x85|80");
  game().frames(1);
  EXPECT_EQ(campo("r1"), "1");
  EXPECT_EQ(campo("n1"), "Ana\uFFFD\uFFFD Lu");
  EXPECT_EQ(campo("p1"), "12 0");
  EXPECT_EQ(campo("n4"), "Bia Cruz  Silva");
  for (int k = 1; k <= 5; ++k) {
    for (const char* f : {"r", "n", "p"}) {
      const std::string t = campo(f + std::to_string(k));
      // The unsigned type matters: as a signed char, the bytes of accented letters would be
      // negative and fail the comparison.
      for (unsigned char ch : t) EXPECT_GE(ch, 0x20) << f << k << ": " << t;
      EXPECT_EQ(t.find("\xC2\x85"), std::string::npos) << f << k;
    }
  }
  for (const char* n : {"n2", "n3"}) {
    SCOPED_TRACE(n);
    auto* f = quadro()->quadro()->findAs<TextField>(n);
    ASSERT_NE(f, nullptr);
    const std::string t = f->text();
    // Guards the substr calls below, which would start out of range on a text shorter than the
    // three bytes of the ellipsis.
    ASSERT_GE(t.size(), 3u);
    EXPECT_EQ(t.substr(t.size() - 3), "\u2026");
    // The room for text is the field's width less the padding on both sides, and the ellipsis has
    // to fit in it too.
    EXPECT_LE(game().rt().fonts().measure(f->style(), t), f->width() - 2 * f->padding());
  }
  const std::string n3 = campo("n3");
  const std::string antes = n3.substr(0, n3.size() - 3);
  EXPECT_EQ(antes.size() % 3, 0u) << "cut between a letter and its accent";
  EXPECT_EQ(acentos.compare(0, antes.size(), antes), 0);
  EXPECT_EQ(campo("n2").substr(0, 20), longo.substr(0, 20));
}

TEST_F(RankTest, AFailedListingOrRecordShowsTheErrorBoxAndNothingIsRetried) {
  struct Caso {
    const char* nome;
    double total;
    std::function<void(FakeHttpClient&)> falhar;
    std::vector<std::string> linhas;  ///< what the rows keep
  };
  const std::vector<std::string> vazias(5, "||");
  const std::vector<Caso> casos = {
      {"no connection", 0, [](FakeHttpClient& h) { h.answerIoFailure("connection refused"); },
       vazias},
      {"the record refused", 85,
       [](FakeHttpClient& h) {
         h.answer(kCinco);
         h.answerHttpError(503);
       },
       kCincoLinhas},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    abrirCom(c.total);
    c.falhar(game().http());
    game().frames(1);
    EXPECT_TRUE(erroNaTela());
    EXPECT_EQ(linhas(), c.linhas);
    EXPECT_EQ(game().http().pendingCount(), 0u) << "nothing is retried";
    // Waits past the ten-second time-out, so that neither a delayed retry nor a leftover timer
    // goes unnoticed.
    game().wait(11000);
    EXPECT_EQ(game().http().pendingCount(), 0u);
    ASSERT_NE(game().shownElement("bfecha"), nullptr) << "the board can still be closed";
    game().run("click bfecha\nframes 1");
    EXPECT_EQ(game().shownElement("telaErro"), nullptr) << "the box goes with the board";
  }
  irParaCasa();
  EXPECT_EQ(loadedModule(), "");
}

TEST_F(RankTest, AServiceThatNeverAnswersEndsInTheErrorBoxWithinTenSeconds) {
  abrirCom(0);
  const int primeiro = quadroDoLoader();
  // The two waits bracket the limit: no box after 9.9 seconds, and the box once the full 10 have
  // passed.
  game().wait(9900);
  EXPECT_FALSE(erroNaTela());
  EXPECT_EQ(game().http().pendingCount(), 1u);
  game().wait(100);
  EXPECT_TRUE(erroNaTela());
  EXPECT_EQ(game().http().pendingCount(), 0u) << "the request is abandoned";
  // After a failed first listing the indicator runs on under the box: frames keep coming.
  const int antes = quadroDoLoader();
  game().frames(7);
  EXPECT_NE(quadroDoLoader(), antes);
  // quadroDoLoader() gives 0 when there is no indicator, so this shows that one was up from the
  // start.
  EXPECT_NE(primeiro, 0);
  irParaCasa();
  EXPECT_EQ(loadedModule(), "");
}

}  // namespace
}  // namespace golvix::test
