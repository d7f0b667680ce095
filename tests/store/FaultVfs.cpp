/*
 * Passes SQLite's file calls on to the unix VFS and fails chosen ones on the way. Calls that
 * change the disk, and opens, first go through `check` to `verdict`, which records them and
 * answers 0 or an error code; reads, locks and sizes pass uncounted. The store's own file steps
 * reach the same `verdict` through a hook, so they share one numbering with SQLite's calls. The
 * callbacks are plain functions and find the active object and the real VFS through file-wide
 * pointers, which is why only one FaultVfs may live at a time. A database opened before it was
 * constructed keeps the VFS it had.
 */
#include "tests/store/FaultVfs.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "platform/store/LocalStore.h"

namespace platform::test {
namespace {

// Null while no FaultVfs lives, and then `check` lets everything pass. `gReal` stays set after the
// destructor.
FaultVfs* gActive = nullptr;
sqlite3_vfs* gReal = nullptr;

// A file of the wrapped VFS, followed in memory by the real VFS's own file.
struct FaultFile {
  // Must stay the first member: SQLite knows only a `sqlite3_file*`, and the callbacks cast it
  // back to a FaultFile.
  sqlite3_file base;
  sqlite3_file* real;
  // SQLite hands over raw memory, so `vOpen` constructs this string in place, and `xClose` or a
  // failed open destroys it by hand.
  std::string name;
};

sqlite3_file* realOf(sqlite3_file* f) {
  return reinterpret_cast<FaultFile*>(f)->real;
}
const std::string& nameOf(sqlite3_file* f) {
  return reinterpret_cast<FaultFile*>(f)->name;
}

// `exists` matters to opens only, where it helps choose the error code.
int check(FaultVfs::Op op, const std::string& target, bool exists = true) {
  return gActive ? gActive->verdict(op, target, exists) : SQLITE_OK;
}

int xClose(sqlite3_file* f) {
  sqlite3_file* real = realOf(f);
  int rc = real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
  reinterpret_cast<FaultFile*>(f)->name.~basic_string();
  return rc;
}
int xRead(sqlite3_file* f, void* buf, int n, sqlite3_int64 at) {
  return realOf(f)->pMethods->xRead(realOf(f), buf, n, at);
}
int xWrite(sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
  // The verdict comes before the real call, so a failed write leaves the file as it was, with no
  // part of the data written. Truncating, syncing and deleting work the same way.
  if (int rc = check(FaultVfs::Op::Write, nameOf(f))) return rc;
  return realOf(f)->pMethods->xWrite(realOf(f), buf, n, at);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
  if (int rc = check(FaultVfs::Op::Truncate, nameOf(f))) return rc;
  return realOf(f)->pMethods->xTruncate(realOf(f), size);
}
int xSync(sqlite3_file* f, int flags) {
  if (int rc = check(FaultVfs::Op::Sync, nameOf(f))) return rc;
  return realOf(f)->pMethods->xSync(realOf(f), flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size) {
  return realOf(f)->pMethods->xFileSize(realOf(f), size);
}
int xLock(sqlite3_file* f, int level) {
  return realOf(f)->pMethods->xLock(realOf(f), level);
}
int xUnlock(sqlite3_file* f, int level) {
  return realOf(f)->pMethods->xUnlock(realOf(f), level);
}
int xCheckReservedLock(sqlite3_file* f, int* out) {
  return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
}
int xFileControl(sqlite3_file* f, int op, void* arg) {
  return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
}
int xSectorSize(sqlite3_file* f) {
  return realOf(f)->pMethods->xSectorSize(realOf(f));
}
int xDeviceCharacteristics(sqlite3_file* f) {
  return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
}
int xShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  sqlite3_file* real = realOf(f);
  if (extend) {
    // Only a region not there yet makes the file grow: ask for it without growing.
    int rc = real->pMethods->xShmMap(real, region, size, 0, out);
    // An OK with a null `*out` means the region is not there yet. A region already mapped returns
    // here and is not counted, since it takes no disk space.
    if (rc != SQLITE_OK || *out) return rc;
    // SQLite passes the main database file here, so the suffix names the file that would really
    // grow: "golvix.sqlite3" becomes "golvix.sqlite3-shm".
    if ((rc = check(FaultVfs::Op::ShmGrow, nameOf(f) + "-shm"))) return rc;
  }
  return real->pMethods->xShmMap(real, region, size, extend, out);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
}
void xShmBarrier(sqlite3_file* f) {
  realOf(f)->pMethods->xShmBarrier(realOf(f));
}
int xShmUnmap(sqlite3_file* f, int deleteFlag) {
  return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag);
}
int xFetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
  return realOf(f)->pMethods->xFetch(realOf(f), at, n, out);
}
int xUnfetch(sqlite3_file* f, sqlite3_int64 at, void* p) {
  return realOf(f)->pMethods->xUnfetch(realOf(f), at, p);
}

// Version 3 tells SQLite that the shared memory and fetch methods are present too. The entries are
// matched by position, so their order must follow SQLite's struct.
const sqlite3_io_methods kMethods = {
    3,
    xClose,
    xRead,
    xWrite,
    xTruncate,
    xSync,
    xFileSize,
    xLock,
    xUnlock,
    xCheckReservedLock,
    xFileControl,
    xSectorSize,
    xDeviceCharacteristics,
    xShmMap,
    xShmLock,
    xShmBarrier,
    xShmUnmap,
    xFetch,
    xUnfetch,
};

std::string baseName(const char* path) {
  return path ? std::filesystem::path(path).filename().string() : std::string("(temporary)");
}

int vOpen(sqlite3_vfs*, sqlite3_filename path, sqlite3_file* f, int flags, int* outFlags) {
  auto* ff = reinterpret_cast<FaultFile*>(f);
  // SQLite calls `xClose` after a failed open if the methods are set, so they stay null until the
  // real file is open.
  ff->base.pMethods = nullptr;
  // The real VFS's file lies right behind this struct, in the same block; `szOsFile` in the
  // constructor asks for room for both.
  ff->real = reinterpret_cast<sqlite3_file*>(ff + 1);
  ff->real->pMethods = nullptr;
  new (&ff->name) std::string(baseName(path));
  int access = 0;
  // Asked before the real open, which may create the file and so hide that it was new.
  bool exists =
      path && gReal->xAccess(gReal, path, SQLITE_ACCESS_EXISTS, &access) == SQLITE_OK && access;
  // Temporary files have no path; they are neither counted nor failed.
  int rc = path ? check(FaultVfs::Op::Open, ff->name, exists) : SQLITE_OK;
  if (rc == SQLITE_OK) rc = gReal->xOpen(gReal, path, ff->real, flags, outFlags);
  // The real file's methods decide, not `rc`: if they are set, SQLite will call `xClose`, which
  // needs the name. If not, no close follows and the name must be destroyed here.
  if (ff->real->pMethods) {
    ff->base.pMethods = &kMethods;
  } else {
    ff->name.~basic_string();
    if (rc == SQLITE_OK) rc = SQLITE_CANTOPEN;
  }
  return rc;
}
int vDelete(sqlite3_vfs*, const char* path, int syncDir) {
  if (int rc = check(FaultVfs::Op::Delete, baseName(path))) return rc;
  return gReal->xDelete(gReal, path, syncDir);
}
int vAccess(sqlite3_vfs*, const char* path, int flags, int* out) {
  return gReal->xAccess(gReal, path, flags, out);
}
int vFullPathname(sqlite3_vfs*, const char* path, int n, char* out) {
  return gReal->xFullPathname(gReal, path, n, out);
}
void* vDlOpen(sqlite3_vfs*, const char* path) {
  return gReal->xDlOpen(gReal, path);
}
void vDlError(sqlite3_vfs*, int n, char* out) {
  gReal->xDlError(gReal, n, out);
}
void (*vDlSym(sqlite3_vfs*, void* h, const char* sym))(void) {
  return gReal->xDlSym(gReal, h, sym);
}
void vDlClose(sqlite3_vfs*, void* h) {
  gReal->xDlClose(gReal, h);
}
int vRandomness(sqlite3_vfs*, int n, char* out) {
  return gReal->xRandomness(gReal, n, out);
}
int vSleep(sqlite3_vfs*, int micros) {
  return gReal->xSleep(gReal, micros);
}
int vCurrentTime(sqlite3_vfs*, double* out) {
  return gReal->xCurrentTime(gReal, out);
}
int vGetLastError(sqlite3_vfs*, int n, char* out) {
  return gReal->xGetLastError(gReal, n, out);
}
int vCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
  return gReal->xCurrentTimeInt64(gReal, out);
}

// Static, because SQLite keeps a pointer to a registered VFS, not a copy.
sqlite3_vfs gVfs;

// The store's own steps fail with the errno itself.
int storeStep(std::string_view step) {
  return check(FaultVfs::Op::StoreStep, std::string(step));
}

// What the unix VFS reports for each errno at each call. The one liberty: an
// open that fails is not retried read-only, as the unix VFS would, which leaves
// the store less to work with, not more.
int resultFor(FaultVfs::Op op, int err, std::string_view target, bool exists) {
  switch (op) {
    case FaultVfs::Op::Open: {
      bool journal = target.ends_with("-wal") || target.ends_with("-journal");
      // EACCES on a "-wal" file not there yet means the folder refuses new files, so the
      // read-only-folder code is given; on an existing one it is SQLITE_CANTOPEN.
      return err == EACCES && journal && !exists ? SQLITE_READONLY_DIRECTORY : SQLITE_CANTOPEN;
    }
    case FaultVfs::Op::Write:
      return err == ENOSPC ? SQLITE_FULL : SQLITE_IOERR_WRITE;
    case FaultVfs::Op::Sync:
      return SQLITE_IOERR_FSYNC;
    case FaultVfs::Op::Truncate:
      return SQLITE_IOERR_TRUNCATE;
    case FaultVfs::Op::ShmGrow:
      return SQLITE_IOERR_SHMSIZE;
    case FaultVfs::Op::Delete:
      return SQLITE_IOERR_DELETE;
    case FaultVfs::Op::StoreStep:
      return err;
  }
  return SQLITE_IOERR;
}

}  // namespace

FaultVfs::FaultVfs() {
  // Thrown before anything is registered, so the FaultVfs already living is left undisturbed.
  if (gActive) throw std::logic_error("one FaultVfs at a time");
  gReal = sqlite3_vfs_find("unix");
  if (!gReal) throw std::runtime_error("no unix VFS");
  gVfs = sqlite3_vfs{};
  gVfs.iVersion = 3;
  gVfs.szOsFile = static_cast<int>(sizeof(FaultFile)) + gReal->szOsFile;
  gVfs.mxPathname = gReal->mxPathname;
  gVfs.zName = "golvix-fault";
  gVfs.xOpen = vOpen;
  gVfs.xDelete = vDelete;
  gVfs.xAccess = vAccess;
  gVfs.xFullPathname = vFullPathname;
  gVfs.xDlOpen = vDlOpen;
  gVfs.xDlError = vDlError;
  gVfs.xDlSym = vDlSym;
  gVfs.xDlClose = vDlClose;
  gVfs.xRandomness = vRandomness;
  gVfs.xSleep = vSleep;
  gVfs.xCurrentTime = vCurrentTime;
  gVfs.xGetLastError = vGetLastError;
  gVfs.xCurrentTimeInt64 = vCurrentTimeInt64;
  // Set before the VFS and the hook are installed, so that the first call through either is
  // already counted.
  gActive = this;
  sqlite3_vfs_register(&gVfs, /*makeDflt=*/1);
  LocalStore::setFileStepHookForTesting(storeStep);
}

FaultVfs::~FaultVfs() {
  LocalStore::setFileStepHookForTesting(nullptr);
  sqlite3_vfs_unregister(&gVfs);
  sqlite3_vfs_register(gReal, /*makeDflt=*/1);
  gActive = nullptr;
}

// Only makes the plan and does not restart the count: after five calls, an `n` of 2 matches
// nothing until `clear` is called.
void FaultVfs::failAt(std::size_t n, int err, bool sticky) {
  failAt_ = n;
  err_ = err;
  sticky_ = sticky;
}

void FaultVfs::fillDisk() {
  full_ = true;
}

// The plan and the record go together, so the next call is number 0 again. `injected_` is left
// alone and keeps its total across clears.
void FaultVfs::clear() {
  calls_.clear();
  failAt_ = static_cast<std::size_t>(-1);
  stuck_ = false;
  full_ = false;
}

// With `failAt(2, EIO, true)` and the calls open, write, sync, write, sync, number 2 fails and
// marks syncs as stuck; the write at 3 passes and the sync at 4 fails, so `injected_` grows by
// two.
int FaultVfs::verdict(Op op, std::string_view target, bool exists) {
  std::size_t index = calls_.size();
  // Recorded even if it is about to fail, so a call's number is also its place in `calls()`.
  calls_.push_back({op, std::string(target)});
  int err = 0;
  // A full disk comes first: a planned fault that falls on such a call gives ENOSPC and does not
  // start the sticky failing.
  if (full_ && (op == Op::Write || op == Op::ShmGrow)) {
    err = ENOSPC;
  } else if (index == failAt_) {
    err = err_;
    if (sticky_) {
      stuck_ = true;
      stuckOp_ = op;
    }
  } else if (stuck_ && op == stuckOp_) {
    err = err_;
  }
  if (!err) return 0;
  ++injected_;
  return resultFor(op, err, target, exists);
}

const char* FaultVfs::name(Op op) {
  switch (op) {
    case Op::Open:
      return "open";
    case Op::Write:
      return "write";
    case Op::Sync:
      return "fsync";
    case Op::Truncate:
      return "truncate";
    case Op::ShmGrow:
      return "grow shared memory";
    case Op::Delete:
      return "delete";
    case Op::StoreStep:
      return "store step";
  }
  return "?";
}

}  // namespace platform::test
