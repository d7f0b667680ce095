#include "platform/app/Prewarm.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "platform/module/ModuleFile.h"
#include "platform/module/ModuleLoader.h"
#include "platform/render/Compositor.h"
#include "platform/render/Rasterize.h"
#include "platform/render/SvgDocument.h"

namespace platform {

Prewarm::Prewarm(std::filesystem::path assets, std::string module, int width, int height,
                 bool keepAspect)
    : assets_(std::filesystem::absolute(assets).lexically_normal()),
      module_(std::move(module)),
      width_(width),
      height_(height) {
  // As the compositor places the stage, so that what is drawn here is found there.
  double fx = width / 800.0, fy = height / 600.0, s = std::min(fx, fy);
  toWindow_ = keepAspect ? Affine::scale(s, s) : Affine::scale(fx, fy);
  reader_ = std::thread([this] { read(); });
  if (width_ > 0) drawer_ = std::thread([this] { draw(true); });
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
  SvgDocument::registerFonts(assets_ / "fonts");
  readerFonts_ = SvgDocument::shareTextFonts(nullptr);
  std::string error;
  auto resolve = [this](const std::filesystem::path& f) -> std::shared_ptr<const SvgDocument> {
    auto it = svgs_.find(f);
    if (it != svgs_.end()) return it->second;
    auto doc = SvgDocument::load(f);
    svgs_.emplace(f, doc);
    if (doc && width_ > 0) {
      std::lock_guard<std::mutex> guard(lock_);
      toDraw_.push_back(doc.get());
      more_.notify_all();
    }
    return doc;
  };
  data_ = parseModuleFile(assets_ / (module_ + ".json"), resolve, &error);
  {
    std::lock_guard<std::mutex> guard(lock_);
    allRead_ = true;
    // Failures are left for the loader to meet again and report on the main thread.
    if (!data_) toDraw_.clear();
  }
  more_.notify_all();
  if (data_) draw(false);
}

void Prewarm::draw(bool ownFonts) {
  // Text in artwork keeps its fonts per thread: the drawer has fonts of its own.
  if (ownFonts) drawerFonts_ = SvgDocument::shareTextFonts(nullptr);
  for (;;) {
    const SvgDocument* doc = nullptr;
    {
      std::unique_lock<std::mutex> guard(lock_);
      more_.wait(guard, [this] { return stop_ || allRead_ || !toDraw_.empty(); });
      if (stop_ || toDraw_.empty()) return;
      // Biggest first: the backdrop costs most and shows on the first frame.
      auto biggest = std::max_element(
          toDraw_.begin(), toDraw_.end(), [](const SvgDocument* a, const SvgDocument* b) {
            return a->viewBox().w * a->viewBox().h < b->viewBox().w * b->viewBox().h;
          });
      doc = *biggest;
      toDraw_.erase(biggest);
    }
    if (auto r = rasterizeSvg(*doc, toWindow_)) {
      std::lock_guard<std::mutex> guard(lock_);
      rasters_.emplace_back(Compositor::artKey(*doc, toWindow_), r);
    }
  }
}

void Prewarm::deliver(ModuleLoader& loader, Compositor* compositor, int width, int height) {
  // What is being drawn is finished; the rest is left to be drawn when needed.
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
