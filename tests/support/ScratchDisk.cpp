/*
 * Gives a test a folder whose space and write access it can take away. The constructor tries to
 * mount a tmpfs there; mounted_ records the outcome and decides how the other methods work. With a
 * mount, read-only is a remount and the destructor unmounts; without one, permission bits are
 * changed and restored.
 */
#include "tests/support/ScratchDisk.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace golvix::test {
namespace fs = std::filesystem;
namespace {

constexpr const char* kFiller = "enchimento";

// Mounts made from here on stay inside this process.
bool privateMounts(std::string& why) {
  // Tried once per process: -1 is untried, 0 failed, 1 done. The reason is kept too, so later
  // disks report the same one.
  static int done = -1;
  static std::string reason;
  if (done < 0) {
    done = 0;
    if (geteuid() != 0)
      reason = "not root";
    else if (unshare(CLONE_NEWNS) != 0)
      reason = std::string("unshare: ") + std::strerror(errno);
    else if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      reason = std::string("private mounts: ") + std::strerror(errno);
    else
      done = 1;
  }
  why = reason;
  return done == 1;
}

}  // namespace

ScratchDisk::ScratchDisk(const fs::path& at, std::size_t bytes) : at_(at) {
  std::error_code ec;
  fs::create_directories(at_, ec);
  if (!privateMounts(whyNot_)) return;
  std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  if (mount("golvix-test", at_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
    whyNot_ = std::string("mount: ") + std::strerror(errno);
    return;
  }
  mounted_ = true;
}

ScratchDisk::~ScratchDisk() {
  if (mounted_) {
    // MNT_DETACH works even while a file there is still open, where a plain unmount would fail as
    // busy.
    umount2(at_.c_str(), MNT_DETACH);
  } else {
    // Gives write permission back, so that the folder can be deleted afterwards.
    setReadOnly(false);
  }
}

void ScratchDisk::fill() {
  int fd = ::open((at_ / kFiller).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  std::vector<char> block(4096, 'x');
  while (::write(fd, block.data(), block.size()) > 0) {
  }
  // The last few bytes of a page.
  while (::write(fd, block.data(), 1) > 0) {
  }
  ::close(fd);
}

void ScratchDisk::freeSpace() {
  std::error_code ec;
  fs::remove(at_ / kFiller, ec);
}

bool ScratchDisk::setReadOnly(bool readOnly) {
  if (mounted_) {
    unsigned long flags = MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
    return mount(nullptr, at_.c_str(), nullptr, flags, nullptr) == 0;
  }
  // The files too: a folder copied from a read-only medium has both.
  const auto write = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  // Removal takes the write bit from owner, group and others, but only the owner's is added back.
  const auto how = readOnly ? fs::perm_options::remove : fs::perm_options::add;
  std::error_code ec;
  for (const auto& entry : fs::recursive_directory_iterator(at_, ec))
    fs::permissions(entry.path(), readOnly ? write : fs::perms::owner_write, how, ec);
  fs::permissions(at_, readOnly ? write : fs::perms::owner_write, how, ec);
  return !ec;
}

// Root passes over permission bits but not a read-only mount.
bool ScratchDisk::readOnlyBinds() const {
  return mounted_ || geteuid() != 0;
}

}  // namespace golvix::test
