/*
 * Keeps the state shared by the whole display tree: keyboard focus, key handlers and shortcuts,
 * playing clips, and removed elements waiting to be destroyed. Changes made while handlers run are
 * only recorded, in keyStateChanged_, version_ and the graveyard; collectRemoved() later frees the
 * elements and calls the key-target listeners. dispatchKey() acts on a key, and keyTargets()
 * reports what keys would press, using the same reachability checks. Both walk the entries from
 * the highest id down, so newer ones win.
 */
#include "platform/display/Stage.h"

#include <algorithm>
#include <set>

#include "platform/display/Clip.h"
#include "platform/display/InputRouter.h"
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
  // Emptied here while the key maps still exist; by declaration order they would otherwise be
  // destroyed before the graveyard.
  graveyard_.clear();
}

void Stage::bury(std::unique_ptr<Element> element) {
  graveyard_.push_back(std::move(element));
}

void Stage::freeRemoved() {
  // Destroying an element may bury more (a behaviour tearing down its own
  // elements), so loop until nothing is left.
  while (!graveyard_.empty()) {
    // Elements are destroyed from a separate vector, so a nested bury() appends to graveyard_ and
    // not to the vector being cleared.
    auto batch = std::move(graveyard_);
    graveyard_.clear();
    batch.clear();
  }
}

void Stage::collectRemoved() {
  freeRemoved();
  bool due = keyStateChanged_ || (keyboardInUse_ && version_ != settledVersion_);
  if (due && !keyTargetsListeners_.empty()) {
    keyStateChanged_ = false;
    // Listeners may add or remove listeners, so the walk uses copied ids and looks each one up
    // again; one removed meanwhile is skipped.
    std::vector<std::uint64_t> ids;
    for (const auto& [id, l] : keyTargetsListeners_) ids.push_back(id);
    for (std::uint64_t id : ids) {
      auto it = keyTargetsListeners_.find(id);
      if (it == keyTargetsListeners_.end()) continue;
      auto fn = it->second.first;  // it may remove itself
      fn();
    }
    freeRemoved();
  }
  keyStateChanged_ = false;
  // What the listeners changed themselves is no reason to call them again.
  settledVersion_ = version_;
}

void Stage::clipArrived(Clip& clip) {
  arrived_.emplace_back(&clip);
}

std::vector<Ref<Clip>> Stage::takeArrivedClips() {
  std::vector<Ref<Clip>> out;
  // The swap leaves arrived_ empty, so clips that arrive while the caller handles this batch wait
  // for the next call.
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
    // Adding a clip before descending puts parents ahead of their children.
    collectPlaying(*c, playing, out);
  }
}

/// Editable fields and buttons in display order; `reachable` is false inside
/// subtrees kept out of Tab traversal and for what a click would not reach.
void collectTabStops(Element& e, bool reachable, std::vector<std::pair<Element*, bool>>& out) {
  for (std::size_t i = 0; i < e.numChildren(); ++i) {
    Element* c = e.childAt(i);
    if (!c->visible() || !c->present()) continue;
    auto* f = dynamic_cast<TextField*>(c);
    if ((f && f->editable()) || InputRouter::isButton(*c))
      out.emplace_back(c, reachable && InputRouter::reachable(*c));
    collectTabStops(*c, reachable && c->tabChildren(), out);
  }
}

bool matches(const std::vector<std::string>& keys, const KeyEvent& key) {
  if (key.ctrl || key.alt) return false;
  for (const auto& k : keys)
    if (k == key.key) return true;
  return false;
}
}  // namespace

std::vector<Ref<Clip>> Stage::playingClips() const {
  // No value means the order is stale, while an empty vector is a valid answer. Callers get a
  // copy, so clips may start or stop while they iterate.
  if (!playingOrder_) {
    std::vector<Ref<Clip>> out;
    out.reserve(playing_.size());
    if (!playing_.empty()) collectPlaying(*this, playing_, out);
    playingOrder_ = std::move(out);
  }
  return *playingOrder_;
}

void Stage::setFocus(TextField* field) {
  // Comes before the early return below: setFocus(nullptr) must drop a focused button even when no
  // field has focus.
  if (focusedButton_) {
    focusedButton_.reset();
    keyStateChanged_ = true;
    invalidate();
  }
  TextField* old = focus_.get();
  if (old == field) return;
  // Stored before the notifications, so code run by focusChanged() already sees the new focus.
  focus_ = Ref<TextField>(field);
  if (old) old->focusChanged(false);
  if (field) field->focusChanged(true);
  keyStateChanged_ = true;
  invalidate();
}

void Stage::setFocusedButton(Element* button) {
  setFocus(nullptr);
  if (focusedButton_.get() == button) return;
  focusedButton_ = Ref<Element>(button);
  keyStateChanged_ = true;
  invalidate();
}

void Stage::focusNext(bool backwards) {
  std::vector<std::pair<Element*, bool>> stops;
  collectTabStops(*this, true, stops);
  std::size_t n = stops.size();
  if (n == 0) return;
  Element* cur = focus_ ? static_cast<Element*>(focus_.get()) : focusedButton_.get();
  std::size_t at = n;
  for (std::size_t i = 0; i < n; ++i)
    if (stops[i].first == cur) at = i;
  // Walk on from where focus is now, even if that stop is itself out of reach.
  for (std::size_t step = 1; step <= n; ++step) {
    // With four stops and no current one, forwards tries 0, 1, 2, 3 and backwards 3, 2, 1, 0. From
    // stop 1, forwards tries 2, 3, 0, 1 and backwards 0, 3, 2, 1. Adding n before subtracting
    // keeps the unsigned index from wrapping below zero.
    std::size_t i = at == n ? (backwards ? n - step : step - 1)
                            : (backwards ? (at + n - step) % n : (at + step) % n);
    if (!stops[i].second) continue;
    if (auto* f = dynamic_cast<TextField*>(stops[i].first))
      setFocus(f);
    else
      setFocusedButton(stops[i].first);
    return;
  }
}

void Stage::setKeyboardInUse(bool v) {
  if (v == keyboardInUse_) return;
  keyboardInUse_ = v;
  keyStateChanged_ = true;
}

void Stage::addKeyHandler(KeyHandler handler, Scope* scope) {
  if (scope && scope->cancelled()) return;
  // Ids only grow, so the map's key order is also the order of age.
  std::uint64_t id = nextKeyId_++;
  KeyEntry& e = keyEntries_[id];
  e.handler = std::move(handler);
  e.work = ScopedWork(scope, [this, id] { removeKeyEntry(id); });
}

void Stage::addKeyShortcut(std::vector<std::string> keys, Element& target, Scope* scope) {
  if (scope && scope->cancelled()) return;
  // Shortcuts whose targets are gone (dialogs closed long ago) are dropped here.
  std::erase_if(keyEntries_, [](const auto& e) { return !e.second.handler && !e.second.target; });
  std::uint64_t id = nextKeyId_++;
  KeyEntry& e = keyEntries_[id];
  e.keys = std::move(keys);
  e.target = Ref<Element>(&target);
  e.work = ScopedWork(scope, [this, id] { removeKeyEntry(id); });
  keyStateChanged_ = true;
}

void Stage::removeKeyEntry(std::uint64_t id) {
  auto it = keyEntries_.find(id);
  if (it == keyEntries_.end()) return;
  // Plain handlers have no target and do not show up in keyTargets(), so removing one gives
  // listeners nothing to update.
  if (it->second.target) keyStateChanged_ = true;
  keyEntries_.erase(it);
}

bool Stage::dispatchKey(const KeyEvent& key) {
  // A handler or click may change keyEntries_, so this too walks copied ids.
  std::vector<std::uint64_t> ids;
  for (auto it = keyEntries_.rbegin(); it != keyEntries_.rend(); ++it) ids.push_back(it->first);
  for (std::uint64_t id : ids) {
    auto it = keyEntries_.find(id);
    if (it == keyEntries_.end()) continue;
    KeyEntry& e = it->second;
    if (e.handler) {
      auto handler = e.handler;  // it may remove itself
      if (handler(key)) return true;
      continue;
    }
    if (!matches(e.keys, key)) continue;
    Element* target = e.target.get();
    // A shortcut that cannot be pressed now does not use up the key; an older entry with the same
    // key gets its turn.
    if (!target || !target->hasClickHandler() || !InputRouter::reachable(*target)) continue;
    target->click();
    return true;
  }
  return false;
}

std::vector<Stage::KeyTarget> Stage::keyTargets() const {
  static const std::vector<std::string> kPress = {"Return", "Enter", "Keypad Enter", "Space"};
  std::vector<KeyTarget> out;
  std::set<std::string> taken;
  if (TextField* f = focus_.get(); f && f->shown()) {
    out.push_back({f, {}, true});
  } else if (Element* b = focusedButton_.get(); b && InputRouter::reachable(*b)) {
    // Enter and Space press the focused button, not a shortcut's.
    out.push_back({b, kPress, true});
    taken.insert(kPress.begin(), kPress.end());
  }
  for (auto it = keyEntries_.rbegin(); it != keyEntries_.rend(); ++it) {
    const KeyEntry& e = it->second;
    Element* target = e.target.get();
    if (!target || !target->hasClickHandler() || !InputRouter::reachable(*target)) continue;
    std::vector<std::string> own;
    // Newer entries claim keys first. If a newer shortcut holds "1" and "Return", an older one
    // with "Return" and "2" is reported with "2" alone.
    for (const auto& k : e.keys)
      if (taken.insert(k).second) own.push_back(k);
    if (own.empty()) continue;
    // A target has one entry however many shortcuts press it; a focused button's entry gains the
    // extra keys and stays marked as focused.
    auto same = std::find_if(out.begin(), out.end(),
                             [target](const KeyTarget& t) { return t.element == target; });
    if (same == out.end())
      out.push_back({target, std::move(own), false});
    else
      same->keys.insert(same->keys.end(), own.begin(), own.end());
  }
  return out;
}

void Stage::addKeyTargetsListener(std::function<void()> listener, Scope* scope) {
  if (scope && scope->cancelled()) return;
  std::uint64_t id = nextKeyId_++;
  auto& entry = keyTargetsListeners_[id];
  entry.first = std::move(listener);
  entry.second = ScopedWork(scope, [this, id] { keyTargetsListeners_.erase(id); });
  keyStateChanged_ = true;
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
