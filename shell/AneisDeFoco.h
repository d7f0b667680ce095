#pragma once
// The focus ring of the game: while the keyboard is in use, a rounded gold ring
// with a navy rim around every element that takes a key (the focused field or
// button, the answers, a dialog's main button, home), with a gold tag naming
// its key ("1", "Enter", "Esc") when it has one. Drawn on top of everything in
// its parent, where no click lands; the pointer's first use hides it again.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Scope.h"
#include "platform/display/Element.h"
#include "platform/display/Geometry.h"

namespace platform {
class Stage;
}

namespace golvix {

class AneisDeFoco {
 public:
  static constexpr std::uint32_t kOuro = 0xF6C343;
  static constexpr std::uint32_t kAzul = 0x1F3B73;

  /// Makes one rounded corner of a ring: the top-left one, kCanto units square.
  using Canto = std::function<std::unique_ptr<platform::Element>()>;
  static constexpr double kCanto = 16;

  /// Follows what takes keys on `stage` for as long as `scope` lives, drawing
  /// in a layer on top of `pai` (which outlives this).
  AneisDeFoco(platform::Stage& stage, platform::Element& pai, platform::Scope& scope, Canto canto);
  AneisDeFoco(const AneisDeFoco&) = delete;
  AneisDeFoco& operator=(const AneisDeFoco&) = delete;

  /// The layer the rings are drawn in, once the keyboard has been used.
  platform::Element* camada() const { return camada_.get(); }

 private:
  struct Anel {
    platform::Rect caixa;  ///< the ring's outer edge, in stage units
    std::string tecla;
    bool operator==(const Anel& o) const {
      return caixa.x == o.caixa.x && caixa.y == o.caixa.y && caixa.w == o.caixa.w &&
             caixa.h == o.caixa.h && tecla == o.tecla;
    }
  };
  /// Rings around `alvos` (stage units), each reaching out at most halfway to
  /// its neighbours, so that the rings of elements side by side never overlap.
  static std::vector<platform::Rect> bordas(const std::vector<platform::Rect>& alvos);
  void atualizar();
  void desenharAnel(const Anel& anel);
  void desenharTecla(const Anel& anel);

  platform::Stage& stage_;
  platform::Element& pai_;
  Canto canto_;
  platform::Ref<platform::Element> camada_;
  std::vector<Anel> mostrados_;
};

}  // namespace golvix
