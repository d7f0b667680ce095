#pragma once
// Pictures drawn from the vectors, kept on disk between runs and within one:
// a picture let go of for memory, or met again on a later start, is read back
// instead of drawn again. A start whose pictures are all kept never loads the
// drawing libraries at all. Files are written by a thread of their own, so a
// frame never waits on the disk to write; what a full disk or a read-only
// home cannot keep is only drawn again.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>

#include "platform/render/RasterCache.h"

namespace platform {

/// What draws a kept picture, beyond its own bytes: this program's file, the
/// fonts of artwork text in `fontsDir`, and the drawing libraries' files. A
/// new build, font or library draws every picture again.
std::string drawnByStamp(const std::filesystem::path& fontsDir);

class KeptPictures {
 public:
  /// Keeps at most `budgetBytes` of files in `dir`, the least recently used
  /// going first; pictures kept under another `stamp` are never read.
  KeptPictures(std::filesystem::path dir, std::string stamp, std::size_t budgetBytes);
  /// Writes what is waiting for a tenth of a second at most; the rest is not kept.
  ~KeptPictures();
  KeptPictures(const KeptPictures&) = delete;
  KeptPictures& operator=(const KeptPictures&) = delete;

  /// The picture kept under `key`, or null.
  RasterPtr find(const std::string& key);
  /// Keeps `r` under `key`, written soon on the writer's thread.
  void keep(const std::string& key, RasterPtr r);
  /// Waits until everything handed to `keep` is written or given up.
  void flush();

  struct Use {
    std::size_t found = 0, missed = 0, written = 0, failed = 0;
    std::size_t diskBytes = 0;  ///< the kept files' size, as the writer knows it
  };
  Use use() const;
  const std::filesystem::path& dir() const { return dir_; }
  /// What its pictures were drawn by (`drawnByStamp`).
  const std::string& stamp() const { return stamp_; }

 private:
  std::filesystem::path fileFor(const std::string& key) const;
  void write();
  /// Brings the files under the budget, the least recently used first.
  void trim();

  std::filesystem::path dir_;
  std::string stamp_;
  std::size_t budget_;

  mutable std::mutex lock_;
  std::condition_variable more_, done_;
  std::deque<std::pair<std::string, RasterPtr>> queue_;
  /// Waiting to be written, found by `find` meanwhile.
  std::unordered_map<std::string, RasterPtr> waiting_;
  std::size_t waitingBytes_ = 0;
  bool ready_ = false;  ///< the folder was looked over as the writer started
  bool writing_ = false, stop_ = false, broken_ = false;
  std::chrono::steady_clock::time_point stopBy_;
  Use use_;
  std::thread writer_;
};

}  // namespace platform
