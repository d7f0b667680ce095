/*
 * Keeps a tree in which a parent owns its children through unique_ptr and a child points back with
 * a raw parent_. Setters of numbers and flags ignore an equal value, then call touch() so that the
 * stage redraws, while changes of structure also tell the stage through structureChanged(). An
 * element's stage_ matches that of its parent, and setStage() carries it down the subtree and runs
 * the stage hooks. Removal from a stage goes in a fixed order: handlers, cancelled scopes,
 * detaching, loss of stage_, then bury().
 */
#include "platform/display/Element.h"

#include <atomic>
#include <deque>

#include "platform/core/Log.h"
#include "platform/display/Behaviour.h"
#include "platform/display/Stage.h"

namespace platform {
namespace {
std::atomic<long> gLiveElements{0};
// Incremented before use, so the first element gets 1. Serials are not handed out again, unlike
// addresses.
std::atomic<std::uint64_t> gSerials{0};
}  // namespace

Element::Element(ElementKind kind)
    : kind_(kind), alive_(std::make_shared<bool>(true)), serial_(++gSerials) {
  ++gLiveElements;
}

Element::~Element() {
  // The behaviour goes before the elements it may point at.
  behaviour_.reset();
  children_.clear();
  --gLiveElements;
}

long Element::liveCount() {
  return gLiveElements.load();
}

void Element::touch() {
  if (stage_) stage_->invalidate();
}

void Element::setX(double v) {
  if (v == x_) return;
  x_ = v;
  touch();
}
void Element::setY(double v) {
  if (v == y_) return;
  y_ = v;
  touch();
}
void Element::setPosition(double x, double y) {
  setX(x);
  setY(y);
}
void Element::setScaleX(double v) {
  if (v == scaleX_) return;
  scaleX_ = v;
  touch();
}
void Element::setScaleY(double v) {
  if (v == scaleY_) return;
  scaleY_ = v;
  touch();
}
void Element::setRotation(double degrees) {
  if (degrees == rotation_) return;
  rotation_ = degrees;
  touch();
}
void Element::setAlpha(double v) {
  // Without this a NaN would differ from alpha_ on each call, and shown() would count the element
  // as visible, since NaN <= 0 is false.
  if (v != v) v = 0;  // NaN reads as transparent
  if (v == alpha_) return;
  alpha_ = v;
  touch();
}
void Element::setVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  touch();
}
void Element::setPresent(bool v) {
  if (v == present_) return;
  present_ = v;
  touch();
}

void Element::setClip(std::optional<Rect> clip) {
  clip_ = clip;
  touch();
}

// Alphas are tested one by one and not multiplied, so 0.01 inside 0.01 still counts as shown.
bool Element::shown() const {
  if (!stage_) return false;
  for (const Element* e = this; e; e = e->parent_)
    if (!e->visible_ || !e->present_ || e->alpha_ <= 0) return false;
  return true;
}

Affine Element::worldTransform() const {
  Affine t = localTransform();
  // Each ancestor is multiplied on the left, so the innermost transform applies first. A child at
  // x 10 in a parent at x 100 with scale 2 lands at 2 * 10 + 100 = 120.
  for (const Element* p = parent_; p; p = p->parent_) t = p->localTransform() * t;
  return t;
}

Rect Element::subtreeBounds() const {
  Rect r = localBounds();
  // Children are boxed level by level, so under rotation the result can be larger than the
  // tightest box. Neither alpha nor clip_ is taken into account.
  for (const auto& c : children_)
    if (c->visible_ && c->present_) r = r.unite(c->localTransform().mapRect(c->subtreeBounds()));
  return r;
}

Rect Element::worldBounds() const {
  Rect own = subtreeBounds();
  return own.empty() ? Rect{} : worldTransform().mapRect(own);
}

std::size_t Element::indexOf(const Element& child) const {
  for (std::size_t i = 0; i < children_.size(); ++i)
    if (children_[i].get() == &child) return i;
  // The child count stands for "not found"; callers compare with >= before they index.
  return children_.size();
}

Element& Element::addChild(std::unique_ptr<Element> child) {
  // Taken before the move below, which leaves child null.
  Element& ref = *child;
  if (child->parent_) {
    logError("addChild: '", child->name_, "' already has a parent");
  }
  child->parent_ = this;
  children_.push_back(std::move(child));
  if (stage_) {
    stage_->structureChanged();
    ref.setStage(stage_);
  }
  touch();
  return ref;
}

void Element::raiseChild(Element& child) {
  std::size_t i = indexOf(child);
  // Covers both an element that is not a child and one already on top; neither disturbs the stage.
  if (i >= children_.size() || i + 1 == children_.size()) return;
  // Moved out first, so that erase() drops an empty slot and not the element. Raising A in A, B, C
  // gives B, C, A.
  auto owned = std::move(children_[i]);
  children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
  children_.push_back(std::move(owned));
  if (stage_) stage_->structureChanged();
  touch();
}

void Element::raise() {
  if (parent_) parent_->raiseChild(*this);
}

// Passes ownership to the caller, or null if the element is not a child here. The detached element
// keeps its old stage_, so the caller must set it afterwards.
std::unique_ptr<Element> Element::detachChild(Element& child) {
  std::size_t i = indexOf(child);
  if (i >= children_.size()) return nullptr;
  auto owned = std::move(children_[i]);
  children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
  owned->parent_ = nullptr;
  if (stage_) stage_->structureChanged();
  touch();
  return owned;
}

void Element::remove() {
  if (!parent_) return;
  // Kept in a local because setStage(nullptr) below clears stage_ before bury() is called.
  Stage* stage = stage_;
  if (stage) {
    // The removal notice comes first, then everything the modules inside run stops.
    notifyRemoved();
    cancelBehaviours();
  }
  if (!parent_) return;  // a removal notice may already have taken it off
  // Off the stage this local is the last owner, so the element is destroyed on return and no
  // member may be used after that.
  auto owned = parent_->detachChild(*this);
  if (!owned) return;
  if (stage) {
    owned->setStage(nullptr);
    stage->bury(std::move(owned));
  }
  // Off-stage elements have no handler running inside them: they go at once.
}

void Element::reparentTo(Element& newParent) {
  if (!parent_ || parent_ == &newParent) return;
  // The walk starts at newParent itself, so it also rejects moving an element into itself. A cycle
  // would make the loops over parent_ endless.
  for (const Element* p = &newParent; p; p = p->parent_)
    if (p == this) return;  // never into its own subtree
  auto owned = parent_->detachChild(*this);
  Stage* target = newParent.stage_;
  // setStage() runs the removal hook only when given null, so a move between two stages passes
  // through null. On the same stage stage_ stays as it is, and the later setStage(target) returns
  // at once without hooks.
  if (stage_ != target) owned->setStage(nullptr);
  owned->parent_ = &newParent;
  newParent.children_.push_back(std::move(owned));
  if (target) {
    target->structureChanged();
    setStage(target);
  }
  newParent.touch();
}

void Element::notifyRemoved() {
  // Copy: a handler may add handlers or remove elements.
  auto handlers = removedHandlers_;
  for (auto& h : handlers) h();
  for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->notifyRemoved();
}

// Works from the leaves up, so inner scopes are cancelled before the outer ones. The behaviours
// stay bound until their elements are destroyed.
void Element::cancelBehaviours() {
  for (auto& c : children_) c->cancelBehaviours();
  if (behaviour_) behaviour_->scope().cancel();
}

// The early return skips the whole subtree, relying on children sharing their parent's stage_. On
// leaving, a parent's hook runs before its children's; on joining, the children's hooks run first,
// once everything below has its stage_.
void Element::setStage(Stage* stage) {
  if (stage_ == stage) return;
  if (stage_ && !stage) onRemovedFromStage();  // while the stage is still reachable
  stage_ = stage;
  for (auto& c : children_) c->setStage(stage);
  if (stage) onAddedToStage();
}

Element* Element::child(std::string_view name) const {
  for (const auto& c : children_)
    if (c->name_ == name) return c.get();
  return nullptr;
}

// The starting element itself is not compared. Among equal names at one depth, the first one
// queued wins.
Element* Element::find(std::string_view name) const {
  std::deque<const Element*> queue{this};
  while (!queue.empty()) {
    const Element* e = queue.front();
    queue.pop_front();
    for (const auto& c : e->children_) {
      if (c->name_ == name) return c.get();
      queue.push_back(c.get());
    }
  }
  return nullptr;
}

// Empty parts are skipped, so "a//b/" finds the same element as "a/b", and an empty path gives
// this element. A missing name makes e null, which ends the loop.
Element* Element::findPath(std::string_view path) const {
  const Element* e = this;
  while (!path.empty() && e) {
    std::size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    if (!part.empty()) e = e->child(part);
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<Element*>(e);
}

// The topmost element has no parent and is left out: a button "ok" in "menu" under the root gives
// "menu/ok", and the root itself gives an empty string.
std::string Element::path() const {
  std::vector<const Element*> chain;
  for (const Element* e = this; e && e->parent_; e = e->parent_) chain.push_back(e);
  std::string out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!out.empty()) out += '/';
    out += (*it)->name_;
  }
  return out;
}

void Element::setOnClick(std::function<void()> handler, Scope* scope) {
  onClick_ = scope ? std::function<void()>(scope->guard(std::move(handler))) : std::move(handler);
}

void Element::clearOnClick() {
  onClick_ = nullptr;
}

void Element::click() {
  if (!onClick_) return;
  auto handler = onClick_;  // the handler may detach itself
  handler();
}

void Element::addRemovedHandler(std::function<void()> handler, Scope* scope) {
  removedHandlers_.push_back(scope ? std::function<void()>(scope->guard(std::move(handler)))
                                   : std::move(handler));
}

void Element::bindBehaviour(std::unique_ptr<Behaviour> behaviour) {
  behaviour_ = std::move(behaviour);
}

// The search begins at the element itself, so a module's root answers with its own behaviour.
Behaviour* Element::owningBehaviour() const {
  for (const Element* e = this; e; e = e->parent_)
    if (e->behaviour_) return e->behaviour_.get();
  return nullptr;
}

}  // namespace platform
