#pragma once
// A screen module's behaviour: the C++ object bound to a module file, reached
// from the module's root element. It owns a scope that holds everything the
// module runs, so unloading it stops all of that at once.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/audio/Audio.h"
#include "platform/core/Scope.h"
#include "platform/display/Behaviour.h"
#include "platform/display/Element.h"

namespace platform {

class Runtime;
class Slot;
struct ModuleData;

class Module : public Behaviour {
 public:
  Module();
  ~Module() override;
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  /// Runs once when the module has been read, before it is shown: false (with
  /// the reason) when what it needs besides its module file cannot be used, and
  /// the module then counts as one that cannot be loaded.
  virtual bool prepare(std::string* /*why*/) { return true; }
  /// Runs once, when the module shows its first frame.
  virtual void start() {}

  Element& root() const override { return *root_; }
  Runtime& runtime() const { return *runtime_; }
  Scope& scope() override { return scope_; }
  /// The module path it was loaded by, e.g. "parte3/parte3_fase1".
  const std::string& modulePath() const { return path_; }
  /// The folder of its module file; relative paths it asks for start here.
  const std::filesystem::path& directory() const { return dir_; }
  bool unloaded() const { return scope_.cancelled(); }

  /// The behaviour of the module that loaded this one: the parent of the parent
  /// of this module's root (the root sits in a slot, the slot in the host).
  Module* hostModule() const;
  template <class T>
  T* host() const {
    return dynamic_cast<T*>(hostModule());
  }

  /// Actions that frame events in the module file call by name.
  void defineAction(std::string name, std::function<void()> fn);
  bool invokeAction(std::string_view name) override;

  /// Element lookups from the module's root.
  Element* find(std::string_view name) const { return root_->find(name); }
  template <class T>
  T* findAs(std::string_view name) const {
    return dynamic_cast<T*>(find(name));
  }

  /// A new element made from a symbol of this module's library; nullptr (with a
  /// diagnostic) when the library has no such symbol.
  std::unique_ptr<Element> createSymbol(std::string_view name) const;

  /// A new empty slot on top of `parent` (the root when null), loading the
  /// module at `path` (relative to this module's folder) into it.
  Slot& loadModule(std::string_view path, Element* parent = nullptr);

  /// Plays a sound file (relative to this module's folder) once, tied to this
  /// module: unloading the module stops it and drops its end event.
  PlayResult playSound(std::string_view path, double volume, std::function<void()> onEnd);
  /// One-shot timer tied to this module.
  std::uint64_t after(double milliseconds, std::function<void()> fn);

  static long liveCount();

 private:
  friend class ModuleLoader;
  Element* root_ = nullptr;
  Runtime* runtime_ = nullptr;
  std::string path_;
  std::filesystem::path dir_;
  std::shared_ptr<const ModuleData> data_;
  Scope scope_;
  std::map<std::string, std::function<void()>, std::less<>> actions_;
};

}  // namespace platform
