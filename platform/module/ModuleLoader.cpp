/*
 * Turns load requests into running screens. A request resolves its path, marks the slot and waits
 * in a queue; a later batch step fetches the parsed file, creates its behaviour, builds the
 * element tree, joins the two, hangs the tree in the slot and starts it. Parsed files and pictures
 * stay in two maps keyed by file path, which can also be filled ahead of time. The request number
 * kept in the slot tells whether a queued load is still wanted.
 */
#include "platform/module/ModuleLoader.h"

#include "platform/core/Log.h"
#include "platform/display/Art.h"
#include "platform/display/Clip.h"
#include "platform/display/ScrollBar.h"
#include "platform/display/ScrollPane.h"
#include "platform/display/Shape.h"
#include "platform/display/TextField.h"
#include "platform/module/BehaviourTable.h"
#include "platform/module/Module.h"
#include "platform/module/ModuleFile.h"
#include "platform/module/Runtime.h"
#include "platform/module/Slot.h"
#include "platform/render/SvgDocument.h"

namespace platform {
namespace {
// The root counts as depth 0, and both a child and a symbol add one, so depth 32 still builds and
// 33 is refused. A symbol that contains itself ends here instead of exhausting the stack.
constexpr int kMaxSymbolDepth = 32;
}

// The root is absolute and normalised because normalise() compares paths as text against it.
ModuleLoader::ModuleLoader(Runtime& runtime, std::filesystem::path assetsRoot)
    : runtime_(runtime), root_(std::filesystem::absolute(assetsRoot).lexically_normal()) {}

ModuleLoader::~ModuleLoader() = default;

// Works on the path's text, so the file need not exist. With root /game and fromDir /game/screens,
// "../ui/menu" gives "ui/menu", while "../../x" becomes /x, which is "../x" from the root, and
// gives "".
std::string ModuleLoader::normalise(std::string_view path,
                                    const std::filesystem::path& fromDir) const {
  if (path.empty() || path.find('\0') != std::string_view::npos) return {};
  std::filesystem::path p(std::string{path});
  // Joining an absolute path with / would discard fromDir altogether.
  if (p.is_absolute()) return {};
  auto full = (std::filesystem::absolute(fromDir) / p).lexically_normal();
  auto rel = full.lexically_relative(root_);
  if (rel.empty() || *rel.begin() == "..") return {};
  return rel.generic_string();
}

// Only records the work. A refused path is queued too, so its failure reaches the slot from
// complete() like other failures. A newer request overwrites the slot's number, which makes the
// older one stale.
void ModuleLoader::request(Slot& slot, std::string_view path,
                           const std::filesystem::path& fromDir) {
  Request r{Ref<Slot>(&slot), nextId_++, normalise(path, fromDir)};
  slot.request_ = r.id;
  slot.state_ = Slot::State::Loading;
  slot.path_ = r.path.empty() ? std::string(path) : r.path;
  if (r.path.empty()) logWarn("module path '", path, "' leaves the installation folder");
  queue_.push_back(std::move(r));
}

void ModuleLoader::completePending() {
  if (queue_.empty()) return;
  // The queue is emptied first because a module started by complete() may call request(). That new
  // entry waits for the next call and cannot disturb this loop.
  auto batch = std::move(queue_);
  queue_.clear();
  for (const auto& r : batch) complete(r);
}

// A null result is stored as well, so a picture that failed warns once and is not tried again,
// unlike a failed module file in data().
std::shared_ptr<const SvgDocument> ModuleLoader::svg(const std::filesystem::path& file) {
  auto it = svgs_.find(file);
  if (it != svgs_.end()) return it->second;
  std::string error;
  auto doc = SvgDocument::load(file, &error);
  if (!doc) logWarn("artwork ", file.string(), " not shown: ", error);
  svgs_.emplace(file, doc);
  return doc;
}

// Entries already present win, so pictures and data in use are not swapped. An adopted module is
// found later only if its file path equals the one data() is asked for.
void ModuleLoader::adopt(
    std::shared_ptr<const ModuleData> data,
    const std::map<std::filesystem::path, std::shared_ptr<const SvgDocument>>& svgs) {
  for (const auto& [file, doc] : svgs) svgs_.emplace(file, doc);
  if (data) cache_.emplace(data->file, std::move(data));
}

// Art is resolved through svg(), so modules that name the same picture file share one document. On
// a cache hit, error is left untouched.
std::shared_ptr<const ModuleData> ModuleLoader::data(const std::filesystem::path& file,
                                                     std::string* error) {
  auto it = cache_.find(file);
  if (it != cache_.end()) return it->second;
  auto parsed = parseModuleFile(
      file, [this](const std::filesystem::path& f) { return svg(f); }, error);
  // Failures are not kept: a file put right while the game runs loads next time.
  if (parsed) cache_.emplace(file, parsed);
  return parsed;
}

void ModuleLoader::complete(const Request& r) {
  Slot* slot = r.slot.get();
  if (!slot || slot->request_ != r.id) return;  // unloaded or asked again meanwhile
  auto failed = [&](const std::string& why) {
    logWarn("module '", slot->path_, "' not loaded: ", why);
    slot->finishLoad(false);
  };
  if (r.path.empty()) return failed("bad path");
  // The extension is added to the text, so "ui/v1.2" becomes "ui/v1.2.json" and keeps its dot.
  auto file = root_ / (r.path + ".json");
  std::string error;
  auto moduleData = data(file, &error);
  if (!moduleData) return failed(error);
  auto behaviour = runtime_.behaviours().create(moduleData->behaviour);
  if (!behaviour) return failed("no behaviour '" + moduleData->behaviour + "'");
  auto rootElement = build(*moduleData, moduleData->root);
  if (!rootElement) return failed("cannot build its elements");
  // Replaces a name given in the file: "ui/menu" is named "menu".
  rootElement->setName(std::filesystem::path(r.path).filename().string());

  Module& m = *behaviour;
  // These are set before prepare(), so that it already finds its element, runtime, paths and data.
  m.root_ = rootElement.get();
  m.runtime_ = &runtime_;
  m.path_ = r.path;
  m.dir_ = file.parent_path();
  m.data_ = moduleData;
  // Up to here the slot's children are unchanged; on failure the new tree and behaviour are simply
  // destroyed on return.
  if (std::string why; !m.prepare(&why)) return failed(why);
  rootElement->bindBehaviour(std::move(behaviour));
  slot->addChild(std::move(rootElement));
  slot->request_ = 0;
  // Set before start(), so start-up code sees a loaded slot.
  slot->state_ = Slot::State::Loaded;
  // The start-up may unload the module again; the slot's notice still comes.
  Ref<Slot> alive(slot);
  if (!m.unloaded()) m.start();
  if (Slot* s = alive.get()) s->finishLoad(true);
}

// The caller owns the result, which is not yet in a tree. An unknown name gives null and a
// warning.
std::unique_ptr<Element> ModuleLoader::createSymbol(const ModuleData& data, std::string_view name) {
  auto it = data.library.find(name);
  if (it == data.library.end()) {
    logWarn("module ", data.file.filename().string(), " has no symbol '", name, "'");
    return nullptr;
  }
  auto e = buildDepth(data, it->second, 0);
  return e;
}

std::unique_ptr<Element> ModuleLoader::build(const ModuleData& data, const ElementDef& def) {
  return buildDepth(data, def, 0);
}

// Builds the element first and applies the definition's own settings last, so the place of use
// overrides the symbol. If a symbol sets x to 10 and its use sets 50, the result is 50; an alpha
// the use leaves out stays as the symbol had it. One child that cannot be built makes the whole
// tree null.
std::unique_ptr<Element> ModuleLoader::buildDepth(const ModuleData& data, const ElementDef& def,
                                                  int depth) {
  if (depth > kMaxSymbolDepth) {
    logError("module ", data.file.filename().string(), ": symbols nest too deep (a loop?)");
    return nullptr;
  }
  std::unique_ptr<Element> e;
  // A use of a symbol takes its kind, size and children from the library entry; those fields of
  // def are not read.
  if (!def.symbol.empty()) {
    auto it = data.library.find(def.symbol);
    if (it == data.library.end()) return nullptr;
    e = buildDepth(data, it->second, depth + 1);
    if (!e) return nullptr;
  } else {
    switch (def.kind) {
      case ElementKind::Art:
        e = std::make_unique<Art>(def.art, def.artBox);
        break;
      case ElementKind::Shape:
        e = std::make_unique<Shape>(def.width, def.height, def.fill, def.fillAlpha, def.radius);
        break;
      case ElementKind::Text:
      case ElementKind::Input: {
        auto f = std::make_unique<TextField>(def.kind == ElementKind::Input);
        f->setStyle(def.style);
        f->setSize(def.width, def.height);
        f->setMultiline(def.multiline);
        f->setWrap(def.wrap);
        if (def.kind == ElementKind::Input) {
          f->setRestrict(def.restrict);
          f->setMaxChars(def.maxChars);
          f->setReadOnly(def.readOnly);
        }
        f->setBackground(def.background);
        f->setBorder(def.border);
        f->setText(def.text);
        e = std::move(f);
        break;
      }
      case ElementKind::ScrollBar:
        e = std::make_unique<ScrollBar>(def.width, def.height);
        break;
      case ElementKind::ScrollPane:
        e = std::make_unique<ScrollPane>(def.width, def.height);
        break;
      default: {
        auto clip = def.timeline ? std::make_unique<Clip>(def.timeline) : std::make_unique<Clip>();
        Clip& c = *clip;
        for (const auto& childDef : def.children) {
          auto child = buildDepth(data, childDef, depth + 1);
          if (!child) return nullptr;
          // A negative index means no track. The track is passed by address in the timeline's
          // list, not as a copy.
          if (childDef.trackIndex >= 0 && def.timeline)
            child->setTrack(&def.timeline->tracks[static_cast<std::size_t>(childDef.trackIndex)]);
          c.addChild(std::move(child));
        }
        // Scroll bars bind to the field they name among their siblings.
        for (std::size_t i = 0; i < c.numChildren(); ++i) {
          if (auto* bar = dynamic_cast<ScrollBar*>(c.childAt(i))) {
            // A bar's own target wins; if it is empty, the target of its symbol is used, one level
            // deep. The find needs no check because building that child already found the symbol.
            const auto& target = def.children[i].target.empty() && !def.children[i].symbol.empty()
                                     ? data.library.find(def.children[i].symbol)->second.target
                                     : def.children[i].target;
            auto* field = dynamic_cast<TextField*>(c.child(target));
            if (field)
              bar->bind(field, field);
            else
              logWarn("scroll bar '", c.childAt(i)->name(), "' finds no text field '", target, "'");
          }
        }
        c.applyTracks();
        e = std::move(clip);
        break;
      }
    }
  }
  if (!def.name.empty()) e->setName(def.name);
  // Unset values are skipped, but a given zero or false is applied.
  if (def.x) e->setX(*def.x);
  if (def.y) e->setY(*def.y);
  if (def.scaleX) e->setScaleX(*def.scaleX);
  if (def.scaleY) e->setScaleY(*def.scaleY);
  if (def.rotation) e->setRotation(*def.rotation);
  if (def.alpha) e->setAlpha(*def.alpha);
  if (def.visible) e->setVisible(*def.visible);
  if (def.mouse) e->setMouseEnabled(*def.mouse);
  if (def.hand) e->setHandCursor(*def.hand);
  return e;
}

}  // namespace platform
