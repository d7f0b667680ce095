#pragma once
// The display tree: named elements in containers, drawn bottom first.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Scope.h"
#include "platform/display/Geometry.h"

namespace platform {

class Stage;
class Behaviour;
struct Track;

enum class ElementKind { Container, Clip, Art, Shape, Text, Input, ScrollBar, ScrollPane, Slot };

/// A handle that reads as null once its element is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(T* p);  // NOLINT: a raw pointer converts implicitly
  T* get() const { return alive_.expired() ? nullptr : ptr_; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  void reset() {
    ptr_ = nullptr;
    alive_.reset();
  }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<bool> alive_;
};

class Element {
 public:
  explicit Element(ElementKind kind = ElementKind::Container);
  virtual ~Element();
  Element(const Element&) = delete;
  Element& operator=(const Element&) = delete;

  ElementKind kind() const { return kind_; }
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }

  // --- Placement, in the parent's coordinates -------------------------------
  double x() const { return x_; }
  double y() const { return y_; }
  double scaleX() const { return scaleX_; }
  double scaleY() const { return scaleY_; }
  double rotation() const { return rotation_; }
  double alpha() const { return alpha_; }
  bool visible() const { return visible_; }
  void setX(double v);
  void setY(double v);
  void setPosition(double x, double y);
  void setScaleX(double v);
  void setScaleY(double v);
  void setScale(double v) { setScaleX(v), setScaleY(v); }
  void setRotation(double degrees);
  void setAlpha(double v);
  void setVisible(bool v);
  void show() { setVisible(true); }
  void hide() { setVisible(false); }

  /// Present on its parent's current frame (a timeline decides; true otherwise).
  bool present() const { return present_; }
  void setPresent(bool v);

  /// Visible, present and opaque at all, and so is every ancestor, up to the stage.
  bool shown() const;
  bool onStage() const { return stage_ != nullptr; }
  Stage* stage() const { return stage_; }

  Affine localTransform() const { return Affine::place(x_, y_, scaleX_, scaleY_, rotation_); }
  /// From this element's coordinates to the stage's.
  Affine worldTransform() const;
  /// The element's own extent in its coordinates (empty for plain containers).
  virtual Rect localBounds() const { return {}; }
  /// Extent of the element and its visible children, in its own coordinates.
  Rect subtreeBounds() const;
  /// The same in stage coordinates.
  Rect worldBounds() const;

  /// Clips what this element and its children draw (and where they take the
  /// pointer) to a rectangle in its own coordinates.
  void setClip(std::optional<Rect> clip);
  const std::optional<Rect>& clip() const { return clip_; }

  // --- Tree --------------------------------------------------------------------
  Element* parent() const { return parent_; }
  std::size_t numChildren() const { return children_.size(); }
  Element* childAt(std::size_t i) const {
    return i < children_.size() ? children_[i].get() : nullptr;
  }
  std::size_t indexOf(const Element& child) const;

  /// Puts the element on top of every child.
  Element& addChild(std::unique_ptr<Element> child);
  template <class T, class... Args>
  T& add(Args&&... args) {
    return static_cast<T&>(addChild(std::make_unique<T>(std::forward<Args>(args)...)));
  }
  /// Moves a child to the top.
  void raiseChild(Element& child);
  /// Moves this element to the top of its parent.
  void raise();
  /// Takes the element off its parent. Elements on the stage get their removal
  /// notice first, then the modules inside stop; the memory goes when the running
  /// event handler has returned. Safe from the element's own handlers.
  void remove();
  /// Moves the element, with everything it runs, on top of another parent. No
  /// removal notice: it stays shown if both parents are.
  void reparentTo(Element& newParent);

  /// Direct child by name, first match.
  Element* child(std::string_view name) const;
  /// Descendant by name: breadth-first, so shallower elements win.
  Element* find(std::string_view name) const;
  /// Descendant by a path of names joined by '/'.
  Element* findPath(std::string_view path) const;
  template <class T>
  T* childAs(std::string_view name) const {
    return dynamic_cast<T*>(child(name));
  }
  template <class T>
  T* findAs(std::string_view name) const {
    return dynamic_cast<T*>(find(name));
  }
  /// Names from the stage down, joined by '/'.
  std::string path() const;

  // --- Pointer -----------------------------------------------------------------
  /// Attaches the click handler (replacing one that is attached). With a scope,
  /// the handler does nothing once the scope is cancelled.
  void setOnClick(std::function<void()> handler, Scope* scope = nullptr);
  void clearOnClick();
  bool hasClickHandler() const { return static_cast<bool>(onClick_); }
  void click();  // runs the handler, as a real click would

  /// Takes the pointer at all (decoration can be left out).
  bool mouseEnabled() const { return mouseEnabled_; }
  void setMouseEnabled(bool v) { mouseEnabled_ = v; }
  /// False: a click on any child counts as a click on this element.
  bool mouseChildren() const { return mouseChildren_; }
  void setMouseChildren(bool v) { mouseChildren_ = v; }
  /// The hand cursor over the element; independent of its handlers.
  bool handCursor() const { return handCursor_; }
  void setHandCursor(bool v) { handCursor_ = v; }
  /// False keeps the input fields inside out of Tab traversal.
  bool tabChildren() const { return tabChildren_; }
  void setTabChildren(bool v) { tabChildren_ = v; }

  /// A number the code gives the element at run time.
  std::optional<std::int64_t> id() const { return id_; }
  void setId(std::int64_t id) { id_ = id; }

  /// Runs when the element leaves the stage, whatever the cause.
  void addRemovedHandler(std::function<void()> handler, Scope* scope = nullptr);

  // --- Behaviours -----------------------------------------------------------------
  /// The behaviour bound to this element when it is a module's root.
  Behaviour* behaviour() const { return behaviour_.get(); }
  void bindBehaviour(std::unique_ptr<Behaviour> behaviour);
  /// The behaviour whose subtree holds this element (nearest module root up the tree).
  Behaviour* owningBehaviour() const;

  // --- Timeline bookkeeping --------------------------------------------------------
  const Track* track() const { return track_; }
  void setTrack(const Track* t) { track_ = t; }

  std::weak_ptr<bool> aliveToken() const { return alive_; }
  /// Never the same for two elements of one run, even when one takes the
  /// other's place in memory: what is kept about an element keys on this.
  std::uint64_t serial() const { return serial_; }
  /// Elements alive in the process, for leak checks in tests.
  static long liveCount();

  /// Hook for controls that take pointer presses and drags (fields, scroll bars).
  struct PointerEvent {
    enum class Type { Down, Move, Up, Wheel } type;
    Point stage;       ///< pointer in stage units
    double wheel = 0;  ///< lines, positive up
  };
  /// True when the element took the event.
  virtual bool handlePointer(const PointerEvent&) { return false; }
  virtual bool wantsPointer() const { return false; }
  virtual bool wantsWheel() const { return false; }

 protected:
  /// Something that changes how the element looks.
  void touch();
  virtual void onAddedToStage() {}
  virtual void onRemovedFromStage() {}

 private:
  friend class Stage;
  void setStage(Stage* stage);
  void notifyRemoved();
  void cancelBehaviours();
  std::unique_ptr<Element> detachChild(Element& child);

  ElementKind kind_;
  std::string name_;
  double x_ = 0, y_ = 0, scaleX_ = 1, scaleY_ = 1, rotation_ = 0, alpha_ = 1;
  bool visible_ = true;
  bool present_ = true;
  bool mouseEnabled_ = true;
  bool mouseChildren_ = true;
  bool handCursor_ = false;
  bool tabChildren_ = true;
  std::optional<Rect> clip_;
  std::optional<std::int64_t> id_;
  std::function<void()> onClick_;
  std::vector<std::function<void()>> removedHandlers_;
  const Track* track_ = nullptr;

  Element* parent_ = nullptr;
  Stage* stage_ = nullptr;
  std::vector<std::unique_ptr<Element>> children_;
  std::unique_ptr<Behaviour> behaviour_;
  std::shared_ptr<bool> alive_;
  std::uint64_t serial_;
};

template <class T>
Ref<T>::Ref(T* p) : ptr_(p) {
  if (p) alive_ = static_cast<const Element*>(p)->aliveToken();
}

}  // namespace platform
