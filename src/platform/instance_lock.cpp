#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "platform/folders.h"

namespace ruvo::platform {
namespace {

std::string HashName(std::string_view name) {
  std::uint64_t hash = 0xcbf29ce484222325ull;  // FNV-1a
  for (const char c : name) {
    hash ^= static_cast<std::uint8_t>(c);
    hash *= 0x100000001b3ull;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return hex;
}

int OpenLockFile(const Path& path) {
  return open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
}

int LockRetryingOnSignal(int fd, int operation) {
  int rc;
  while ((rc = flock(fd, operation)) != 0 && errno == EINTR) {
  }
  return rc;
}

// The one folder that holds this user's lock files, created when missing. The user id keeps the
// users of a shared temp folder apart; a folder that is not the user's own, or that others may
// write into, is not used.
std::optional<Path> LockFolder() {
  const Path folder = RuntimeFolder() / ("ruvo-locks-" + std::to_string(getuid()));
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
  struct stat info {};
  if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
      (info.st_mode & 022) != 0) {
    return std::nullopt;
  }
  return folder;
}

// Holds the folder's guard lock while it lives: taking a name, testing it and removing its file
// happen one process at a time.
class GuardHold {
 public:
  explicit GuardHold(const Path& folder) : fd_(OpenLockFile(folder / "guard")) {
    if (fd_ >= 0 && LockRetryingOnSignal(fd_, LOCK_EX) != 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~GuardHold() {
    if (fd_ >= 0) close(fd_);  // releases the guard lock
  }
  GuardHold(const GuardHold&) = delete;
  GuardHold& operator=(const GuardHold&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_;
};

}  // namespace

// Every holder keeps a shared lock on the name's file. Whether another holder exists is tested by
// trying for an exclusive lock under the guard, so that two processes starting together cannot both
// see the name free. The last holder to let go removes the file; every name keeps one stable file
// name, so a holder that died leaves at most that one file behind.
InstanceLock::InstanceLock(std::string_view name) {
  const std::optional<Path> folder = LockFolder();
  if (!folder) return;
  const GuardHold guard(*folder);
  if (!guard.held()) return;
  const Path path = *folder / HashName(name);
  const int fd = OpenLockFile(path);
  if (fd < 0) return;
  const bool existed = LockRetryingOnSignal(fd, LOCK_EX | LOCK_NB) != 0;
  if (LockRetryingOnSignal(fd, LOCK_SH) != 0) {
    close(fd);
    return;
  }
  fd_ = fd;
  existed_ = existed;
  path_ = path;
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept
    : fd_(other.fd_), existed_(other.existed_), path_(std::move(other.path_)) {
  other.fd_ = -1;
  other.existed_ = false;
  other.path_.clear();
}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = other.fd_;
    existed_ = other.existed_;
    path_ = std::move(other.path_);
    other.fd_ = -1;
    other.existed_ = false;
    other.path_.clear();
  }
  return *this;
}

InstanceLock::~InstanceLock() { Release(); }

void InstanceLock::Release() {
  if (fd_ < 0) return;
  {
    // No other holder: the exclusive lock is granted, and nobody can take the name before the
    // file is gone. (A refused upgrade drops the shared lock, which is let go here anyway.)
    const GuardHold guard(path_.parent_path());
    if (guard.held() && LockRetryingOnSignal(fd_, LOCK_EX | LOCK_NB) == 0) unlink(path_.c_str());
    close(fd_);
  }
  fd_ = -1;
  path_.clear();
}

}  // namespace ruvo::platform
