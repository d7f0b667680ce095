#pragma once
// An element with a timeline: frames counted from 1, labels, frame events,
// stepped 30 times a second while it plays.

#include <functional>
#include <map>
#include <memory>
#include <string_view>

#include "platform/core/Scope.h"
#include "platform/display/Element.h"
#include "platform/display/Timeline.h"

namespace platform {

class Clip : public Element {
 public:
  static constexpr int kFramesPerSecond = 30;

  /// A clip of one frame (a plain container that can be found and shown).
  Clip();
  explicit Clip(std::shared_ptr<const Timeline> timeline);
  ~Clip() override;

  int totalFrames() const { return timeline_ ? timeline_->frames : 1; }
  int currentFrame() const { return frame_; }
  bool playing() const { return playing_; }
  const Timeline* timeline() const { return timeline_.get(); }

  void play();
  void stop();
  /// Frame numbers outside 1..totalFrames are clamped.
  void gotoAndStop(int frame);
  void gotoAndPlay(int frame);
  /// False (and a diagnostic) when the label does not exist; nothing moves then.
  bool gotoAndStop(std::string_view label);
  bool gotoAndPlay(std::string_view label);
  /// The frame of a label, or 0.
  int labelFrame(std::string_view label) const;

  /// Runs fn each time the playhead enters `frame`, after the events written in
  /// the module file. With a scope, it stops when the scope is cancelled.
  void addFrameEvent(int frame, std::function<void()> fn, Scope* scope = nullptr);

  /// Moves the playhead on by up to n frames, running every entered frame's
  /// events once; stops early when it stops playing or an event moves it.
  void advance(int n = 1);
  /// True once after the clip was sent playing to a frame between two frame
  /// steps (by a timer or a click): that frame is then shown for the whole next
  /// step before the playhead moves on, as for a clip that lands on the stage.
  bool takeHeldStep();
  /// First showing on the stage: runs the events of the current frame once.
  void arrive();
  bool arrived() const { return arrived_; }

  /// Puts the children with key frames where the current frame says.
  void applyTracks();

 protected:
  void onAddedToStage() override;
  void onRemovedFromStage() override;

 private:
  void setPlaying(bool v);
  void jump(int frame, bool play);
  void enterFrame(int frame);
  void runEvents(int frame);
  void runAction(const FrameAction& action);

  std::shared_ptr<const Timeline> timeline_;
  int frame_ = 1;
  bool playing_ = false;
  bool arrived_ = false;
  bool holdOneStep_ = false;
  std::uint64_t moves_ = 0;  ///< counts jumps of the playhead
  int eventDepth_ = 0;
  struct CodeEvent {
    std::uint64_t id;
    std::function<void()> fn;
    ScopedWork work;  ///< cancelling its scope takes the event off
  };
  std::multimap<int, CodeEvent> codeEvents_;
  std::uint64_t nextEventId_ = 1;
};

}  // namespace platform
