// The kick animation: the right sequence, keeper and sounds, and one call back
// to the phase 700 ms after the ball's sequence ends.

#include <gtest/gtest.h>

#include "match/Fase.h"
#include "match/TelaDeJogo.h"
#include "platform/display/Clip.h"
#include "platform/display/TextField.h"
#include "tests/support/AssetCopy.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MatchFixture.h"

namespace golvix::test {
namespace {

using namespace platform;

class KickTest : public MatchTest {
 protected:
  TelaDeJogo* kick() {
    Fase* f = phase();
    Slot* s = f ? f->carregadorAnimacoes.get() : nullptr;
    return s ? dynamic_cast<TelaDeJogo*>(s->module()) : nullptr;
  }
  /// Makes card `pos` show the right answer (or a wrong one) and clicks it.
  void kickAt(int pos, bool right) {
    Fase& f = *phase();
    auto* t = f.find("alternativa" + std::to_string(pos))->findAs<TextField>("texto");
    t->setText(right ? f.alternativa_[f.pergunta][1] : "nenhuma");
    game().click("alternativa" + std::to_string(pos));
    game().frames(1);  // the kick screen loads
  }
  bool requested(const std::string& file, std::size_t from) {
    for (std::size_t i = from; i < game().audio().requests.size(); ++i)
      if (game().audio().requests[i].file == file) return true;
    return false;
  }
};

struct KickCase {
  int fase, posicao;
  bool right;
  const char* label;
  const char* keeper;
  const char* crowd;
  int endFrame;
};

TEST_F(KickTest, TheRightSequenceKeeperAndSoundsThenOneCallBackAfter700Ms) {
  const KickCase cases[] = {
      {2, 3, true, "chute3_acerto", "mcGoleira", "somTorcida_acerto.mp3", 341},
      {3, 1, false, "chute1_erro", "mcGoleiro", "somTorcida_erro.mp3", 41},
  };
  for (const auto& c : cases) {
    // Only parte 3's first phase ships yet; the keeper follows the phase number the
    // phase screen hands over.
    openPhase(3, 1);
    phase()->receberValorFase = c.fase;
    std::size_t sounds = game().audio().requests.size();
    kickAt(c.posicao, c.right);
    TelaDeJogo* k = kick();
    ASSERT_NE(k, nullptr);
    auto* ball = k->findAs<Clip>("mcBola");
    ASSERT_EQ(ball->currentFrame(), ball->labelFrame(c.label)) << c.label;
    EXPECT_TRUE(k->find(c.keeper)->visible()) << c.keeper;
    std::string other = std::string(c.keeper) == "mcGoleiro" ? "mcGoleira" : "mcGoleiro";
    EXPECT_FALSE(k->find(other)->visible());
    EXPECT_EQ(k->findAs<Clip>(c.keeper)->currentFrame(), ball->labelFrame(c.label));
    // The kicker strikes the ball on the sequence's first frame, with the ball.
    auto* batedor = k->findAs<Clip>("mcBatedor");
    ASSERT_NE(batedor, nullptr);
    EXPECT_EQ(batedor->currentFrame(), ball->labelFrame(c.label));
    EXPECT_TRUE(batedor->playing());
    EXPECT_TRUE(requested("bola.mp3", sounds));
    // To the sequence's end frame...
    int steps = c.endFrame - ball->currentFrame();
    game().frames(static_cast<std::uint64_t>(steps));
    EXPECT_EQ(ball->currentFrame(), c.endFrame);
    EXPECT_FALSE(ball->playing());
    EXPECT_TRUE(requested(c.crowd, sounds)) << c.crowd;
    std::uint32_t q = phase()->pergunta;
    // ...then 700 ms, and the phase takes over, once.
    game().wait(690);
    EXPECT_NE(kick(), nullptr);
    EXPECT_EQ(phase()->pergunta, q);
    game().wait(20);
    EXPECT_EQ(kick(), nullptr);
    EXPECT_EQ(phase()->pergunta, q + 1);
    game().wait(3000);
    EXPECT_EQ(phase()->pergunta, q + 1) << "called back exactly once";
    wipe();
  }
}

TEST_F(KickTest, AKickThatCannotLoadDoesNotBlockTheQuestion) {
  AssetCopy copy;
  copy.remove("parte3/Golvix_tela_de_jogo.json");
  useAssets(copy.path());
  Fase& f = openPhase();
  std::uint32_t q = f.pergunta;
  game().click(rightCard());
  game().frames(2);
  EXPECT_EQ(f.pergunta, q + 1) << "the next question follows as if the kick had played";
  EXPECT_EQ(points(), "1");
  EXPECT_TRUE(f.find("alternativa1")->hasClickHandler());
  EXPECT_FALSE(kickPlaying());
}

TEST_F(KickTest, ASoundThatCannotPlayIsLoggedOnceAndTheKickGoesOn) {
  LogCapture log;
  Fase& f = openPhase();
  game().audio().failing = {"bola.mp3", "somTorcida_acerto.mp3"};
  for (int k = 0; k < 3; ++k) answer(true);
  EXPECT_EQ(f.pergunta, 4u) << "every kick still called back";
  EXPECT_EQ(log.count("bola.mp3"), 1);
  EXPECT_EQ(log.count("somTorcida_acerto.mp3"), 1);
}

}  // namespace
}  // namespace golvix::test
