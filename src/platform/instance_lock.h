// Named locks shared by the processes of one user, standing in for named mutexes: holding a name,
// and learning whether another process already held it. Released when the holder ends or dies.
// The lock files live in one folder of the user's; the last holder of a name removes its file.
#pragma once

#include <string_view>

#include "platform/files.h"

namespace ruvo::platform {

class InstanceLock {
 public:
  InstanceLock() = default;
  // Holds `name` (any bytes); existed() tells whether another process held it already.
  explicit InstanceLock(std::string_view name);
  InstanceLock(InstanceLock&& other) noexcept;
  InstanceLock& operator=(InstanceLock&& other) noexcept;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  ~InstanceLock();

  bool held() const { return fd_ >= 0; }
  bool existed() const { return existed_; }
  void Release();

 private:
  int fd_ = -1;
  bool existed_ = false;
  Path path_;  // the name's lock file while it is held
};

}  // namespace ruvo::platform
