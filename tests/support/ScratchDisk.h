#pragma once
// A small disk of its own for tests that fill a disk or make it read-only for
// real: a tmpfs mounted on a folder, in a mount namespace private to the test
// process (so nothing outlives it). Only root may mount; elsewhere the disk is
// not mounted and the test falls back on its seam, or skips what needs root.

#include <cstddef>
#include <filesystem>
#include <string>

namespace golvix::test {

class ScratchDisk {
 public:
  /// Mounts `bytes` of tmpfs on `at` (created if missing) when this process may.
  ScratchDisk(const std::filesystem::path& at, std::size_t bytes);
  ~ScratchDisk();
  ScratchDisk(const ScratchDisk&) = delete;
  ScratchDisk& operator=(const ScratchDisk&) = delete;

  bool mounted() const { return mounted_; }
  /// Why it is not mounted.
  const std::string& whyNot() const { return whyNot_; }

  /// Writes a file until no byte is left; freeSpace() removes it.
  void fill();
  void freeSpace();
  /// Read-only for real: the mount is remounted read-only (which fails while a
  /// file on it is open for writing); unmounted, the folder and its files lose
  /// their write permission, which binds everyone but root.
  bool setReadOnly(bool readOnly);
  /// Whether setReadOnly binds this process.
  bool readOnlyBinds() const;

 private:
  std::filesystem::path at_;
  bool mounted_ = false;
  std::string whyNot_;
};

}  // namespace golvix::test
