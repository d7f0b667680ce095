// Reading aloud in the real game: the instructions' button reads the dialog, the
// button over a phase reads the question on show with its answers, each
// reading is a sound that mixes with the soundtrack (which steps back) and
// stops when its screen closes; with the setting off there are no buttons.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "match/FalaDaPergunta.h"
#include "match/Fase.h"
#include "platform/audio/Audio.h"
#include "platform/display/Clip.h"
#include "platform/display/TextField.h"
#include "shell/Fala.h"
#include "shell/Shell.h"
#include "tests/support/FakeSpeech.h"
#include "tests/support/MatchFixture.h"

namespace golvix::test {
namespace {

using namespace platform;

// Plays the game with FakeSpeech as its voice and checks which texts are sent to be spoken, how
// many spoken sounds play, how loud the soundtrack is and which frame the button shows. Each test
// calls withReading before the game starts, which sets the options and fills in speech; after that
// speech->requests holds the texts in the order they were asked for. While a reading plays the
// soundtrack is at 0.3 and btnOuvir at frame 2; when it stops or fails they are back at 1 and
// frame 1.
class ReadAloud : public MatchTest {
 protected:
  // Null until withReading has run, so a test must call that before it reads requests or sets
  // failing.
  FakeSpeech* speech = nullptr;

  void withReading(bool on = true) { useOptions(readingAloud(&speech, on)); }
  /// From the main menu to the instructions before phase 1 of multiplication.
  void toTheInstructions() {
    gravarJogadores(dataDir(), {jogador("Ana", "ana@escola.br")});
    startGame();
    game().run(
        "click mcBarra\nclick btnAvancar\nclick btnMultiplicacao\nframes 2\nclick btnStart\nframes "
        "1");
  }
  /// The spoken sounds playing now.
  int speaking() {
    auto playing = game().audio().playing();
    return static_cast<int>(std::count_if(playing.begin(), playing.end(), [](const auto& p) {
      // Spoken sounds are told from the others by a file name that begins with "fala".
      return p.file.filename().string().rfind("fala", 0) == 0;
    }));
  }
  double soundtrackVolume() {
    for (const auto& p : game().audio().playing())
      if (p.file.filename() == "trilha.mp3") return p.volume;
    // No real volume is negative, so a soundtrack that is not playing cannot be taken for a silent
    // one.
    return -1;
  }
  int frameOf(const std::string& name) {
    auto* c = dynamic_cast<Clip*>(game().shownElement(name));
    // 0 means not shown or not a clip; a real frame number starts at 1.
    return c ? c->currentFrame() : 0;
  }
};

TEST_F(ReadAloud, TheInstructionsAreReadAsTheDialogShowsThemAndStopWhenItCloses) {
  withReading();
  toTheInstructions();
  ASSERT_NE(game().shownElement("btnOuvir"), nullptr);
  EXPECT_EQ(speaking(), 0);
  EXPECT_DOUBLE_EQ(soundtrackVolume(), 1);

  game().run("click btnOuvir\nwait 100");
  auto* texto = dynamic_cast<TextField*>(game().shownElement("instrucoes")->find("texto"));
  ASSERT_NE(texto, nullptr);
  // The expected parts are made from the text the dialog shows, headed by its title, so the test
  // holds when a teacher rewrites the instructions.
  auto partes = partesDaFala("Como jogar\n\n" + texto->text());
  // Every part is requested early on although one plays at a time. The sizes must agree before the
  // loop uses one index for both lists.
  ASSERT_EQ(speech->requests.size(), partes.size());
  for (std::size_t i = 0; i < partes.size(); ++i) {
    EXPECT_EQ(speech->requests[i].text, partes[i]);
    EXPECT_EQ(speech->requests[i].voice, "pt-br");
  }
  EXPECT_EQ(speaking(), 1) << "one part after the other";
  EXPECT_DOUBLE_EQ(soundtrackVolume(), 0.3) << "the music steps back for the voice";
  EXPECT_EQ(frameOf("btnOuvir"), 2);

  // The second part follows the first.
  game().wait(static_cast<long long>(partes[0].size()) * FakeSpeech::kMsPerCharacter);
  EXPECT_EQ(speaking(), 1);

  game().run("key Return\nframes 1");  // Vamos lá!
  EXPECT_EQ(speaking(), 0) << "the dialog closed, its reading stopped";
  EXPECT_DOUBLE_EQ(soundtrackVolume(), 1);
}

TEST_F(ReadAloud, AfterAPhaseItsResultIsReadBeforeTheNextInstructions) {
  withReading();
  openPhase(3, 1);
  game().run("click botaoAcerto\nframes 2");
  auto* linha = dynamic_cast<TextField*>(game().shownElement("textoResultado"));
  ASSERT_NE(linha, nullptr) << "the next instructions open with the phase's result";
  game().run("click btnOuvir\nwait 100");
  // Guards the three indexes below: title first, then the result line, then the text with the
  // points.
  ASSERT_GE(speech->requests.size(), 3u);
  EXPECT_EQ(speech->requests[0].text, "Como jogar");
  EXPECT_EQ(speech->requests[1].text, falaDoTexto(linha->text()));
  EXPECT_NE(speech->requests[2].text.find("Pontos da fase"), std::string::npos)
      << speech->requests[2].text;
}

TEST_F(ReadAloud, PressedAgainTheButtonStopsAndAFailedVoiceLeavesItReady) {
  withReading();
  toTheInstructions();
  // The second click comes 100 ms into the reading, so it stops the voice and does not start a new
  // one.
  game().run("click btnOuvir\nwait 100\nclick btnOuvir\nframes 1");
  EXPECT_EQ(speaking(), 0);
  EXPECT_EQ(frameOf("btnOuvir"), 1);
  EXPECT_DOUBLE_EQ(soundtrackVolume(), 1);

  // Set after a reading that worked, in the same game, so the volume and the button must also
  // recover when no sound follows the click.
  speech->failing = true;
  game().run("click btnOuvir\nwait 100");
  EXPECT_EQ(speaking(), 0);
  EXPECT_EQ(frameOf("btnOuvir"), 1) << "not stuck on Parar";
  EXPECT_DOUBLE_EQ(soundtrackVolume(), 1);
}

TEST_F(ReadAloud, ThePhaseButtonReadsTheQuestionAndHomeStopsIt) {
  withReading();
  toTheInstructions();
  game().run("click btnOK\nframes 2");
  Fase* fase = phase();
  ASSERT_NE(fase, nullptr);
  Element* ler = game().shownElement("btnLer");
  ASSERT_NE(ler, nullptr);
  EXPECT_EQ(ler->x(), 101);
  EXPECT_EQ(ler->y(), 501);
  EXPECT_EQ(ler->parent()->childAt(ler->parent()->numChildren() - 1), ler)
      << "raised over the phase";

  game().run("click btnLer\nwait 100");
  std::array<std::string, 4> respostas;
  // Cards count from 1 and the array from 0, so "alternativa4" goes to index 3. The texts are
  // taken from the cards on show, in the order the player sees them.
  for (int i = 1; i <= 4; ++i)
    respostas[static_cast<std::size_t>(i - 1)] =
        dynamic_cast<TextField*>(fase->find("alternativa" + std::to_string(i))->find("texto"))
            ->text();
  // A question with its answers goes out as one request, unlike the instructions, which are split
  // into parts.
  ASSERT_EQ(speech->requests.size(), 1u);
  EXPECT_EQ(speech->requests[0].text,
            falaDaPergunta(fase->Array_pergunta[fase->pergunta], std::nullopt, respostas));
  EXPECT_EQ(speaking(), 1);

  // Escape presses home here, so the phase is closed without the reading being stopped by its own
  // button.
  game().run("key Escape\nframes 1");
  EXPECT_EQ(loadedModule(), "");
  EXPECT_EQ(speaking(), 0) << "the phase closed, its reading stopped";
  EXPECT_DOUBLE_EQ(soundtrackVolume(), 1);
  EXPECT_EQ(game().shownElement("btnLer"), nullptr);
}

TEST_F(ReadAloud, APictorialQuestionIsReadAsItsDivision) {
  withReading();
  // Question 11 is the first of this phase that has a "fase3_alternativa" piece of its own.
  openPhase(4, 3, 11);
  game().run("click btnLer\nwait 100");
  ASSERT_EQ(speech->requests.size(), 1u);
  const std::string& lido = speech->requests[0].text;
  // Only the fixed words are looked for, so the check does not depend on the numbers in the
  // question.
  EXPECT_NE(lido.find(" dividido por "), std::string::npos) << lido;
  EXPECT_NE(lido.find("quanto"), std::string::npos) << lido;
  EXPECT_NE(lido.find(" sobra "), std::string::npos) << lido;
}

TEST_F(ReadAloud, WithTheSettingOffThereAreNoButtons) {
  // The round with the setting on proves that the names and the steps are right; without it, a
  // misspelt button would also count as absent.
  for (bool on : {false, true}) {
    wipe();
    withReading(on);
    toTheInstructions();
    EXPECT_EQ(game().shownElement("btnOuvir") != nullptr, on);
    game().run("click btnOK\nframes 2");
    ASSERT_NE(phase(), nullptr);
    EXPECT_EQ(game().shownElement("btnLer") != nullptr, on);
    if (!on) {
      // tryRun hands back the failure as text, so a click that must not work can be checked
      // without ending the test.
      EXPECT_NE(game().tryRun("click btnLer"), "");
    }
  }
}

}  // namespace
}  // namespace golvix::test
