#include "platform/render/SvgDocument.h"

#include <cairo.h>
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <librsvg/rsvg.h>

#include <list>
#include <mutex>

#include "platform/core/Log.h"

namespace platform {

namespace {

// The files' bytes of the documents kept parsed: a screen's worth, the largest
// screens' backdrops among them.
constexpr std::size_t kParsedBudget = 192 * 1024;

struct Parsed {
  std::mutex lock;
  std::list<const SvgDocument*> recent;  ///< most recently drawn first
  std::size_t bytes = 0;
};

Parsed& parsed() {
  static Parsed* p = new Parsed;  // outlives every document, at exit too
  return *p;
}

RsvgHandle* parse(const std::filesystem::path& file, std::string* error) {
  GError* err = nullptr;
  RsvgHandle* h = rsvg_handle_new_from_file(file.c_str(), &err);
  if (!h && error) *error = err ? err->message : "cannot read";
  if (err) g_error_free(err);
  return h;
}

}  // namespace

std::shared_ptr<const SvgDocument> SvgDocument::load(const std::filesystem::path& file,
                                                     std::string* error) {
  RsvgHandle* h = parse(file, error);
  if (!h) return nullptr;
  gboolean hasW = false, hasH = false, hasVb = false;
  RsvgLength w{}, hh{};
  RsvgRectangle vb{};
  rsvg_handle_get_intrinsic_dimensions(h, &hasW, &w, &hasH, &hh, &hasVb, &vb);
  Rect box;
  if (hasVb) {
    box = {vb.x, vb.y, vb.width, vb.height};
  } else if (hasW && hasH && w.unit == RSVG_UNIT_PX && hh.unit == RSVG_UNIT_PX) {
    box = {0, 0, w.length, hh.length};
  } else {
    double pw = 0, ph = 0;
    if (rsvg_handle_get_intrinsic_size_in_pixels(h, &pw, &ph)) box = {0, 0, pw, ph};
  }
  if (box.empty()) {
    if (error) *error = "no viewBox or size";
    g_object_unref(h);
    return nullptr;
  }
  std::error_code ec;
  std::size_t bytes = std::filesystem::file_size(file, ec);
  std::shared_ptr<const SvgDocument> doc(new SvgDocument(box, file, ec ? 4096 : bytes));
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
    g_object_unref(last->handle_);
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
  g_object_unref(handle_);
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
      h = static_cast<RsvgHandle*>(g_object_ref(handle_));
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
    if (handle_) g_object_unref(fresh);  // parsed meanwhile elsewhere
    touch(handle_ ? handle_ : fresh);
    h = static_cast<RsvgHandle*>(g_object_ref(handle_));
  }
  RsvgRectangle viewport{viewBox_.x, viewBox_.y, viewBox_.w, viewBox_.h};
  GError* err = nullptr;
  bool ok = rsvg_handle_render_document(h, cr, &viewport, &err);
  g_object_unref(h);
  if (!ok) {
    logWarn("cannot draw ", file_.string(), ": ", err ? err->message : "unknown error");
    if (err) g_error_free(err);
  }
  return ok;
}

void SvgDocument::registerFonts(const std::filesystem::path& fontsDir) {
  // The artwork uses the game's own fonts only: a configuration of just those
  // starts faster and smaller than the system's, and looks the same everywhere.
  FcConfig* config = FcConfigCreate();
  if (!config) return;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(fontsDir, ec)) {
    auto ext = entry.path().extension().string();
    if (ext != ".ttf" && ext != ".otf") continue;
    auto p = entry.path().string();
    if (!FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(p.c_str())))
      logWarn("cannot add font ", p);
  }
  if (!FcConfigSetCurrent(config)) logWarn("cannot use the game's fonts for artwork");
  FcConfigDestroy(config);  // the current configuration keeps its own reference
}
void* SvgDocument::shareTextFonts(void* fonts) {
  // librsvg draws text with Pango, which keeps a font map per thread. Pango is
  // loaded with librsvg; its two calls are looked up rather than linked, which
  // would need Pango's development files only for this.
  using NewMap = void* (*)();
  using SetDefault = void (*)(void*);
  static auto newMap = reinterpret_cast<NewMap>(dlsym(RTLD_DEFAULT, "pango_cairo_font_map_new"));
  static auto setDefault =
      reinterpret_cast<SetDefault>(dlsym(RTLD_DEFAULT, "pango_cairo_font_map_set_default"));
  if (!newMap || !setDefault) return nullptr;
  if (!fonts) {
    void* map = newMap();
    setDefault(map);  // takes its own reference
    return map;
  }
  setDefault(fonts);
  g_object_unref(fonts);
  return nullptr;
}

}  // namespace platform
