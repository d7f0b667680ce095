#pragma once
// Measures the contrast of every text a screen shows against what is drawn
// behind it, as WCAG 2.1 asks (AA: 3:1 for large text, 4.5:1 for the rest).
// The stage is drawn as the player sees it, then again without each text in
// turn: the pixels that change are the text's, and what they show without it
// is its background. Text fields and the words inside the SVG pictures alike.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/render/Compositor.h"
#include "platform/render/PixelImage.h"

namespace platform {
class Element;
class Stage;
class TextDrawer;
class SvgDocument;
}  // namespace platform

namespace golvix::contraste {

/// WCAG 2.1 relative luminance of an sRGB colour 0xRRGGBB.
double luminancia(std::uint32_t rgb);
/// (L1 + 0.05) / (L2 + 0.05), the lighter over the darker: 1 to 21.
double razao(std::uint32_t a, std::uint32_t b);
/// What a text needs: 3 when large (18.66 px bold or 24 px regular and up), else 4.5.
double exigida(double tamanho, bool negrito);

/// One <text> element of an SVG file.
struct TextoDaArte {
  std::string palavras;
  std::uint32_t cor = 0;       ///< its fill when a plain colour
  bool corLisa = false;        ///< false for a gradient or an inherited fill
  std::uint32_t contorno = 0;  ///< its stroke, when it has one of a plain colour
  bool comContorno = false;
  double opacidade = 1;
  double tamanho = 16;
  bool negrito = false;
  double x = 0, y = 0;              ///< where it is written, to tell a shadow from another text
  std::size_t inicio = 0, fim = 0;  ///< the element's bytes in the file
};
/// The texts an SVG draws that a reader reads: a text followed later in the
/// file by the same words at the same size a few units away is that one's
/// shadow or outline, and is part of its background instead.
std::vector<TextoDaArte> textosDaArte(std::string_view svg);

struct Medida {
  std::string palavras;
  std::string onde;  ///< the element's path, and for a picture's words its file
  double razao = 0;  ///< over the pixels the text changes, its worst twentieth left out
  double exigida = 0;
  bool coberta = false;  ///< something lies over the text: it cannot be read, so not judged
  bool passa() const { return coberta || razao >= exigida; }
};

class Medidor {
 public:
  /// Draws at `largura` × `altura` pixels: twice the stage, so that strokes
  /// have insides.
  explicit Medidor(platform::TextDrawer& fontes, int largura = 1600, int altura = 1200);
  ~Medidor();

  /// Every text shown now, on fields and in pictures, except those `isento`
  /// names (an element, or a picture's file) and those faded below full opacity
  /// (a disabled button, a dimmed indicator, a text on its way in or out).
  std::vector<Medida> medir(platform::Stage& stage,
                            const std::function<bool(const platform::Element&)>& isento);

 private:
  struct Regiao;
  Regiao ler(const platform::PixelRect& r) const;
  void desenhar(platform::Stage& stage, bool tudo);
  platform::PixelRect pixels(const platform::Element& e, double margem) const;
  std::shared_ptr<const platform::SvgDocument> semTexto(const std::filesystem::path& arte,
                                                        const std::string& svg,
                                                        const TextoDaArte& t, std::size_t k);

  platform::Compositor compositor_;
  platform::PixelImage alvo_;
  platform::Stage* stage_ = nullptr;
  std::filesystem::path pasta_;
  std::map<std::pair<std::string, std::size_t>, std::shared_ptr<const platform::SvgDocument>>
      documentos_;
  std::map<std::string, std::string> fontes_;  ///< SVG files as read
};

}  // namespace golvix::contraste
