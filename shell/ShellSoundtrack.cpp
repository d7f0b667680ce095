// The soundtrack: played from start-up to exit and restarted at every end,
// lowered during kicks, muted and unmuted by the sound button. It concerns the
// soundtrack only: the screens' own sounds keep their volumes.

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/display/Clip.h"
#include "platform/module/Runtime.h"
#include "shell/Shell.h"

namespace golvix {

using namespace platform;

namespace {
// A soundtrack that cannot play is tried again this much later, not at once.
constexpr double kRetryMs = 60000;
// An end this soon after the start (a broken or empty file) waits before the
// next start, so it never spins.
constexpr Micros kShortestPlay = 1'000'000;
// Under a voice reading aloud, the music as low as under a kick.
constexpr double kVolumeComVoz = 0.3;
}  // namespace

void Shell::tocarSomTrilha() {
  PlayResult r = playSound("sounds/trilha.mp3", volumeDaTrilha(), [this] { trilhaTerminou(); });
  if (!r.ok()) {
    channel2 = 0;
    if (!trilhaFalhou_)
      logWarn("the soundtrack cannot play (", r.error, "); the game goes on without it");
    trilhaFalhou_ = true;
    after(kRetryMs, [this] { tocarSomTrilha(); });
    return;
  }
  trilhaFalhou_ = false;
  channel2 = r.channel;
  trilhaComecou_ = runtime().clock().now();
}

void Shell::trilhaTerminou() {
  if (runtime().clock().now() - trilhaComecou_ < kShortestPlay) {
    after(static_cast<double>(kShortestPlay) / 1000, [this] { tocarSomTrilha(); });
    return;
  }
  tocarSomTrilha();
}

double Shell::volumeDaTrilha() const {
  return leitura_ && leitura_->falando() ? std::min(volumeControl, kVolumeComVoz) : volumeControl;
}

void Shell::aplicarVolume() {
  if (channel2) runtime().audio().setVolume(channel2, volumeDaTrilha());
}

void Shell::diminuirSomTrilha() {
  if (podeTocar) return;
  volumeControl = 0.3;
  aplicarVolume();
}

void Shell::aumentarSomTrilha() {
  if (podeTocar) return;
  volumeControl = 1;
  aplicarVolume();
}

void Shell::clickBtnSom() {
  if (podeTocar) {
    volumeControl = 1;
    aplicarVolume();
    podeTocar = false;
    if (btnSom) btnSom->gotoAndStop(1);
  } else {
    volumeControl = 0;
    aplicarVolume();
    podeTocar = true;
    if (btnSom) btnSom->gotoAndStop(2);
  }
}

void Shell::posicao1_btnSom() {
  if (btnSom) btnSom->setPosition(81, 475);
}

void Shell::posicao2_btnSom() {
  if (btnSom) btnSom->setPosition(27, 501);
}

void Shell::setChildIndex_BtnSom() {
  if (btnSom) btnSom->raise();
}

}  // namespace golvix
