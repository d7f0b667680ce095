#include "platform/app/Prewarm.h"

#include <algorithm>

#include "platform/display/Geometry.h"
#include "platform/module/ModuleFile.h"
#include "platform/module/ModuleLoader.h"
#include "platform/render/Compositor.h"
#include "platform/render/Rasterize.h"
#include "platform/render/SvgDocument.h"

namespace platform {

Prewarm::Prewarm(std::filesystem::path assets, std::string module, int width, int height)
    : assets_(std::filesystem::absolute(assets).lexically_normal()),
      module_(std::move(module)),
      width_(width),
      height_(height) {
  thread_ = std::thread([this] { run(); });
}

Prewarm::~Prewarm() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

void Prewarm::run() {
  SvgDocument::registerFonts(assets_ / "fonts");
  textFonts_ = SvgDocument::shareTextFonts(nullptr);
  std::string error;
  auto resolve = [this](const std::filesystem::path& f) -> std::shared_ptr<const SvgDocument> {
    auto it = svgs_.find(f);
    if (it != svgs_.end()) return it->second;
    auto doc = SvgDocument::load(f);
    svgs_.emplace(f, doc);
    return doc;
  };
  data_ = parseModuleFile(assets_ / (module_ + ".json"), resolve, &error);
  // Failures are left for the loader to meet again and report on the main thread.
  if (!data_) svgs_.clear();
  // Biggest first: the backdrop costs most and shows on the first frame. Once
  // the window is ready, the rest is left to be drawn when it is needed.
  std::vector<const SvgDocument*> docs;
  for (const auto& [file, doc] : svgs_)
    if (doc) docs.push_back(doc.get());
  std::sort(docs.begin(), docs.end(), [](const SvgDocument* a, const SvgDocument* b) {
    return a->viewBox().w * a->viewBox().h > b->viewBox().w * b->viewBox().h;
  });
  Affine toWindow = Affine::scale(width_ / 800.0, height_ / 600.0);
  for (const SvgDocument* doc : docs) {
    if (width_ <= 0) break;  // nothing will be drawn
    if (stop_) break;
    if (auto r = rasterizeSvg(*doc, toWindow))
      rasters_.emplace_back(Compositor::artKey(*doc, toWindow), r);
  }
}

void Prewarm::deliver(ModuleLoader& loader, Compositor* compositor, int width, int height) {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  // The fonts the thread loaded for artwork text serve this thread from now on.
  SvgDocument::shareTextFonts(textFonts_);
  textFonts_ = nullptr;
  loader.adopt(data_, svgs_);
  if (compositor && width == width_ && height == height_)
    for (auto& [key, r] : rasters_) compositor->adopt(width, height, key, r);
  rasters_.clear();
}

}  // namespace platform
