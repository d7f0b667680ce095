/*
 * Measures how well the texts on a stage stand out, by drawing the scene with and without each
 * text and comparing the pixels that change. Medidor::medir walks the shown elements; it empties a
 * text field, or swaps a picture for a copy whose SVG lacks one text, and reads the same box both
 * times. julgar turns the two readings into a contrast ratio or marks the text as covered, and
 * exigida gives the ratio needed. The measurements share one drawing target, so the stage is
 * restored and redrawn after each of them.
 */
#include "tools/contraste/Contraste.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/display/Art.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/render/SvgDocument.h"
#include "platform/render/TextDrawer.h"

namespace golvix::contraste {

using namespace platform;

namespace {

// Turns an sRGB channel of 0 to 255 into linear light of 0 to 1, which luminance must be summed
// from. The curve is far from straight: 128, about half the range, gives roughly 0.216.
double canal(std::uint32_t v) {
  const double c = v / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Colours are packed as 0xRRGGBB. The channels come back as signed int, so that subtracting two of
// them can go below zero.
int r(std::uint32_t c) {
  return static_cast<int>((c >> 16) & 0xFF);
}
int g(std::uint32_t c) {
  return static_cast<int>((c >> 8) & 0xFF);
}
int b(std::uint32_t c) {
  return static_cast<int>(c & 0xFF);
}

// The largest difference in a single channel, not a sum: 0x102030 against 0x142030 gives 4.
int diferenca(std::uint32_t x, std::uint32_t y) {
  return std::max({std::abs(r(x) - r(y)), std::abs(g(x) - g(y)), std::abs(b(x) - b(y))});
}

/// `cor` laid over `fundo` at opacity `alfa`.
std::uint32_t sobre(std::uint32_t cor, std::uint32_t fundo, double alfa) {
  // Rounds to the nearest level: black over white at 0.5 is 127.5 and becomes 128. With `alfa`
  // from 0 to 1 the result stays within one byte, which the packing below relies on.
  auto mix = [alfa](int c, int f) {
    return static_cast<std::uint32_t>(std::lround(alfa * c + (1 - alfa) * f));
  };
  return mix(r(cor), r(fundo)) << 16 | mix(g(cor), g(fundo)) << 8 | mix(b(cor), b(fundo));
}

// Matches the whole name: a search for "fill" passes over "fill-opacity", because =" does not
// follow, and "x" is not found inside a longer name, because a blank must come before it. A
// missing attribute gives an empty string.
std::string atributo(std::string_view attrs, std::string_view nome) {
  for (std::size_t i = attrs.find(nome); i != std::string_view::npos; i = attrs.find(nome, i + 1)) {
    const bool inicio =
        i == 0 || attrs[i - 1] == ' ' || attrs[i - 1] == '\t' || attrs[i - 1] == '\n';
    const std::size_t aspas = i + nome.size();
    if (!inicio || attrs.substr(aspas, 2) != "=\"") continue;
    const std::size_t fim = attrs.find('"', aspas + 2);
    if (fim == std::string_view::npos) return {};
    return std::string(attrs.substr(aspas + 2, fim - aspas - 2));
  }
  return {};
}

// Falls back to `padrao` when the text is empty or does not begin with a number. A unit after the
// number is ignored, so "24px" gives 24.
double numero(const std::string& s, double padrao) {
  if (s.empty()) return padrao;
  try {
    return std::stod(s);
  } catch (...) {
    return padrao;
  }
}

// Returns false and leaves `out` as it was for what is no plain colour, such as "none", a
// gradient's url(...) or a missing attribute. The short form doubles each digit: #abc becomes
// #aabbcc.
bool corHex(std::string s, std::uint32_t& out) {
  if (s == "white") s = "#FFFFFF";
  if (s == "black") s = "#000000";
  if (s.size() == 4 && s[0] == '#') s = std::string("#") + s[1] + s[1] + s[2] + s[2] + s[3] + s[3];
  if (s.size() != 7 || s[0] != '#') return false;
  out = static_cast<std::uint32_t>(std::stoul(s.substr(1), nullptr, 16));
  return true;
}

// Drops the tags but keeps the words between them, so text split over inner elements is joined. A
// tag that never closes ends the text there.
std::string semMarcas(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '<') {
      out += s[i];
      continue;
    }
    const std::size_t fim = s.find('>', i);
    if (fim == std::string_view::npos) break;
    i = fim;
  }
  for (auto [de, para] :
       {std::pair{"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}}) {
    for (std::size_t i; (i = out.find(de)) != std::string::npos;)
      out.replace(i, std::string_view(de).size(), para);
  }
  return out;
}

// Opacity multiplies down the tree: 0.5 inside a parent of 0.5 shows at 0.25.
double alfaEfetivo(const Element& e) {
  double a = 1;
  for (const Element* p = &e; p; p = p->parent()) a *= p->alpha();
  return a;
}

// Lists parents before their children. A hidden element is left out with all it contains. The
// pointers own nothing, so the listed elements must stay in the tree while the list is in use.
void coletar(Element& e, std::vector<Element*>& out) {
  for (std::size_t i = 0; i < e.numChildren(); ++i) {
    Element* c = e.childAt(i);
    if (!c->shown()) continue;
    out.push_back(c);
    coletar(*c, out);
  }
}

// The counter separates folders made by one process, the random number those of processes running
// side by side.
std::filesystem::path pastaTemporaria() {
  static std::atomic<int> n{0};
  std::random_device rd;
  auto p = std::filesystem::temp_directory_path() /
           ("golvix-contraste-" + std::to_string(rd()) + "-" + std::to_string(n++));
  std::filesystem::create_directories(p);
  return p;
}

}  // namespace

double luminancia(std::uint32_t rgb) {
  return 0.2126 * canal(r(rgb)) + 0.7152 * canal(g(rgb)) + 0.0722 * canal(b(rgb));
}

// The order of the arguments does not matter, as the lighter colour goes on top. Equal colours
// give 1; black and white give 1.05 / 0.05 = 21.
double razao(std::uint32_t a, std::uint32_t b) {
  double la = luminancia(a), lb = luminancia(b);
  if (la < lb) std::swap(la, lb);
  return (la + 0.05) / (lb + 0.05);
}

// Large text needs less contrast: 24 regular or 20 bold asks for 3.0, 20 regular for 4.5. The tiny
// tolerance keeps a scaled size that computes just under the limit on the large side.
double exigida(double tamanho, bool negrito) {
  // 14 pt bold and 18 pt regular, at 96 units to the inch.
  const bool grande = tamanho >= (negrito ? 18.66 : 24.0) - 1e-9;
  return grande ? 3.0 : 4.5;
}

// Works in two passes: first it reads the text elements in document order, then it drops those
// that a later one hides. Texts without words are dropped too.
std::vector<TextoDaArte> textosDaArte(std::string_view svg) {
  std::vector<TextoDaArte> todos;
  for (std::size_t i = svg.find("<text"); i != std::string_view::npos;
       i = svg.find("<text", i + 1)) {
    // The character after the name must end it, or a longer tag such as textPath would be taken
    // for a text.
    const char depois = i + 5 < svg.size() ? svg[i + 5] : '\0';
    if (depois != ' ' && depois != '>' && depois != '\n' && depois != '\t') continue;
    const std::size_t abre = svg.find('>', i);
    const std::size_t fecha = abre == std::string_view::npos ? abre : svg.find("</text>", abre);
    if (fecha == std::string_view::npos) break;
    TextoDaArte t;
    const std::string_view attrs = svg.substr(i + 5, abre - i - 5);
    t.palavras = semMarcas(svg.substr(abre + 1, fecha - abre - 1));
    // False for a gradient or a missing fill; medir then passes no colour and julgar reads it from
    // the pixels.
    t.corLisa = corHex(atributo(attrs, "fill"), t.cor);
    t.comContorno = corHex(atributo(attrs, "stroke"), t.contorno);
    t.opacidade =
        numero(atributo(attrs, "opacity"), 1) * numero(atributo(attrs, "fill-opacity"), 1);
    t.tamanho = numero(atributo(attrs, "font-size"), 16);
    t.x = numero(atributo(attrs, "x"), 0);
    t.y = numero(atributo(attrs, "y"), 0);
    const std::string peso = atributo(attrs, "font-weight");
    t.negrito = peso == "bold" || numero(peso, 400) >= 700;
    // Offsets into `svg`, from the opening tag to just past the closing one. semTexto cuts exactly
    // this span, so they hold for this same string alone.
    t.inicio = i;
    t.fim = fecha + std::string_view("</text>").size();
    todos.push_back(std::move(t));
    i = fecha;
  }
  std::vector<TextoDaArte> lidos;
  for (std::size_t i = 0; i < todos.size(); ++i) {
    // Of two copies with the same words and size, at most 4 units apart each way, the earlier lies
    // beneath and is dropped: one at (100, 50) gives way to a later one at (102, 52). The later
    // copy is the one that is read.
    bool coberto = false;
    for (std::size_t j = i + 1; j < todos.size() && !coberto; ++j)
      coberto = todos[j].palavras == todos[i].palavras && todos[j].tamanho == todos[i].tamanho &&
                std::fabs(todos[j].x - todos[i].x) <= 4 && std::fabs(todos[j].y - todos[i].y) <= 4;
    if (!coberto && !todos[i].palavras.empty()) lidos.push_back(todos[i]);
  }
  return lidos;
}

// Pixels row by row, so two regions read from the same box can be compared index by index.
struct Medidor::Regiao {
  PixelRect r;
  std::vector<std::uint32_t> px;
};

Medidor::Medidor(TextDrawer& fontes, int largura, int altura)
    : compositor_(fontes), alvo_(largura, altura, false), pasta_(pastaTemporaria()) {}

// The documents were loaded from files in the folder, so they go before it. The error code form of
// remove_all reports a failure without throwing, which a destructor must not do.
Medidor::~Medidor() {
  documentos_.clear();
  std::error_code ec;
  std::filesystem::remove_all(pasta_, ec);
}

void Medidor::desenhar(Stage& stage, bool tudo) {
  compositor_.draw(stage, alvo_.view(), tudo);
}

// Needs `stage_`, which medir sets. The box is rounded outwards, so 10.4 to 20.2 covers pixels 10
// to 21 and partly covered ones count, and then cut to the target so that ler stays inside it.
PixelRect Medidor::pixels(const Element& e, double margem) const {
  Rect w = e.worldBounds();
  w = {w.x - margem, w.y - margem, w.w + 2 * margem, w.h + 2 * margem};
  const PixelView v = alvo_.view();
  Rect p = compositor_.stageToPixels(*stage_, v.width, v.height).mapRect(w);
  int x0 = static_cast<int>(std::floor(p.x)), y0 = static_cast<int>(std::floor(p.y));
  int x1 = static_cast<int>(std::ceil(p.right())), y1 = static_cast<int>(std::ceil(p.bottom()));
  return intersect({x0, y0, x1 - x0, y1 - y0}, {0, 0, v.width, v.height});
}

Medidor::Regiao Medidor::ler(const PixelRect& r) const {
  Regiao out{r, {}};
  const PixelView v = alvo_.view();
  out.px.reserve(static_cast<std::size_t>(r.area()));
  for (int y = r.y; y < r.bottom(); ++y)
    for (int x = r.x; x < r.right(); ++x) out.px.push_back(v.at(x, y) & 0xFFFFFF);
  return out;
}

// `k` is the text's index in what textosDaArte gave for this `svg`, and with the path it forms the
// cache key. The result of the load is kept as it is, so a picture is cut and loaded once per
// text.
std::shared_ptr<const SvgDocument> Medidor::semTexto(const std::filesystem::path& arte,
                                                     const std::string& svg, const TextoDaArte& t,
                                                     std::size_t k) {
  auto chave = std::make_pair(arte.string(), k);
  if (auto it = documentos_.find(chave); it != documentos_.end()) return it->second;
  std::string sem = svg.substr(0, t.inicio) + svg.substr(t.fim);
  auto arquivo = pasta_ / (arte.stem().string() + "-" + std::to_string(k) + ".svg");
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // when load opens it.
  std::ofstream(arquivo, std::ios::binary) << sem;
  auto doc = SvgDocument::load(arquivo);
  documentos_[chave] = doc;
  return doc;
}

namespace {

/// Whether `com` lies between the background and the text's colour, as a pixel
/// the text covers in part does; not so where something is drawn over it.
bool pelaCor(std::uint32_t com, std::uint32_t sem, std::uint32_t texto) {
  // Takes the channel where text and background differ most, as it gives the steadiest estimate of
  // coverage, and asks the others to agree. Black on white drawn as (128, 128, 128) gives about
  // 0.5 in all three and passes; (128, 0, 0) gives 0.5 in red, but green should be near 128, so
  // something else was drawn there.
  const int canais[][3] = {
      {r(com), r(sem), r(texto)}, {g(com), g(sem), g(texto)}, {b(com), b(sem), b(texto)}};
  int k = 0;
  for (int c = 1; c < 3; ++c)
    if (std::abs(canais[c][2] - canais[c][1]) > std::abs(canais[k][2] - canais[k][1])) k = c;
  const int faixa = canais[k][2] - canais[k][1];
  // Text and background are the same colour here, so no coverage can be worked out, and the
  // division below would be by zero.
  if (faixa == 0) return false;
  const double cobre = static_cast<double>(canais[k][0] - canais[k][1]) / faixa;
  if (cobre < -0.05 || cobre > 1.05) return false;
  for (const auto& c : canais)
    if (std::abs(c[1] + cobre * (c[2] - c[1]) - c[0]) > 14) return false;
  return true;
}

/// The contrast over the pixels a text changes, from the pictures with (`com`)
/// and without it (`sem`); `cor` is the text's colour when it is a plain one.
Medida julgar(const std::vector<std::uint32_t>& com, const std::vector<std::uint32_t>& sem,
              const std::uint32_t* cor, double alfa, const std::uint32_t* contorno = nullptr) {
  Medida m;
  int maior = 0;
  std::size_t onde = 0;
  for (std::size_t i = 0; i < com.size(); ++i) {
    const int d = diferenca(com[i], sem[i]);
    if (d > maior) maior = d, onde = i;
  }
  // A text that changes nothing shows nothing: out of its box, or under something.
  if (maior < 24) {
    m.coberta = true;
    return m;
  }
  std::vector<double> razoes;
  if (cor) {
    // Where the text covers its pixel fully, what is drawn must be its colour
    // over the background; anything else means something lies over it.
    // (A stroked text's edge is its stroke's colour.)
    auto comoTexto = [&](std::size_t i, const std::uint32_t& c) {
      return pelaCor(com[i], sem[i], sobre(c, sem[i], alfa));
    };
    // The pixel that changed most should be fully covered, so it must show the fill, or the
    // stroke, within 20 levels.
    if (diferenca(sobre(*cor, sem[onde], alfa), com[onde]) > 20 &&
        !(contorno && diferenca(sobre(*contorno, sem[onde], alfa), com[onde]) <= 20)) {
      m.coberta = true;
      return m;
    }
    // The ratio uses the text's true colour over the background, not the drawn pixel, because the
    // soft edge of a letter would pass for poor contrast.
    for (std::size_t i = 0; i < com.size(); ++i)
      if (com[i] != sem[i] && (comoTexto(i, *cor) || (contorno && comoTexto(i, *contorno))))
        razoes.push_back(razao(sobre(*cor, sem[i], alfa), sem[i]));
    if (razoes.empty()) {
      m.coberta = true;
      return m;
    }
  } else {
    // A gradient's colour is read from the text's own inside.
    for (std::size_t i = 0; i < com.size(); ++i)
      if (diferenca(com[i], sem[i]) * 10 >= maior * 6) razoes.push_back(razao(com[i], sem[i]));
  }
  // Takes the value a twentieth of the way up from the worst, so a few stray pixels do not decide:
  // of 200 ratios it is the eleventh lowest. With fewer than 20 it is the lowest. The list is not
  // empty here, since a gradient's most changed pixel passes its own test.
  std::sort(razoes.begin(), razoes.end());
  m.razao = razoes[razoes.size() / 20];
  return m;
}

}  // namespace

// Changes the stage while it measures and puts it back. At the start of each measurement the
// target must show the complete stage, because the picture with the text is read from it without
// drawing again.
std::vector<Medida> Medidor::medir(Stage& stage,
                                   const std::function<bool(const Element&)>& isento) {
  stage_ = &stage;
  // Three times: what moved since the last call goes on resampled from its
  // upright drawing until it has held two frames, and is sharp from the
  // third, as a picture at rest.
  for (int i = 0; i < 3; ++i) desenhar(stage, true);
  std::vector<Element*> todos;
  coletar(stage, todos);
  std::vector<Medida> medidas;
  for (Element* e : todos) {
    // A faded element is skipped, as julgar is told the opacity of the text itself and not that of
    // its parents.
    if (isento(*e) || alfaEfetivo(*e) < 0.999) continue;
    if (auto* campo = dynamic_cast<TextField*>(e)) {
      if (campo->text().empty()) continue;
      // Worked out once, before the field is emptied, so that both readings cover the same pixels.
      const PixelRect box = pixels(*campo, 6);
      const Regiao com = ler(box);
      const std::string texto = campo->text();
      const int rolagem = campo->scrollV();
      campo->setText("");
      desenhar(stage, false);
      const Regiao sem = ler(box);
      campo->setText(texto);
      campo->setScrollV(rolagem);
      // Brings the words back into the target, which the next measurement reads first.
      desenhar(stage, false);
      const std::uint32_t cor = campo->color();
      Medida m = julgar(com.px, sem.px, &cor, 1);
      m.palavras = texto;
      m.onde = campo->path();
      // The root of the determinant is the mean scale of the transform: size 16 at scale 1.5
      // counts as 24 and needs 3.0 if regular.
      m.exigida =
          exigida(campo->style().size * std::sqrt(std::fabs(campo->worldTransform().determinant())),
                  campo->style().bold);
      medidas.push_back(std::move(m));
      continue;
    }
    auto* arte = dynamic_cast<Art*>(e);
    if (!arte || !arte->document()) continue;
    const std::filesystem::path arquivo = arte->document()->file();
    // The source is read from disk the first time a file is met; other pictures that use the same
    // file share it.
    auto [it, novo] = fontes_.try_emplace(arquivo.string());
    if (novo) {
      std::ifstream in(arquivo, std::ios::binary);
      std::stringstream s;
      s << in.rdbuf();
      it->second = s.str();
    }
    const std::string& svg = it->second;
    if (svg.find("<text") == std::string::npos) continue;
    const auto textos = textosDaArte(svg);
    Element* pai = arte->parent();
    for (std::size_t k = 0; k < textos.size(); ++k) {
      const TextoDaArte& t = textos[k];
      auto doc = semTexto(arquivo, svg, t, k);
      if (!doc || !pai) continue;
      const PixelRect box = pixels(*arte, 2);
      const Regiao com = ler(box);
      // The picture without these words takes its place, at its depth.
      std::vector<Element*> acima;
      // Gathered before the copy is added, so the copy is not among them. Raised one after another
      // in their old order, they end up above it and keep their order among themselves.
      for (std::size_t i = pai->indexOf(*arte) + 1; i < pai->numChildren(); ++i)
        acima.push_back(pai->childAt(i));
      auto troca = std::make_unique<Art>(doc, arte->localBounds());
      troca->setPosition(arte->x(), arte->y());
      troca->setScaleX(arte->scaleX());
      troca->setScaleY(arte->scaleY());
      troca->setRotation(arte->rotation());
      troca->setAlpha(arte->alpha());
      Element& posta = pai->addChild(std::move(troca));
      for (Element* a : acima) a->raise();
      arte->hide();
      desenhar(stage, false);
      const Regiao sem = ler(box);
      // The copy is gone after this, so `posta` must not be used again. The picture is shown and
      // drawn anew before the next text's first reading.
      posta.remove();
      arte->show();
      desenhar(stage, false);
      const double escala = std::sqrt(std::fabs(arte->worldTransform().determinant()));
      Medida m = julgar(com.px, sem.px, t.corLisa ? &t.cor : nullptr, t.opacidade,
                        t.comContorno ? &t.contorno : nullptr);
      m.palavras = t.palavras;
      m.onde = arte->path() + " (" + arquivo.filename().string() + ")";
      // The size in the file is in the picture's own units, so it is scaled to the stage before
      // the limit is chosen.
      m.exigida = exigida(t.tamanho * escala, t.negrito);
      medidas.push_back(std::move(m));
    }
  }
  return medidas;
}

}  // namespace golvix::contraste
