#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>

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
  return open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

int LockRetryingOnSignal(int fd, int operation) {
  int rc;
  while ((rc = flock(fd, operation)) != 0 && errno == EINTR) {
  }
  return rc;
}

}  // namespace

// Every holder keeps a shared lock on the name's file. Whether another holder exists is tested by
// trying for an exclusive lock; a second lock file serialises that test so that two processes
// starting together cannot both see the name free.
InstanceLock::InstanceLock(std::string_view name) {
  // The user id keeps the users of a shared temp folder apart.
  const Path base =
      RuntimeFolder() / ("ruvo-lock-" + std::to_string(getuid()) + "-" + HashName(name));
  const int guard = OpenLockFile(Path(base.string() + ".guard"));
  if (guard < 0) return;
  const int fd = OpenLockFile(base);
  if (fd >= 0 && LockRetryingOnSignal(guard, LOCK_EX) == 0) {
    existed_ = LockRetryingOnSignal(fd, LOCK_EX | LOCK_NB) != 0;
    if (LockRetryingOnSignal(fd, LOCK_SH) == 0) {
      fd_ = fd;
    }
  }
  if (fd >= 0 && fd_ < 0) close(fd);
  if (fd_ < 0) existed_ = false;
  close(guard);  // releases the guard lock
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept
    : fd_(other.fd_), existed_(other.existed_) {
  other.fd_ = -1;
  other.existed_ = false;
}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = other.fd_;
    existed_ = other.existed_;
    other.fd_ = -1;
    other.existed_ = false;
  }
  return *this;
}

InstanceLock::~InstanceLock() { Release(); }

void InstanceLock::Release() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

}  // namespace ruvo::platform
