#include "platform/app/Prewarm.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/module/ModuleFile.h"
#include "platform/module/ModuleLoader.h"
#include "platform/render/Compositor.h"
#include "platform/render/KeptPictures.h"
#include "platform/render/PixelImage.h"
#include "platform/render/RasterFile.h"
#include "platform/render/Rasterize.h"
#include "platform/render/SvgDocument.h"

namespace platform {

namespace {

/// The art files a module file names, those with the largest stated viewBox
/// first: the backdrop is the slowest to draw and shows on the first frame, so
/// it is read and handed to the drawers before the small pictures.
std::vector<std::filesystem::path> artLargestFirst(const std::string& text,
                                                   const std::filesystem::path& file) {
  using nlohmann::json;
  json root = json::parse(text, nullptr, false);
  std::map<std::filesystem::path, double> area;
  // A walk with a list of its own: the file is not checked yet, and may nest deep.
  std::vector<const json*> todo{&root};
  while (!todo.empty()) {
    const json* j = todo.back();
    todo.pop_back();
    if (j->is_array()) {
      for (const json& c : *j) todo.push_back(&c);
      continue;
    }
    if (!j->is_object()) continue;
    for (const auto& [key, value] : j->items()) todo.push_back(&value);
    auto art = j->find("art");
    if (art == j->end() || !art->is_string()) continue;
    double a = 0;
    if (auto box = j->find("viewBox"); box != j->end() && box->is_array() && box->size() == 4 &&
                                       (*box)[2].is_number() && (*box)[3].is_number())
      a = (*box)[2].get<double>() * (*box)[3].get<double>();
    double& kept = area[(file.parent_path() / art->get<std::string>()).lexically_normal()];
    kept = std::max(kept, a);
  }
  std::vector<std::pair<double, std::filesystem::path>> order;
  for (auto& [path, a] : area) order.emplace_back(a, path);
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& x, const auto& y) { return x.first > y.first; });
  std::vector<std::filesystem::path> paths;
  for (auto& [a, path] : order) paths.push_back(std::move(path));
  return paths;
}

std::string readBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  if (in) text << in.rdbuf();
  return text.str();
}

std::string hex(std::uint64_t v) {
  char s[17];
  std::snprintf(s, sizeof s, "%016llx", static_cast<unsigned long long>(v));
  return s;
}

constexpr const char* kKeptExtension = ".raster";
// One for the window, whatever its size: another size replaces it.
constexpr const char* kFrameFile = "window.frame";

}  // namespace

Prewarm::Prewarm(std::filesystem::path assets, std::string module, int width, int height,
                 bool keepAspect, std::filesystem::path keptDir, KeptPictures* kept)
    : assets_(std::filesystem::absolute(assets).lexically_normal()),
      module_(std::move(module)),
      width_(width),
      height_(height),
      keepAspect_(keepAspect),
      keptDir_(std::move(keptDir)),
      kept_(kept) {
  frameRead_ = width_ <= 0 || keptDir_.empty();
  // As the compositor places the stage, so that what is drawn here is found there.
  double fx = width / 800.0, fy = height / 600.0, s = std::min(fx, fy);
  toWindow_ = keepAspect ? Affine::scale(s, s) : Affine::scale(fx, fy);
  reader_ = std::thread([this] { read(); });
  if (width_ > 0) drawer_ = std::thread([this] { draw(drawerFonts_); });
}

Prewarm::~Prewarm() {
  finish();
}

void Prewarm::finish() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    stop_ = true;
  }
  more_.notify_all();
  if (reader_.joinable()) reader_.join();
  if (drawer_.joinable()) drawer_.join();
}

void Prewarm::read() {
  const std::filesystem::path file = assets_ / (module_ + ".json");
  // A file missing or unreadable reads as empty, which the parse refuses.
  const std::string text = readBytes(file);
  // What draws the pictures, told without loading the drawing libraries.
  const std::string program = frameRead_ ? ""
                              : kept_    ? kept_->stamp()
                                         : drawnByStamp(assets_ / "fonts");
  if (!frameRead_) {
    // First of all: the window may show it as soon as it opens.
    KeptFrame frame;
    frame.file = keptDir_ / kFrameFile;
    frame.key = "first frame " + std::to_string(width_) + "x" + std::to_string(height_);
    frame.key.append(keepAspect_ ? " at its shape" : " filled")
        .append("; module ")
        .append(hex(fingerprint(text)))
        .append("; ")
        .append(program);
    frame.kept = readRasterFile(frame.file, frame.key);
    std::lock_guard<std::mutex> guard(lock_);
    frame_ = std::move(frame);
    frameRead_ = true;
  }
  more_.notify_all();
  {
    // With a frame to show first, the drawing libraries load once the window
    // has it: loading them beside SDL's own start slows both.
    std::unique_lock<std::mutex> guard(lock_);
    if (frame_.kept) more_.wait(guard, [this] { return stop_ || windowReady_; });
  }
  SvgDocument::registerFonts(assets_ / "fonts");
  std::string error;
  auto resolve = [&](const std::filesystem::path& f) -> std::shared_ptr<const SvgDocument> {
    auto it = svgs_.find(f);
    if (it != svgs_.end()) return it->second;
    auto doc = SvgDocument::load(f);
    svgs_.emplace(f, doc);
    if (doc && width_ > 0) {
      Job job{doc.get(), Compositor::artKey(*doc, toWindow_), Compositor::keptKey(*doc, toWindow_)};
      std::lock_guard<std::mutex> guard(lock_);
      toDraw_.push_back(std::move(job));
      more_.notify_all();
    }
    return doc;
  };
  for (const auto& art : artLargestFirst(text, file)) resolve(art);
  data_ = parseModuleText(text, file, resolve, &error);
  {
    std::lock_guard<std::mutex> guard(lock_);
    allRead_ = true;
    // Failures are left for the loader to meet again and report on the main thread.
    if (!data_) toDraw_.clear();
  }
  more_.notify_all();
  if (!keptDir_.empty()) forgetPictures();
  if (data_) draw(readerFonts_);
}

void Prewarm::forgetPictures() {
  // Pictures an older build kept beside the frame: they are kept with all the
  // others now.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(keptDir_, ec)) {
    bool kept = entry.path().extension() == kKeptExtension;
    bool part = entry.path().extension() == ".part";
    if (part) {
      // Left by a start that stopped halfway, unless another start is writing it now.
      std::error_code old;
      auto age = std::filesystem::file_time_type::clock::now() -
                 std::filesystem::last_write_time(entry.path(), old);
      if (old || age < std::chrono::minutes(10)) continue;
    }
    if (kept || part) std::filesystem::remove(entry.path(), ec);
  }
}

void Prewarm::draw(void*& fonts) {
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> guard(lock_);
      more_.wait(guard, [this] { return stop_ || allRead_ || !toDraw_.empty(); });
      if (stop_ || toDraw_.empty()) return;
      // Biggest first: the backdrop costs most and shows on the first frame.
      auto biggest =
          std::max_element(toDraw_.begin(), toDraw_.end(), [](const Job& a, const Job& b) {
            return a.doc->viewBox().w * a.doc->viewBox().h <
                   b.doc->viewBox().w * b.doc->viewBox().h;
          });
      job = std::move(*biggest);
      toDraw_.erase(biggest);
      ++drawing_;
    }
    RasterPtr r;
    if (kept_) r = kept_->find(job.keptKey);
    if (!r) {
      // Text in artwork keeps its fonts per thread, made when the thread first
      // draws: a start whose pictures are all kept loads no drawing library.
      if (!fonts) fonts = SvgDocument::shareTextFonts(nullptr);
      r = rasterizeSvg(*job.doc, toWindow_);
      if (kept_) kept_->keep(job.keptKey, r);
    }
    {
      std::lock_guard<std::mutex> guard(lock_);
      if (r) rasters_.emplace_back(std::move(job.key), r);
      --drawing_;
    }
    more_.notify_all();
  }
}

void Prewarm::drawAll() {
  std::unique_lock<std::mutex> guard(lock_);
  windowReady_ = true;
  more_.notify_all();
  more_.wait(guard, [this] { return stop_ || (allRead_ && toDraw_.empty() && drawing_ == 0); });
}

KeptFrame Prewarm::keptFrame() {
  std::unique_lock<std::mutex> guard(lock_);
  more_.wait(guard, [this] { return stop_ || frameRead_; });
  return frame_;
}

void Prewarm::windowReady(bool showsKeptFrame) {
  std::lock_guard<std::mutex> guard(lock_);
  windowReady_ = true;
  showsKeptFrame_ = showsKeptFrame;
  more_.notify_all();
}

bool KeptFrame::matches(const PixelView& shown) const {
  return kept && samePixels(kept->pixels.view(), shown);
}

bool KeptFrame::keep(const PixelView& shown) const {
  if (file.empty() || shown.width <= 0 || shown.height <= 0) return false;
  PixelImage copy(shown.width, shown.height, false);
  if (!copy) return false;
  copyPixels(shown, copy.view());
  Raster r(std::move(copy), 0, 0);
  r.opaque = true;
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  return writeRasterFile(file, key, r);
}

void Prewarm::deliver(ModuleLoader& loader, Compositor* compositor, int width, int height) {
  // While the window shows the kept frame, nothing is waiting for the first
  // one drawn: the threads finish the first screen, which they then keep.
  // Otherwise what is being drawn is finished, and the rest is drawn when needed.
  if (showsKeptFrame_) drawAll();
  finish();
  // The fonts the threads loaded for artwork text serve this thread from now on.
  for (void*& fonts : {std::ref(drawerFonts_), std::ref(readerFonts_)})
    if (fonts) SvgDocument::shareTextFonts(std::exchange(fonts, nullptr));
  if (!data_) svgs_.clear();
  loader.adopt(data_, svgs_);
  if (compositor && width == width_ && height == height_)
    for (auto& [key, r] : rasters_) compositor->adopt(width, height, key, r);
  rasters_.clear();
}

}  // namespace platform
