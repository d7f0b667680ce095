/*
 * Moves a clip's playhead along its timeline and runs what is bound to the frames it enters. Jumps
 * and single steps meet in enterFrame, which poses the children by their tracks and then runs the
 * timeline's actions, followed by the events added from code. Any of these may call back into the
 * same clip, so moves_ tells advance that a jump happened, and eventDepth_ bounds the nesting.
 * Frames count from 1, which leaves 0 to mean an unknown label.
 */
#include "platform/display/Clip.h"

#include <algorithm>
#include <charconv>

#include "platform/core/Log.h"
#include "platform/display/Behaviour.h"
#include "platform/display/Stage.h"

namespace platform {
namespace {
// A jump made by an event runs the target frame's events inside the current ones, so two frames
// jumping to each other would recurse without end. Eight levels run; the ninth is logged and
// skipped.
constexpr int kMaxEventDepth = 8;

std::optional<int> parseFrame(std::string_view s) {
  int v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole text must be a number: "12" is a frame, while "12a", an empty text or an overflowing
  // number is not and gets tried as a label.
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}
}  // namespace

Clip::Clip() : Element(ElementKind::Clip) {}

Clip::Clip(std::shared_ptr<const Timeline> timeline)
    : Element(ElementKind::Clip), timeline_(std::move(timeline)) {
  playing_ = timeline_ && timeline_->frames > 1 && timeline_->autoplay;
}

Clip::~Clip() = default;

void Clip::setPlaying(bool v) {
  if (totalFrames() <= 1) v = false;
  // The stage hears only of real changes, and only while the clip is on it; onAddedToStage reports
  // a clip that was set playing earlier.
  if (v == playing_) return;
  playing_ = v;
  if (Stage* s = stage()) {
    if (v)
      s->clipStartedPlaying(*this);
    else
      s->clipStoppedPlaying(*this);
  }
}

void Clip::play() {
  setPlaying(true);
}
void Clip::stop() {
  holdOneStep_ = false;
  setPlaying(false);
}

void Clip::gotoAndStop(int frame) {
  jump(frame, false);
}
void Clip::gotoAndPlay(int frame) {
  jump(frame, true);
}

int Clip::labelFrame(std::string_view label) const {
  if (!timeline_) return 0;
  auto it = timeline_->labels.find(label);
  return it == timeline_->labels.end() ? 0 : it->second;
}

bool Clip::gotoAndStop(std::string_view label) {
  int f = labelFrame(label);
  if (!f) {
    logWarn("clip '", name(), "' has no frame label '", label, "'");
    return false;
  }
  jump(f, false);
  return true;
}

bool Clip::gotoAndPlay(std::string_view label) {
  int f = labelFrame(label);
  if (!f) {
    logWarn("clip '", name(), "' has no frame label '", label, "'");
    return false;
  }
  jump(f, true);
  return true;
}

void Clip::addFrameEvent(int frame, std::function<void()> fn, Scope* scope) {
  if (scope && scope->cancelled()) return;
  std::uint64_t id = nextEventId_++;
  // The entry goes in first because the cancel action finds it by id. The entry owns its
  // ScopedWork, so erasing it also makes a live scope forget the hook. With a null scope no cancel
  // removes the event.
  auto it = codeEvents_.emplace(frame, CodeEvent{id, std::move(fn), {}});
  it->second.work = ScopedWork(scope, [this, frame, id] {
    auto [b, e] = codeEvents_.equal_range(frame);
    for (auto i = b; i != e; ++i)
      if (i->second.id == id) {
        codeEvents_.erase(i);
        return;
      }
  });
}

void Clip::jump(int frame, bool play) {
  frame = std::clamp(frame, 1, totalFrames());
  // Counted before any event runs, so that an advance further up the call stack notices the jump.
  ++moves_;
  arrived_ = true;  // a jump before the first showing replaces it
  holdOneStep_ = play && stage() && !stage()->steppingFrames();
  // Set before the frame is entered, so a stop among that frame's events has the last word.
  setPlaying(play);
  enterFrame(frame);
}

bool Clip::takeHeldStep() {
  bool held = holdOneStep_;
  holdOneStep_ = false;
  return held;
}

void Clip::advance(int n) {
  // Checked before each step, as an event may stop the clip or take it off the stage. Three steps
  // from frame 9 of 10 enter 10, 1 and 2; a jump on the way drops the remaining steps.
  for (int i = 0; i < n && playing_ && onStage(); ++i) {
    std::uint64_t moves = moves_;
    enterFrame(frame_ >= totalFrames() ? 1 : frame_ + 1);
    if (moves_ != moves) break;
  }
}

void Clip::arrive() {
  if (arrived_) return;
  // Set before the events run, so that an event leading back here does not start them again.
  arrived_ = true;
  runEvents(frame_);
}

void Clip::enterFrame(int frame) {
  // Jumping to the current frame leaves the children alone but runs its events again. Otherwise
  // the tracks come first, so events see the children in their new state.
  if (frame != frame_) {
    frame_ = frame;
    applyTracks();
    touch();
  }
  runEvents(frame);
}

void Clip::applyTracks() {
  for (std::size_t i = 0; i < numChildren(); ++i) {
    Element* c = childAt(i);
    if (const Track* t = c->track()) t->apply(*c, frame_);
  }
}

void Clip::runEvents(int frame) {
  if (eventDepth_ >= kMaxEventDepth) {
    logError("clip '", name(), "': frame events nest too deep at frame ", frame);
    return;
  }
  ++eventDepth_;
  if (timeline_) {
    auto it = timeline_->events.find(frame);
    if (it != timeline_->events.end()) {
      // The timeline is shared and immutable, so iterating it stays valid.
      for (const auto& action : it->second) runAction(action);
    }
  }
  // These belong to the frame that was entered, even if an action above has moved the playhead
  // elsewhere.
  if (codeEvents_.count(frame)) {
    // Ids, not the functions: an event may take other events off as it runs.
    std::vector<std::uint64_t> ids;
    auto [b, e] = codeEvents_.equal_range(frame);
    for (auto i = b; i != e; ++i) ids.push_back(i->second.id);
    for (std::uint64_t id : ids) {
      // Looked up anew for each id, since the previous event may have erased entries. Events added
      // to this frame meanwhile wait until it is next entered.
      auto [from, to] = codeEvents_.equal_range(frame);
      auto found = std::find_if(from, to, [id](const auto& kv) { return kv.second.id == id; });
      if (found == to) continue;
      auto fn = found->second.fn;  // the event may replace itself
      fn();
    }
  }
  --eventDepth_;
}

void Clip::runAction(const FrameAction& action) {
  Behaviour* module = owningBehaviour();
  // Tested for each action, so one that cancels the module's scope silences those after it.
  if (module && module->scope().cancelled()) return;
  if (action.kind == FrameAction::Kind::Call) {
    if (!module) {
      logWarn("clip '", name(), "' calls '", action.arg, "' outside a module");
      return;
    }
    module->invokeAction(action.arg);
    return;
  }
  Element* target = this;
  if (!action.target.empty()) {
    // Names are looked up from the module's root, so a nested clip can address elements outside
    // itself; without a module the search starts at this clip.
    Element* root = module ? &module->root() : this;
    target = root->name() == action.target ? root : root->find(action.target);
    if (!target) {
      logWarn("frame event of '", name(), "': no element '", action.target, "'");
      return;
    }
  }
  auto* clip = dynamic_cast<Clip*>(target);
  // Show and Hide work on any element, so a missing timeline matters only to the other commands.
  auto needClip = [&]() {
    if (!clip) logWarn("frame event of '", name(), "': '", action.target, "' has no timeline");
    return clip != nullptr;
  };
  auto gotoTarget = [&](bool play) {
    if (!needClip()) return;
    if (auto f = parseFrame(action.arg)) {
      play ? clip->gotoAndPlay(*f) : clip->gotoAndStop(*f);
    } else {
      play ? clip->gotoAndPlay(std::string_view(action.arg))
           : clip->gotoAndStop(std::string_view(action.arg));
    }
  };
  switch (action.kind) {
    case FrameAction::Kind::Stop:
      if (needClip()) clip->stop();
      break;
    case FrameAction::Kind::Play:
      if (needClip()) clip->play();
      break;
    case FrameAction::Kind::GotoAndStop:
      gotoTarget(false);
      break;
    case FrameAction::Kind::GotoAndPlay:
      gotoTarget(true);
      break;
    case FrameAction::Kind::Show:
      target->show();
      break;
    case FrameAction::Kind::Hide:
      target->hide();
      break;
    case FrameAction::Kind::Call:
      break;
  }
}

void Clip::onAddedToStage() {
  Stage* s = stage();
  if (playing_) s->clipStartedPlaying(*this);
  if (!arrived_) s->clipArrived(*this);
}

void Clip::onRemovedFromStage() {
  // playing_ keeps its value here, so a clip put back on the stage is reported as playing again.
  stage()->clipStoppedPlaying(*this);
}

}  // namespace platform
