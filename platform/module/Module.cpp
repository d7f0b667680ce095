/*
 * Lets a screen module act through the runtime while tying what it starts to its own scope. Once
 * scope_ is cancelled, actions, module loads and sounds are refused. root_, runtime_ and data_
 * start null and the constructor does not set them, so code that uses them cannot run from a
 * behaviour's constructor.
 */
#include "platform/module/Module.h"

#include <atomic>

#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/module/ModuleLoader.h"
#include "platform/module/Runtime.h"
#include "platform/module/Slot.h"

namespace platform {
namespace {
std::atomic<long> gLiveModules{0};
}

Module::Module() {
  ++gLiveModules;
}

Module::~Module() {
  // Cancelled while the members are still there: actions_, declared after scope_, would already be
  // gone by the time scope_ is destroyed.
  scope_.cancel();
  --gLiveModules;
}

long Module::liveCount() {
  return gLiveModules.load();
}

Module* Module::hostModule() const {
  Element* slot = root_ ? root_->parent() : nullptr;
  Element* host = slot ? slot->parent() : nullptr;
  return host ? dynamic_cast<Module*>(host->owningBehaviour()) : nullptr;
}

void Module::defineAction(std::string name, std::function<void()> fn) {
  actions_[std::move(name)] = std::move(fn);
}

bool Module::invokeAction(std::string_view name) {
  if (scope_.cancelled()) return false;
  auto it = actions_.find(name);
  if (it == actions_.end()) {
    logWarn("module '", path_, "' has no action '", name, "'");
    return false;
  }
  auto fn = it->second;  // the action may redefine actions
  fn();
  return true;
}

std::unique_ptr<Element> Module::createSymbol(std::string_view name) const {
  return runtime_->loader().createSymbol(*data_, name);
}

Slot& Module::loadModule(std::string_view path, Element* parent) {
  // After unloading, the caller still gets a slot, but nothing is requested for it.
  Slot& slot = (parent ? *parent : *root_).add<Slot>();
  if (!scope_.cancelled()) runtime_->loader().request(slot, path, dir_);
  return slot;
}

PlayResult Module::playSound(std::string_view path, double volume, std::function<void()> onEnd) {
  if (scope_.cancelled()) return {0, "the module was unloaded"};
  // With dir_ a/b, ../c.mp3 becomes a/c.mp3.
  auto file = (dir_ / std::string(path)).lexically_normal();
  PlayResult r = runtime_->audio().play(file, volume, std::move(onEnd), &scope_);
  if (!r.ok() && runtime_->firstReport("sound " + file.string()))
    logWarn("sound ", file.string(), " cannot play (", r.error, "); the game goes on without it");
  return r;
}

// 1.5 milliseconds become 1500 microseconds.
std::uint64_t Module::after(double milliseconds, std::function<void()> fn) {
  return runtime_->scheduler().after(static_cast<Micros>(milliseconds * 1000), std::move(fn),
                                     &scope_);
}

}  // namespace platform
