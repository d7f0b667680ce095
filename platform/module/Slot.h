#pragma once
// A place in the display tree that holds one loaded screen module.

#include <functional>
#include <string>

#include "platform/display/Element.h"

namespace platform {

class Module;

class Slot final : public Element {
 public:
  enum class State { Empty, Loading, Loaded, Failed };

  Slot() : Element(ElementKind::Slot) {}
  ~Slot() override;

  State state() const { return state_; }
  /// The loaded module's behaviour, or null.
  Module* module() const;
  Element* content() const { return numChildren() ? childAt(0) : nullptr; }
  /// The module path last asked for, as resolved from the installation folder.
  const std::string& modulePath() const { return path_; }

  /// Stops the loaded module and empties the slot: its removal notices come
  /// first, then everything it runs stops at once; its memory goes when the
  /// running handler has returned, so this is safe from the module's own
  /// handlers. A load still pending is dropped. Idempotent.
  void unload();

  /// Told once when the pending load ends: true when the module shows.
  void setOnLoaded(std::function<void(bool ok)> handler, Scope* scope = nullptr);

 private:
  friend class ModuleLoader;
  void finishLoad(bool ok);

  State state_ = State::Empty;
  std::string path_;
  std::uint64_t request_ = 0;
  std::function<void(bool)> onLoaded_;
};

}  // namespace platform
