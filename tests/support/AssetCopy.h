#pragma once
// The game's installation folder with some files damaged or missing: every
// other file is a link to the real one, so tests break one thing at a time.

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "tests/support/TestGame.h"

namespace golvix::test {

class AssetCopy {
 public:
  /// `relative` (e.g. "parte3/parte3_fase1.banco.json") reads `content` instead.
  AssetCopy& replace(const std::filesystem::path& relative, std::string content);
  /// `relative` is missing.
  AssetCopy& remove(const std::filesystem::path& relative);
  /// The folder, made on first use.
  const std::filesystem::path& path();

 private:
  void mirror(const std::filesystem::path& real, const std::filesystem::path& copy,
              const std::filesystem::path& relative);

  TempDir dir_;
  std::map<std::filesystem::path, std::optional<std::string>> changes_;
  bool made_ = false;
};

}  // namespace golvix::test
