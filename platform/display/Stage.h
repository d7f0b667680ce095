#pragma once
// The root of the display tree: 800×600 stage units that fill the window.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/display/Element.h"

namespace platform {

class Clip;
class TextField;
class FontSource;
struct KeyEvent;

/// How the stage is fitted to the window: stretched to fill it exactly
/// (ExactFit), as large as it fits keeping its 4:3 shape with bands beside or
/// below it (ShowAll), or at one stage unit a pixel (NoScale); what does not
/// fill the window is placed at its top-left corner or centred.
struct DisplaySettings {
  enum class Quality { Low, Medium, High } quality = Quality::Medium;
  enum class Align { TopLeft, Center } align = Align::TopLeft;
  enum class Scale { ExactFit, ShowAll, NoScale } scale = Scale::ExactFit;
  friend bool operator==(const DisplaySettings&, const DisplaySettings&) = default;
};

class Stage final : public Element {
 public:
  static constexpr double kWidth = 800;
  static constexpr double kHeight = 600;

  Stage();
  ~Stage() override;

  Rect localBounds() const override { return {0, 0, kWidth, kHeight}; }

  /// Counts every change that may alter what is drawn.
  std::uint64_t version() const { return version_; }
  void invalidate() { ++version_; }

  /// Frees what was removed from the tree, then runs the key-target listeners
  /// when they are due. Call only when no handler runs.
  void collectRemoved();
  void bury(std::unique_ptr<Element> element);
  std::size_t buriedCount() const { return graveyard_.size(); }

  /// Clips that play and are on this stage.
  void clipStartedPlaying(Clip& clip) {
    if (playing_.insert(&clip).second) playingOrder_.reset();
  }
  void clipStoppedPlaying(Clip& clip) {
    if (playing_.erase(&clip)) playingOrder_.reset();
  }
  /// Children were added, removed or reordered somewhere in the tree.
  void structureChanged() { playingOrder_.reset(); }
  bool anyClipPlaying() const { return !playing_.empty(); }
  /// Playing clips in display order, parents first.
  std::vector<Ref<Clip>> playingClips() const;
  /// Clips just placed on the stage that have not yet shown their first frame.
  void clipArrived(Clip& clip);
  std::vector<Ref<Clip>> takeArrivedClips();
  bool hasArrivedClips() const { return !arrived_.empty(); }

  // --- Keyboard focus: one input field or one button at a time ----------------------
  TextField* focus() const { return focus_.get(); }
  /// Focuses a field (null: nothing); a focused button loses focus.
  void setFocus(TextField* field);
  /// The button Tab moved to, or null; Enter or Space presses it.
  Element* focusedButton() const { return focusedButton_.get(); }
  void setFocusedButton(Element* button);
  /// Moves focus to the next (or previous) input field or button in display
  /// order, among those a click would reach.
  void focusNext(bool backwards);
  /// The runtime's own highlight rectangle around a focused field.
  bool focusRectEnabled() const { return focusRect_; }
  void setFocusRectEnabled(bool v);

  // --- Keys -------------------------------------------------------------------------
  /// True from a key press to the next use of the pointer: the time to show
  /// what takes keys.
  bool keyboardInUse() const { return keyboardInUse_; }
  void setKeyboardInUse(bool v);

  /// Takes a key (true) or lets it go on to older handlers (false).
  using KeyHandler = std::function<bool(const KeyEvent&)>;
  /// A key that the focused field and the focused button left alone goes to the
  /// handlers, newest first, until one takes it. Gone when `scope` is cancelled.
  void addKeyHandler(KeyHandler handler, Scope* scope);
  /// Keys (by their names, "1", "Return") that press `target` as a click on it
  /// would, while a click would reach it. Gone when `scope` is cancelled or the
  /// target is.
  void addKeyShortcut(std::vector<std::string> keys, Element& target, Scope* scope);
  /// Offers a key to the handlers; true when one took it.
  bool dispatchKey(const KeyEvent& key);

  struct KeyTarget {
    Element* element;
    /// The keys that press it now, by name: a focused button's Enter and Space,
    /// a shortcut's keys that no newer shortcut or the focused button takes;
    /// none for a focused field.
    std::vector<std::string> keys;
    bool focused;
  };
  /// What keys act on now: the focused field or button, and the targets of the
  /// shortcuts a key would press, newest first.
  std::vector<KeyTarget> keyTargets() const;
  /// Runs between events, when no handler runs, after the keyboard came into or
  /// out of use, focus moved, a shortcut came or went, or anything shown changed
  /// while the keyboard is in use.
  void addKeyTargetsListener(std::function<void()> listener, Scope* scope);

  /// True while the runtime steps the frames of the playing clips.
  bool steppingFrames() const { return steppingFrames_; }
  void setSteppingFrames(bool v) { steppingFrames_ = v; }

  const DisplaySettings& displaySettings() const { return settings_; }
  void applyDisplaySettings(const DisplaySettings& s);

  /// Where text fields get their fonts' measures from.
  FontSource* fonts() const { return fonts_; }
  void setFonts(FontSource* fonts) { fonts_ = fonts; }

 private:
  std::uint64_t version_ = 1;
  std::vector<std::unique_ptr<Element>> graveyard_;
  std::unordered_set<Clip*> playing_;
  // The playing clips in display order, worked out again only after a clip
  // starts or stops or the tree changes shape, not at every frame.
  mutable std::optional<std::vector<Ref<Clip>>> playingOrder_;
  std::vector<Ref<Clip>> arrived_;
  struct KeyEntry {
    KeyHandler handler;             ///< a plain handler, or
    std::vector<std::string> keys;  ///< a shortcut's keys,
    Ref<Element> target;            ///< its target
    std::string badge;
    ScopedWork work;
  };
  void removeKeyEntry(std::uint64_t id);
  void freeRemoved();

  Ref<TextField> focus_;
  Ref<Element> focusedButton_;
  bool focusRect_ = true;
  bool keyboardInUse_ = false;
  /// Keyed by age: the newest entry last.
  std::map<std::uint64_t, KeyEntry> keyEntries_;
  std::map<std::uint64_t, std::pair<std::function<void()>, ScopedWork>> keyTargetsListeners_;
  std::uint64_t nextKeyId_ = 1;
  bool keyStateChanged_ = false;
  std::uint64_t settledVersion_ = 0;
  bool steppingFrames_ = false;
  DisplaySettings settings_;
  FontSource* fonts_ = nullptr;
};

}  // namespace platform
