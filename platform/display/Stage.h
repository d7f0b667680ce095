#pragma once
// The root of the display tree: 800×600 stage units that fill the window.

#include <memory>
#include <unordered_set>
#include <vector>

#include "platform/display/Element.h"

namespace platform {

class Clip;
class TextField;
class FontSource;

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

  /// Frees what was removed from the tree. Call only when no handler runs.
  void collectRemoved();
  void bury(std::unique_ptr<Element> element);
  std::size_t buriedCount() const { return graveyard_.size(); }

  /// Clips that play and are on this stage.
  void clipStartedPlaying(Clip& clip) { playing_.insert(&clip); }
  void clipStoppedPlaying(Clip& clip) { playing_.erase(&clip); }
  bool anyClipPlaying() const { return !playing_.empty(); }
  /// Playing clips in display order, parents first.
  std::vector<Ref<Clip>> playingClips() const;
  /// Clips just placed on the stage that have not yet shown their first frame.
  void clipArrived(Clip& clip);
  std::vector<Ref<Clip>> takeArrivedClips();
  bool hasArrivedClips() const { return !arrived_.empty(); }

  // Keyboard focus
  TextField* focus() const { return focus_.get(); }
  void setFocus(TextField* field);
  /// Moves focus to the next (or previous) input field in display order.
  void focusNext(bool backwards);
  bool focusRectEnabled() const { return focusRect_; }
  void setFocusRectEnabled(bool v);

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
  std::vector<Ref<Clip>> arrived_;
  Ref<TextField> focus_;
  bool focusRect_ = true;
  bool steppingFrames_ = false;
  DisplaySettings settings_;
  FontSource* fonts_ = nullptr;
};

}  // namespace platform
