/*
 * Builds a temporary mirror of the game's assets, with links for untouched entries and real files
 * for replaced ones. Calls to replace and remove only record a change under its normalised path;
 * the first call to path builds the tree, so changes recorded after it have no effect.
 */
#include "tests/support/AssetCopy.h"

#include <fstream>

namespace golvix::test {

namespace fs = std::filesystem;

AssetCopy& AssetCopy::replace(const fs::path& relative, std::string content) {
  changes_[relative.lexically_normal()] = std::move(content);
  return *this;
}

AssetCopy& AssetCopy::remove(const fs::path& relative) {
  changes_[relative.lexically_normal()] = std::nullopt;
  return *this;
}

const fs::path& AssetCopy::path() {
  if (!made_) {
    mirror(GOLVIX_DEFAULT_ASSETS, dir_.path(), {});
    made_ = true;
  }
  return dir_.path();
}

void AssetCopy::mirror(const fs::path& real, const fs::path& copy, const fs::path& relative) {
  auto touched = [this](const fs::path& rel) {
    for (const auto& [p, c] : changes_) {
      auto r = p.begin();
      bool under = true;
      for (auto it = rel.begin(); it != rel.end(); ++it, ++r)
        if (r == p.end() || *r != *it) under = false;
      if (under) return true;
    }
    return false;
  };
  for (const auto& entry : fs::directory_iterator(real)) {
    fs::path rel = relative / entry.path().filename();
    fs::path target = copy / entry.path().filename();
    if (!touched(rel)) {
      fs::create_symlink(entry.path(), target);
    } else if (entry.is_directory()) {
      fs::create_directories(target);
      mirror(entry.path(), target, rel);
    }
  }
  // Replacements, also of files the installation does not have.
  for (const auto& [p, content] : changes_) {
    // Removed entries have no content and are skipped. Each call writes only the replacements that
    // belong directly in its own folder.
    if (!content || p.parent_path() != relative) continue;
    fs::create_directories(copy);
    // The file was not linked above, so this creates a new one instead of writing through a link
    // into the real assets.
    std::ofstream(copy / p.filename(), std::ios::binary) << *content;
  }
}

}  // namespace golvix::test
