#include "platform/module/Runtime.h"

#include <algorithm>

#include "platform/display/Clip.h"
#include "platform/module/Slot.h"

namespace platform {

Runtime::Runtime(RuntimeServices services, const BehaviourTable& behaviours,
                 std::filesystem::path assetsRoot, Settings settings)
    : services_(services),
      behaviours_(behaviours),
      settings_(std::move(settings)),
      tweens_(services.clock),
      stage_(std::make_unique<Stage>()),
      input_(*stage_),
      loader_(std::make_unique<ModuleLoader>(*this, std::move(assetsRoot))) {
  stage_->setFonts(&services_.fonts);
}

Runtime::~Runtime() {
  // Modules stop while the services their scopes hold work in are still here.
  stage_.reset();
  loader_.reset();
}

Slot& Runtime::loadRootModule(std::string_view path) {
  Slot& slot = stage_->add<Slot>();
  loader_->request(slot, path, loader_->assetsRoot());
  return slot;
}

void Runtime::stepFrame(int steps) {
  steps = std::max(1, steps);
  stage_->setSteppingFrames(true);
  for (auto& ref : stage_->playingClips()) {
    Clip* c = ref.get();
    if (!c || !c->onStage() || !c->playing() || !c->arrived()) continue;
    int n = c->takeHeldStep() ? steps - 1 : steps;
    if (n > 0) c->advance(n);
  }
  // Screens that arrive now show the frame they start on (or jump to) first;
  // their clips move from the next step on.
  loader_->completePending();
  stage_->setSteppingFrames(false);
  // A first frame's events may show more clips; they get their first frame too.
  for (int round = 0; round < 8 && stage_->hasArrivedClips(); ++round) {
    for (auto& ref : stage_->takeArrivedClips()) {
      Clip* c = ref.get();
      if (c && c->onStage()) c->arrive();
    }
  }
  tweens_.step();
  frames_ += static_cast<std::uint64_t>(steps);
}

void Runtime::runDue() {
  services_.scheduler.fireDue(services_.clock.now());
  services_.events.drain();
}

bool Runtime::busy() const {
  return stage_->anyClipPlaying() || stage_->hasArrivedClips() || loader_->pending() ||
         tweens_.active();
}

bool Runtime::firstReport(std::string_view key) {
  return reported_.emplace(key).second;
}

bool Runtime::requestExit() {
  ExitingEvent ev;
  auto listeners = exitListeners_;
  for (auto& [id, fn] : listeners) fn(ev);
  if (!ev.cancelled) exitRequested_ = true;
  return !ev.cancelled;
}

Subscription Runtime::onExiting(std::function<void(ExitingEvent&)> listener) {
  std::uint64_t id = nextListener_++;
  exitListeners_.emplace_back(id, std::move(listener));
  return Subscription(
      [this, id] { std::erase_if(exitListeners_, [id](const auto& p) { return p.first == id; }); });
}

}  // namespace platform
