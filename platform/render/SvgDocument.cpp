#include "platform/render/SvgDocument.h"

#include <cctype>
#include <cmath>
#include <fstream>
#include <iterator>
#include <list>
#include <locale>
#include <mutex>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/render/DrawingLibrary.h"
#include "platform/render/RasterFile.h"
#include "platform/render/Rasterize.h"

namespace platform {

namespace {

// The files' bytes of the documents kept parsed: about two backdrops. Once
// drawn, a picture is read back from the kept ones; a document is parsed
// again only for a size it was not drawn at.
constexpr std::size_t kParsedBudget = 48 * 1024;

struct Parsed {
  std::mutex lock;
  std::list<const SvgDocument*> recent;  ///< most recently drawn first
  std::size_t bytes = 0;
};

Parsed& parsed() {
  static Parsed* p = new Parsed;  // outlives every document, at exit too
  return *p;
}

// The folder of the game's fonts for artwork text, applied when the drawing
// libraries are first needed: a start that draws nothing never loads them.
struct ArtFonts {
  std::mutex lock;
  std::filesystem::path dir;
  bool applied = false;
};

ArtFonts& artFonts() {
  static ArtFonts* f = new ArtFonts;
  return *f;
}

void applyArtFonts() {
  ArtFonts& f = artFonts();
  std::lock_guard<std::mutex> guard(f.lock);
  if (f.applied || f.dir.empty()) return;
  f.applied = true;
  // The artwork uses the game's own fonts only: a configuration of just those
  // starts faster and smaller than the system's, and looks the same everywhere.
  FcConfig* config = drawing().FcConfigCreate();
  if (!config) return;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(f.dir, ec)) {
    auto ext = entry.path().extension().string();
    if (ext != ".ttf" && ext != ".otf") continue;
    auto p = entry.path().string();
    if (!drawing().FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(p.c_str())))
      logWarn("cannot add font ", p);
  }
  if (!drawing().FcConfigSetCurrent(config)) logWarn("cannot use the game's fonts for artwork");
  drawing().FcConfigDestroy(config);  // the current configuration keeps its own reference
}

RsvgHandle* parse(const std::filesystem::path& file, std::string* error) {
  if (!drawingLibrary(error)) return nullptr;
  applyArtFonts();
  GError* err = nullptr;
  RsvgHandle* h = drawing().rsvg_handle_new_from_file(file.c_str(), &err);
  if (!h && error) *error = err ? err->message : "cannot read";
  if (err) drawing().g_error_free(err);
  return h;
}

}  // namespace

std::optional<Rect> statedViewBox(std::string_view text) {
  // Past the XML declaration, comments and a doctype to the root's start tag.
  std::size_t at = 0;
  for (;;) {
    at = text.find('<', at);
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view rest = text.substr(at);
    if (rest.substr(0, 4) == "<!--") {
      at = text.find("-->", at);
      if (at == std::string_view::npos) return std::nullopt;
      continue;
    }
    if (rest.substr(0, 2) == "<?" || rest.substr(0, 2) == "<!") {
      ++at;
      continue;
    }
    break;
  }
  std::string_view tag = text.substr(at);
  if (tag.substr(0, 4) != "<svg" || tag.size() < 5 ||
      !std::isspace(static_cast<unsigned char>(tag[4])))
    return std::nullopt;
  // The start tag's attributes, quotes honoured: a '>' inside a value ends nothing.
  std::size_t i = 4;
  while (i < tag.size() && tag[i] != '>') {
    while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
    std::size_t nameAt = i;
    while (i < tag.size() && tag[i] != '=' && tag[i] != '>' &&
           !std::isspace(static_cast<unsigned char>(tag[i])))
      ++i;
    std::string_view name = tag.substr(nameAt, i - nameAt);
    while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
    if (i >= tag.size() || tag[i] != '=') {
      if (name.empty() && i < tag.size() && tag[i] != '>') ++i;
      continue;
    }
    ++i;
    while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
    if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) return std::nullopt;
    char quote = tag[i++];
    std::size_t end = tag.find(quote, i);
    if (end == std::string_view::npos) return std::nullopt;
    std::string value(tag.substr(i, end - i));
    i = end + 1;
    if (name != "viewBox") continue;
    for (char& c : value)
      if (c == ',') c = ' ';
    std::istringstream in(value);
    in.imbue(std::locale::classic());
    double v[4];
    for (double& x : v)
      if (!(in >> x) || !std::isfinite(x)) return std::nullopt;
    std::string more;
    if (in >> more || v[2] <= 0 || v[3] <= 0) return std::nullopt;
    return Rect{v[0], v[1], v[2], v[3]};
  }
  return std::nullopt;
}

std::shared_ptr<const SvgDocument> SvgDocument::load(const std::filesystem::path& file,
                                                     std::string* error) {
  std::ifstream in(file, std::ios::binary);
  std::string text;
  if (in) text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (!in && !in.eof()) {
    if (error) *error = "cannot read " + file.string();
    return nullptr;
  }
  // Most pictures state their extent at the top: then nothing is parsed until
  // one has to be drawn, which a start whose pictures are all kept never does.
  if (auto box = statedViewBox(text))
    return std::shared_ptr<const SvgDocument>(
        new SvgDocument(*box, file, text.size(), fingerprint(text)));
  if (!drawingLibrary(error)) return nullptr;
  RsvgHandle* h = parse(file, error);
  if (!h) return nullptr;
  gboolean hasW = false, hasH = false, hasVb = false;
  RsvgLength w{}, hh{};
  RsvgRectangle vb{};
  drawing().rsvg_handle_get_intrinsic_dimensions(h, &hasW, &w, &hasH, &hh, &hasVb, &vb);
  Rect box;
  if (hasVb) {
    box = {vb.x, vb.y, vb.width, vb.height};
  } else if (hasW && hasH && w.unit == RSVG_UNIT_PX && hh.unit == RSVG_UNIT_PX) {
    box = {0, 0, w.length, hh.length};
  } else {
    double pw = 0, ph = 0;
    if (drawing().rsvg_handle_get_intrinsic_size_in_pixels(h, &pw, &ph)) box = {0, 0, pw, ph};
  }
  if (box.empty()) {
    if (error) *error = "no viewBox or size";
    drawing().g_object_unref(h);
    return nullptr;
  }
  std::shared_ptr<const SvgDocument> doc(
      new SvgDocument(box, file, text.size(), fingerprint(text)));
  std::lock_guard<std::mutex> guard(parsed().lock);
  doc->touch(h);  // about to be drawn, most likely
  return doc;
}

void SvgDocument::touch(RsvgHandle* handle) const {
  Parsed& p = parsed();
  if (handle_) {
    p.recent.remove(this);
  } else {
    handle_ = handle;
    p.bytes += bytes_;
  }
  p.recent.push_front(this);
  while (p.bytes > kParsedBudget && p.recent.size() > 1) {
    const SvgDocument* last = p.recent.back();
    p.recent.pop_back();
    drawing().g_object_unref(last->handle_);
    last->handle_ = nullptr;
    p.bytes -= last->bytes_;
  }
}

SvgDocument::~SvgDocument() {
  Parsed& p = parsed();
  std::lock_guard<std::mutex> guard(p.lock);
  if (!handle_) return;
  p.recent.remove(this);
  p.bytes -= bytes_;
  drawing().g_object_unref(handle_);
}

std::size_t SvgDocument::parsedCount() {
  std::lock_guard<std::mutex> guard(parsed().lock);
  return parsed().recent.size();
}

bool SvgDocument::draw(cairo_t* cr) const {
  // Held for the drawing, so that another thread's draw letting the parsed
  // form go does not pull it away; different documents draw side by side.
  RsvgHandle* h = nullptr;
  {
    std::lock_guard<std::mutex> guard(parsed().lock);
    if (handle_) {
      touch(handle_);
      h = static_cast<RsvgHandle*>(drawing().objectRef(handle_));
    }
  }
  if (!h) {
    std::string error;
    RsvgHandle* fresh = parse(file_, &error);
    if (!fresh) {
      logWarn("cannot draw ", file_.string(), ": ", error);
      return false;
    }
    std::lock_guard<std::mutex> guard(parsed().lock);
    if (handle_) drawing().g_object_unref(fresh);  // parsed meanwhile elsewhere
    touch(handle_ ? handle_ : fresh);
    h = static_cast<RsvgHandle*>(drawing().objectRef(handle_));
  }
  RsvgRectangle viewport{viewBox_.x, viewBox_.y, viewBox_.w, viewBox_.h};
  GError* err = nullptr;
  bool ok = drawing().rsvg_handle_render_document(h, cr, &viewport, &err);
  drawing().g_object_unref(h);
  if (!ok) {
    logWarn("cannot draw ", file_.string(), ": ", err ? err->message : "unknown error");
    if (err) drawing().g_error_free(err);
  }
  return ok;
}

void SvgDocument::registerFonts(const std::filesystem::path& fontsDir) {
  {
    ArtFonts& f = artFonts();
    std::lock_guard<std::mutex> guard(f.lock);
    if (f.dir == fontsDir) return;
    f.dir = fontsDir;
    f.applied = false;
  }
  // Already drawing: from now on. Otherwise with the first picture drawn.
  if (drawingLibraryOpen()) applyArtFonts();
}
void* SvgDocument::shareTextFonts(void* fonts) {
  // librsvg draws text with Pango, which keeps a font map per thread.
  const DrawingLibrary* dl = drawingLibrary();
  if (!dl) return nullptr;
  if (!fonts) {
    void* map = dl->pango_cairo_font_map_new();
    dl->pango_cairo_font_map_set_default(map);  // takes its own reference
    return map;
  }
  dl->pango_cairo_font_map_set_default(fonts);
  dl->g_object_unref(fonts);
  return nullptr;
}

}  // namespace platform
