#include "shell/AneisDeFoco.h"

#include <algorithm>
#include <tuple>

#include "platform/display/Shape.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"

namespace golvix {

using namespace platform;

namespace {
// Stage units: the gap between an element and its ring; the ring's band, a
// navy rim on either side of the gold; the height of the key's tag.
constexpr double kFolga = 3;
constexpr double kBanda = 8;
constexpr double kAro = 1.5;
constexpr double kEtiqueta = 26;
/// What the tag beside a ring says: the first of the keys as its key cap
/// reads ("Enter", "Esc", "1"); nothing for a field, which takes typing.
std::string etiqueta(const std::vector<std::string>& teclas) {
  for (const auto& t : teclas) {
    if (t == "Return" || t == "Enter" || t == "Keypad Enter") return "Enter";
    if (t == "Escape") return "Esc";
    if (t.size() == 1) return t;
  }
  return {};
}
}  // namespace

AneisDeFoco::AneisDeFoco(Stage& stage, Element& pai, Scope& scope, Canto canto)
    : stage_(stage), pai_(pai), canto_(std::move(canto)) {
  stage_.addKeyTargetsListener([this] { atualizar(); }, &scope);
}

std::vector<Rect> AneisDeFoco::bordas(const std::vector<Rect>& alvos) {
  std::vector<Rect> out;
  for (std::size_t i = 0; i < alvos.size(); ++i) {
    const Rect& a = alvos[i];
    double alcance = kFolga + kBanda;
    for (std::size_t j = 0; j < alvos.size(); ++j) {
      const Rect& b = alvos[j];
      if (i == j) continue;
      bool lado = a.y < b.bottom() && b.y < a.bottom();
      bool cima = a.x < b.right() && b.x < a.right();
      if (lado && b.x >= a.right()) alcance = std::min(alcance, (b.x - a.right()) / 2);
      if (lado && b.right() <= a.x) alcance = std::min(alcance, (a.x - b.right()) / 2);
      if (cima && b.y >= a.bottom()) alcance = std::min(alcance, (b.y - a.bottom()) / 2);
      if (cima && b.bottom() <= a.y) alcance = std::min(alcance, (a.y - b.bottom()) / 2);
    }
    out.push_back({a.x - alcance, a.y - alcance, a.w + 2 * alcance, a.h + 2 * alcance});
  }
  return out;
}

void AneisDeFoco::atualizar() {
  std::vector<Anel> aneis;
  if (stage_.keyboardInUse()) {
    std::vector<Rect> alvos;
    std::vector<std::string> teclas;
    for (const auto& alvo : stage_.keyTargets()) {
      Rect caixa = alvo.element->worldBounds();
      if (caixa.empty()) continue;
      alvos.push_back(caixa);
      teclas.push_back(etiqueta(alvo.keys));
    }
    auto caixas = bordas(alvos);
    for (std::size_t i = 0; i < caixas.size(); ++i) aneis.push_back({caixas[i], teclas[i]});
  }
  Element* camada = camada_.get();
  if (aneis.empty()) {
    if (camada) camada->hide();
    mostrados_.clear();
    return;
  }
  if (!camada) {
    camada = &pai_.add<Element>();
    camada->setName("aneisDeFoco");
    // Drawn over everything, it must never take a click meant for what it rings.
    camada->setMouseEnabled(false);
    camada->setMouseChildren(false);
    camada_ = Ref<Element>(camada);
  }
  camada->show();
  // Whatever came onto the stage later would cover the rings.
  if (pai_.indexOf(*camada) + 1 != pai_.numChildren()) camada->raise();
  if (aneis == mostrados_) return;
  while (camada->numChildren() > 0) camada->childAt(camada->numChildren() - 1)->remove();
  // The tags last, so that no ring covers a neighbour's tag.
  for (const Anel& a : aneis) desenharAnel(a);
  for (const Anel& a : aneis) desenharTecla(a);
  mostrados_ = std::move(aneis);
}

void AneisDeFoco::desenharAnel(const Anel& anel) {
  Element& camada = *camada_.get();
  const Rect c = camada.worldTransform().inverse().mapRect(anel.caixa);
  // Straight sides as plain fills and four drawn corners: cheap to draw at any
  // size, and the band keeps its width however large the element is.
  auto lado = [&](double x, double y, double w, double h, bool deitado) {
    auto& aro = camada.add<Shape>(w, h, kAzul);
    aro.setName("anelDeFoco");
    aro.setPosition(x, y);
    double dx = deitado ? 0 : kAro, dy = deitado ? kAro : 0;
    auto& ouro = camada.add<Shape>(w - 2 * dx, h - 2 * dy, kOuro);
    ouro.setName("anelDeFoco");
    ouro.setPosition(x + dx, y + dy);
  };
  double dentroW = c.w - 2 * kCanto, dentroH = c.h - 2 * kCanto;
  if (dentroW > 0) {
    lado(c.x + kCanto, c.y, dentroW, kBanda, true);
    lado(c.x + kCanto, c.bottom() - kBanda, dentroW, kBanda, true);
  }
  if (dentroH > 0) {
    lado(c.x, c.y + kCanto, kBanda, dentroH, false);
    lado(c.right() - kBanda, c.y + kCanto, kBanda, dentroH, false);
  }
  if (canto_) {
    for (auto [x, y, sx, sy] :
         {std::tuple{c.x, c.y, 1.0, 1.0}, std::tuple{c.right(), c.y, -1.0, 1.0},
          std::tuple{c.x, c.bottom(), 1.0, -1.0}, std::tuple{c.right(), c.bottom(), -1.0, -1.0}}) {
      auto e = canto_();
      if (!e) break;
      e->setName("anelDeFoco");
      e->setPosition(x, y);
      e->setScaleX(sx);
      e->setScaleY(sy);
      camada.addChild(std::move(e));
    }
  }
}

void AneisDeFoco::desenharTecla(const Anel& anel) {
  if (anel.tecla.empty()) return;
  Element& camada = *camada_.get();
  const Rect c = camada.worldTransform().inverse().mapRect(anel.caixa);
  TextStyle estilo;
  estilo.font = "Quicksand";
  estilo.bold = true;
  estilo.size = 17;
  estilo.color = kAzul;
  estilo.align = TextStyle::Align::Center;
  estilo.leading = 1.2;
  double largura = kEtiqueta;
  if (FontSource* fontes = stage_.fonts())
    largura = std::max(kEtiqueta, fontes->measure(estilo, anel.tecla) + 16);
  // On the ring's top-left corner, inside the stage.
  double x = std::clamp(c.x + kBanda / 2 - largura / 2, 2.0, Stage::kWidth - largura - 2);
  double y = std::clamp(c.y + kBanda / 2 - kEtiqueta / 2, 2.0, Stage::kHeight - kEtiqueta - 2);
  auto& fundo = camada.add<Shape>(largura, kEtiqueta, kOuro, 1.0, kEtiqueta / 2);
  fundo.setName("teclaDoAnel");
  fundo.setStroke(kAzul);
  fundo.setPosition(x, y);
  auto& texto = camada.add<TextField>();
  texto.setName("teclaDoAnel");
  texto.setStyle(estilo);
  texto.setSize(largura, kEtiqueta);
  texto.setPosition(x, y + (kEtiqueta - estilo.lineHeight()) / 2 - 2);
  texto.setText(anel.tecla);
}

}  // namespace golvix
