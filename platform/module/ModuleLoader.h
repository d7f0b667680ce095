#pragma once
// Loads screen modules by path into slots, asynchronously: a request made now
// completes at the next frame step, on the main thread.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display/Element.h"
#include "platform/module/ModuleData.h"

namespace platform {

class Runtime;
class Slot;
class SvgDocument;

class ModuleLoader {
 public:
  ModuleLoader(Runtime& runtime, std::filesystem::path assetsRoot);
  ~ModuleLoader();

  const std::filesystem::path& assetsRoot() const { return root_; }

  /// Starts loading the module at `path` (no extension, relative to `fromDir`)
  /// into the slot. Paths that leave the installation folder are refused.
  void request(Slot& slot, std::string_view path, const std::filesystem::path& fromDir);
  bool pending() const { return !queue_.empty(); }
  /// Completes the requests made before this call.
  void completePending();

  /// The parsed module file; nullptr with the reason when it cannot be read.
  std::shared_ptr<const ModuleData> data(const std::filesystem::path& file, std::string* error);
  /// Builds an element tree from a description of a module file.
  std::unique_ptr<Element> build(const ModuleData& data, const ElementDef& def);
  std::unique_ptr<Element> createSymbol(const ModuleData& data, std::string_view name);

  /// A path relative to the installation folder, or "" when it leaves it.
  std::string normalise(std::string_view path, const std::filesystem::path& fromDir) const;

  /// Reads an SVG once per run.
  std::shared_ptr<const SvgDocument> svg(const std::filesystem::path& file);
  /// Takes a module file and its pictures read ahead of time (on another thread).
  void adopt(std::shared_ptr<const ModuleData> data,
             const std::map<std::filesystem::path, std::shared_ptr<const SvgDocument>>& svgs);

 private:
  struct Request {
    Ref<Slot> slot;
    std::uint64_t id;
    std::string path;
  };
  void complete(const Request& r);
  std::unique_ptr<Element> buildDepth(const ModuleData& data, const ElementDef& def, int depth);

  Runtime& runtime_;
  std::filesystem::path root_;
  std::vector<Request> queue_;
  std::uint64_t nextId_ = 1;
  std::map<std::filesystem::path, std::shared_ptr<const ModuleData>> cache_;
  std::map<std::filesystem::path, std::shared_ptr<const SvgDocument>> svgs_;
};

}  // namespace platform
