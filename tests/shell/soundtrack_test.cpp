// The soundtrack: lowered for kicks, muted and unmuted, restarted at its end.

#include <gtest/gtest.h>

#include "platform/audio/SoundLength.h"
#include "platform/display/Clip.h"
#include "shell/Shell.h"
#include "tests/support/ShellFixture.h"

namespace golvix::test {
namespace {

using namespace platform;

class SoundtrackTest : public ShellTest {
 protected:
  // Starts a new game and stops with the phase running, so a click on btnChute kicks at once.
  Shell& inAPhase() {
    Shell& s = startShell();
    game().click("btnFechar");
    s.valor_fase = 1;
    s.telaInstrucoes();
    game().run("click btnOK\nframes 1");
    return s;
  }
  /// The soundtrack's volume now, or -1 when it does not play.
  double volume() {
    for (const auto& p : game().audio().playing())
      if (p.file.filename() == "trilha.mp3") return p.volume;
    // A muted soundtrack still plays at volume 0, so "not playing" needs a value no volume can
    // have.
    return -1;
  }
  // Counts the requests to play, and a request that fails is counted too. The missing-file test
  // relies on that.
  int starts() {
    int n = 0;
    for (const auto& r : game().audio().requests) n += r.file == "trilha.mp3";
    return n;
  }
};

TEST_F(SoundtrackTest, KicksMuteAndUnmuteInEveryOrder) {
  // Each step: what the player or the phase does, then the volume heard and
  // the sound button's frame.
  struct Step {
    const char* what;
    double volume;
    int frame;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"a kick lowers and restores", {{"kick", 0.3, 1}, {"restore", 1, 1}}},
      {"muted during a kick: the restore does nothing",
       {{"kick", 0.3, 1}, {"mute", 0, 2}, {"restore", 0, 2}, {"unmute", 1, 1}}},
      {"unmuted during a kick: full volume at once",
       {{"mute", 0, 2}, {"kick", 0, 2}, {"unmute", 1, 1}, {"restore", 1, 1}}},
      {"home during a kick leaves it lowered",
       {{"kick", 0.3, 1}, {"home", 0.3, 1}, {"mute", 0, 2}, {"unmute", 1, 1}}},
  };
  for (const auto& c : cases) {
    // Every case gets a game of its own, so a mute or a lowered volume cannot carry over to the
    // next.
    Shell& s = inAPhase();
    for (const auto& step : c.steps) {
      std::string w = step.what;
      if (w == "kick")
        game().click("btnChute");
      else if (w == "restore")
        game().wait(2100);
      else if (w == "mute" || w == "unmute")
        game().click("btnSom");
      else if (w == "home")
        game().run("click btnHome\nwait 3000");
      EXPECT_DOUBLE_EQ(volume(), step.volume) << c.name << ", after " << w;
      EXPECT_EQ(s.btnSom->currentFrame(), step.frame) << c.name << ", after " << w;
      // Frame 2 is the muted one, and podeTocar is true exactly then, whatever its name suggests.
      EXPECT_EQ(s.podeTocar, step.frame == 2) << c.name;
    }
    game_.reset();
  }
}

TEST_F(SoundtrackTest, ItRestartsAtEveryEndAtTheVolumeSetThen) {
  Shell& s = startShell();
  auto length = soundLength(std::filesystem::path(GOLVIX_DEFAULT_ASSETS) / "sounds" / "trilha.mp3");
  ASSERT_TRUE(length);
  EXPECT_EQ(starts(), 1);
  s.clickBtnSom();  // muted
  // The 50 ms carry the clock just past the first end. Waiting one more length below lands the
  // same margin past the second, hence three starts in all.
  game().wait(*length / 1000 + 50);
  EXPECT_EQ(starts(), 2);
  EXPECT_DOUBLE_EQ(volume(), 0) << "a restart while muted stays silent";
  EXPECT_EQ(s.btnSom->currentFrame(), 2);
  game().wait(*length / 1000);
  EXPECT_EQ(starts(), 3);
}

TEST_F(SoundtrackTest, AMissingSoundtrackIsNotRetriedInATightLoop) {
  // The file fails to play, as if missing or damaged: the game runs on silent.
  TestGameOptions o;
  o.assets = shellAssets();
  o.dataDir = dataDir_;
  game_ = std::make_unique<TestGame>(o);
  // Must be set before load("main"), which asks for the soundtrack at once; this is why the test
  // builds its game by hand instead of calling startShell.
  game_->audio().failing = {"trilha.mp3"};
  game_->load("main");
  // The checks stand at 59, 61 and 121 s: one try at the start, a second after a minute, and a
  // third, now playable, a minute later.
  game_->wait(59000);
  EXPECT_EQ(starts(), 1);
  game_->wait(2000);
  EXPECT_EQ(starts(), 2) << "tried again a minute later";
  game_->audio().failing.clear();
  game_->wait(60000);
  EXPECT_EQ(starts(), 3);
  EXPECT_GT(volume(), 0);
}

TEST_F(SoundtrackTest, ThePhasesOwnSoundsAreNeverMuted) {
  Shell& s = inAPhase();
  s.clickBtnSom();
  game().click("btnChute");
  // Stays -1 if the kick is not heard, so a missing sound fails the test as well.
  double kick = -1;
  for (const auto& p : game().audio().playing())
    if (p.file.filename() == "bola.mp3") kick = p.volume;
  EXPECT_DOUBLE_EQ(kick, 1);
}

}  // namespace
}  // namespace golvix::test
