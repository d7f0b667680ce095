#pragma once
// Reading aloud: a text is cut where a voice pauses, each part is spoken into a
// sound file (away from the main thread) and the parts play one after the
// other as they become ready, through the runtime's sound like any other. A
// reading belongs to a screen: it stops when that screen's scope ends, when it
// is stopped, or when another reading starts.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/audio/Speech.h"
#include "platform/core/Scope.h"

namespace platform {
class Runtime;
}

namespace golvix {

class LeituraEmVozAlta {
 public:
  /// The setting that turns reading aloud on: "read-aloud", yes or no.
  static constexpr const char* kAjuste = "read-aloud";
  static constexpr const char* kVoz = "pt-br";

  /// `mudou` is told when a reading starts and when it ends or stops.
  LeituraEmVozAlta(platform::Runtime& rt, std::function<void(bool falando)> mudou);
  ~LeituraEmVozAlta();

  /// The setting is on and the runtime can speak.
  bool ligada() const;
  /// Reads `partes` in order, as long as `dono` lives; a reading under way stops first.
  void ler(std::vector<std::string> partes, platform::Scope& dono);
  void parar();
  /// From the start of a reading to its end, also while its first part is being spoken.
  bool falando() const { return static_cast<bool>(leitura_); }

 private:
  void pronta(std::size_t parte, const platform::SpeechResult& r);
  void tocarProxima();

  platform::Runtime& rt_;
  std::function<void(bool)> mudou_;
  /// One reading: its pending parts and its sound go with it.
  std::unique_ptr<platform::Scope> leitura_;
  platform::ScopedWork doDono_;
  std::vector<std::optional<std::filesystem::path>> prontas_;
  std::size_t proxima_ = 0;
  platform::Channel canal_ = 0;
};

/// "yes", "sim", "true", "1" (any case) turn reading aloud on; anything else leaves it off.
bool leituraLigadaPeloAjuste(const std::string& valor);

}  // namespace golvix
