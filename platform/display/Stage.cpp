#include "platform/display/Stage.h"

#include "platform/display/Clip.h"
#include "platform/display/TextField.h"

namespace platform {

Stage::Stage() : Element(ElementKind::Container) {
  setName("stage");
  // The stage is its own stage; children find it when they are added.
  setStage(this);
}

Stage::~Stage() {
  playing_.clear();
  arrived_.clear();
  graveyard_.clear();
}

void Stage::bury(std::unique_ptr<Element> element) {
  graveyard_.push_back(std::move(element));
}

void Stage::collectRemoved() {
  // Destroying an element may bury more (a behaviour tearing down its own
  // elements), so loop until nothing is left.
  while (!graveyard_.empty()) {
    auto batch = std::move(graveyard_);
    graveyard_.clear();
    batch.clear();
  }
}

void Stage::clipArrived(Clip& clip) {
  arrived_.emplace_back(&clip);
}

std::vector<Ref<Clip>> Stage::takeArrivedClips() {
  std::vector<Ref<Clip>> out;
  out.swap(arrived_);
  return out;
}

namespace {
void collectPlaying(const Element& e, const std::unordered_set<Clip*>& playing,
                    std::vector<Ref<Clip>>& out) {
  for (std::size_t i = 0; i < e.numChildren(); ++i) {
    Element* c = e.childAt(i);
    if (c->kind() == ElementKind::Clip) {
      auto* clip = static_cast<Clip*>(c);
      if (playing.count(clip)) out.emplace_back(clip);
    }
    collectPlaying(*c, playing, out);
  }
}

/// Editable fields in display order; `reachable` is false inside subtrees kept
/// out of Tab traversal.
void collectFields(Element& e, bool reachable, std::vector<std::pair<TextField*, bool>>& out) {
  for (std::size_t i = 0; i < e.numChildren(); ++i) {
    Element* c = e.childAt(i);
    if (!c->visible() || !c->present()) continue;
    if (auto* f = dynamic_cast<TextField*>(c); f && f->editable()) out.emplace_back(f, reachable);
    collectFields(*c, reachable && c->tabChildren(), out);
  }
}
}  // namespace

std::vector<Ref<Clip>> Stage::playingClips() const {
  std::vector<Ref<Clip>> out;
  if (playing_.empty()) return out;
  out.reserve(playing_.size());
  collectPlaying(*this, playing_, out);
  return out;
}

void Stage::setFocus(TextField* field) {
  TextField* old = focus_.get();
  if (old == field) return;
  focus_ = Ref<TextField>(field);
  if (old) old->focusChanged(false);
  if (field) field->focusChanged(true);
  invalidate();
}

void Stage::focusNext(bool backwards) {
  std::vector<std::pair<TextField*, bool>> fields;
  collectFields(*this, true, fields);
  std::size_t n = fields.size();
  if (n == 0) return;
  TextField* cur = focus_.get();
  std::size_t at = n;
  for (std::size_t i = 0; i < n; ++i)
    if (fields[i].first == cur) at = i;
  // Walk on from where focus is now, even if that field is itself out of reach.
  for (std::size_t step = 1; step <= n; ++step) {
    std::size_t i = at == n ? (backwards ? n - step : step - 1)
                            : (backwards ? (at + n - step) % n : (at + step) % n);
    if (fields[i].second) {
      setFocus(fields[i].first);
      return;
    }
  }
}

void Stage::setFocusRectEnabled(bool v) {
  focusRect_ = v;
  invalidate();
}

void Stage::applyDisplaySettings(const DisplaySettings& s) {
  // Every screen applies the same settings when it starts: only a change redraws.
  if (s == settings_) return;
  settings_ = s;
  invalidate();
}

}  // namespace platform
