/*
 * Reads the parts of a text aloud one after the other. ler asks for the sound of every part at
 * once; pronta files each result under its index, whatever the order they arrive in, and
 * tocarProxima plays them strictly by index, each sound's end starting the next. The work hangs on
 * one Scope, leitura_, whose presence means that a reading is under way, and parar is where a
 * reading ends.
 */
#include "shell/LeituraEmVozAlta.h"

#include <algorithm>
#include <cctype>

#include "platform/audio/Speech.h"
#include "platform/core/Log.h"
#include "platform/module/Runtime.h"

namespace golvix {

using namespace platform;

bool leituraLigadaPeloAjuste(const std::string& valor) {
  std::string v = valor;
  std::transform(v.begin(), v.end(), v.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return v == "yes" || v == "sim" || v == "true" || v == "1";
}

LeituraEmVozAlta::LeituraEmVozAlta(Runtime& rt, std::function<void(bool)> mudou)
    : rt_(rt), mudou_(std::move(mudou)) {}

LeituraEmVozAlta::~LeituraEmVozAlta() {
  // Dropped first, so that stopping here does not call back into an owner that may itself be going
  // away.
  mudou_ = nullptr;
  parar();
}

bool LeituraEmVozAlta::ligada() const {
  return rt_.speech() && leituraLigadaPeloAjuste(rt_.settings().get(kAjuste, "no"));
}

void LeituraEmVozAlta::ler(std::vector<std::string> partes, Scope& dono) {
  parar();
  if (!ligada() || partes.empty() || dono.cancelled()) return;
  leitura_ = std::make_unique<Scope>();
  doDono_ = ScopedWork(&dono, [this] { parar(); });
  // An entry has no value while its part is being spoken, a path once ready, and an empty path
  // when it failed.
  prontas_.assign(partes.size(), std::nullopt);
  proxima_ = 0;
  canal_ = 0;
  if (mudou_) mudou_(true);
  for (std::size_t i = 0; i < partes.size(); ++i)
    rt_.speech()->synthesise(
        std::move(partes[i]), kVoz, [this, i](SpeechResult r) { pronta(i, r); }, leitura_.get());
}

void LeituraEmVozAlta::pronta(std::size_t parte, const SpeechResult& r) {
  if (!r.ok()) {
    if (rt_.firstReport("speech: " + r.error)) logWarn("cannot read aloud: ", r.error);
    // Without this part the reading would stall: it ends here.
    if (parte == proxima_ && canal_ == 0)
      parar();
    else
      prontas_[parte] = std::filesystem::path();
    return;
  }
  prontas_[parte] = r.file;
  if (canal_ == 0) tocarProxima();
}

void LeituraEmVozAlta::tocarProxima() {
  if (!leitura_) return;
  if (proxima_ >= prontas_.size()) {
    parar();
    return;
  }
  const auto& arquivo = prontas_[proxima_];
  if (!arquivo) return;  // still being spoken: it plays when ready
  if (arquivo->empty()) {
    parar();
    return;
  }
  // Moved on before playing, so that the sound's end finds the next part.
  ++proxima_;
  PlayResult r = rt_.audio().play(
      *arquivo, 1.0,
      [this] {
        canal_ = 0;
        tocarProxima();
      },
      leitura_.get());
  if (!r.ok()) {
    if (rt_.firstReport("speech sound: " + r.error))
      logWarn("cannot play what was read: ", r.error);
    parar();
    return;
  }
  canal_ = r.channel;
}

// Moving leitura_ out first makes falando() false and a nested call harmless before mudou_ hears
// of the end.
void LeituraEmVozAlta::parar() {
  if (!leitura_) return;
  // Its sound and the parts still being spoken go with it.
  auto leitura = std::move(leitura_);
  leitura->cancel();
  doDono_.release();
  prontas_.clear();
  proxima_ = 0;
  canal_ = 0;
  if (mudou_) mudou_(false);
}

}  // namespace golvix
