#include "platform/render/KeptPictures.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>
#include <vector>

#include "platform/core/Log.h"
#include "platform/render/RasterFile.h"
#include "platform/render/Rasterize.h"

namespace platform {

namespace {

constexpr const char* kExtension = ".raster";
// Pictures waiting for the writer, beyond which more are not kept: most are
// on screen and held anyway, but a burst must not pile up in memory.
constexpr std::size_t kMaxWaiting = 64u << 20;
// What the end of the run gives the pictures still waiting to be written.
constexpr auto kLastWrites = std::chrono::milliseconds(100);
// Writes that fail one after another: the disk is full or will not take them.
constexpr std::size_t kGiveUpAfter = 3;

/// A file's size and time of change, for what is too big to read at every start.
std::string fileStamp(const std::filesystem::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return "none";
  return std::to_string(st.st_size) + "@" + std::to_string(st.st_mtim.tv_sec) + "." +
         std::to_string(st.st_mtim.tv_nsec);
}

}  // namespace

std::string drawnByStamp(const std::filesystem::path& fontsDir) {
  std::string s = "program " + fileStamp("/proc/self/exe") + "; fonts";
  std::set<std::string> fonts;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(fontsDir, ec))
    fonts.insert(entry.path().filename().string() + " " + fileStamp(entry.path()));
  for (const auto& f : fonts) s += " " + f;
  return s + "; " + drawingFilesStamp();
}

KeptPictures::KeptPictures(std::filesystem::path dir, std::string stamp, std::size_t budgetBytes)
    : dir_(std::move(dir)), stamp_(std::move(stamp)), budget_(budgetBytes) {
  writer_ = std::thread([this] { write(); });
}

KeptPictures::~KeptPictures() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    stop_ = true;
    stopBy_ = std::chrono::steady_clock::now() + kLastWrites;
  }
  more_.notify_all();
  if (writer_.joinable()) writer_.join();
}

std::filesystem::path KeptPictures::fileFor(const std::string& key) const {
  char name[32];
  std::snprintf(name, sizeof name, "%016llx",
                static_cast<unsigned long long>(fingerprint(stamp_ + "\n" + key)));
  return dir_ / (std::string(name) + kExtension);
}

RasterPtr KeptPictures::find(const std::string& key) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (auto it = waiting_.find(key); it != waiting_.end()) {
      ++use_.found;
      return it->second;
    }
  }
  std::filesystem::path file = fileFor(key);
  RasterPtr r = readRasterFile(file, stamp_ + "\n" + key);
  std::lock_guard<std::mutex> guard(lock_);
  if (!r) {
    ++use_.missed;
    return nullptr;
  }
  ++use_.found;
  // Used now: the budget lets go of the files used longest ago.
  ::utimensat(AT_FDCWD, file.c_str(), nullptr, 0);
  return r;
}

void KeptPictures::keep(const std::string& key, RasterPtr r) {
  if (!r || !r->drawn()) return;
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (broken_ || stop_ || waiting_.count(key) || waitingBytes_ + r->bytes() > kMaxWaiting) return;
    waitingBytes_ += r->bytes();
    waiting_.emplace(key, r);
    queue_.emplace_back(key, std::move(r));
  }
  more_.notify_one();
}

void KeptPictures::flush() {
  std::unique_lock<std::mutex> guard(lock_);
  done_.wait(guard, [this] { return stop_ || (ready_ && queue_.empty() && !writing_); });
}

KeptPictures::Use KeptPictures::use() const {
  std::lock_guard<std::mutex> guard(lock_);
  return use_;
}

void KeptPictures::write() {
  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  std::size_t onDisk = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir_, ec)) {
    std::error_code e;
    if (entry.path().extension() == kExtension) onDisk += entry.file_size(e);
    // Left by a run that stopped halfway, unless another run is writing it now.
    if (entry.path().extension() == ".part" &&
        std::filesystem::file_time_type::clock::now() - entry.last_write_time(e) >
            std::chrono::minutes(10))
      std::filesystem::remove(entry.path(), e);
  }
  std::unique_lock<std::mutex> guard(lock_);
  use_.diskBytes = onDisk;
  if (onDisk > budget_) {
    guard.unlock();
    trim();
    guard.lock();
  }
  ready_ = true;
  done_.notify_all();
  std::size_t failedInARow = 0;
  for (;;) {
    more_.wait(guard, [this] { return stop_ || !queue_.empty(); });
    // At the end, what is still waiting is written while the exit can spare it.
    if (stop_ && (queue_.empty() || std::chrono::steady_clock::now() > stopBy_)) break;
    auto [key, r] = std::move(queue_.front());
    queue_.pop_front();
    writing_ = true;
    guard.unlock();
    std::filesystem::path file = fileFor(key);
    bool ok = writeRasterFile(file, stamp_ + "\n" + key, *r);
    std::error_code e;
    std::size_t bytes = ok ? std::filesystem::file_size(file, e) : 0;
    guard.lock();
    writing_ = false;
    waitingBytes_ -= r->bytes();
    waiting_.erase(key);
    if (ok) {
      ++use_.written;
      use_.diskBytes += bytes;
      failedInARow = 0;
    } else {
      ++use_.failed;
      if (++failedInARow >= kGiveUpAfter && !broken_) {
        broken_ = true;
        queue_.clear();
        waiting_.clear();
        waitingBytes_ = 0;
        logWarn("pictures are no longer kept in ", dir_.string(),
                ": it does not take them (a full disk?); they are drawn again when needed");
      }
    }
    if (use_.diskBytes > budget_) {
      guard.unlock();
      trim();
      guard.lock();
    }
    done_.notify_all();
  }
  writing_ = false;
  done_.notify_all();
}

void KeptPictures::trim() {
  struct File {
    std::filesystem::file_time_type used;
    std::filesystem::path path;
    std::uintmax_t bytes;
  };
  std::vector<File> files;
  std::uintmax_t total = 0;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir_, ec)) {
    if (entry.path().extension() != kExtension) continue;
    std::error_code e;
    File f{entry.last_write_time(e), entry.path(), entry.file_size(e)};
    if (e) continue;
    total += f.bytes;
    files.push_back(std::move(f));
  }
  std::sort(files.begin(), files.end(),
            [](const File& a, const File& b) { return a.used < b.used; });
  // Down to three quarters, so that the next few pictures do not trim again.
  for (const File& f : files) {
    if (total <= budget_ / 4 * 3) break;
    std::error_code e;
    if (std::filesystem::remove(f.path, e)) total -= f.bytes;
  }
  std::lock_guard<std::mutex> guard(lock_);
  use_.diskBytes = total;
}

}  // namespace platform
