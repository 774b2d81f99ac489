// Lets a second start of a game ask the first to bring its window forward, as finding the other
// instance's window would: the first instance listens on a socket of the user's runtime folder
// named after the game, and the second connects to it.
#pragma once

#include <functional>
#include <string_view>
#include <thread>

#include "platform/files.h"

namespace ruvo::platform {

class WindowBeacon {
 public:
  WindowBeacon() = default;
  ~WindowBeacon() { Stop(); }
  WindowBeacon(const WindowBeacon&) = delete;
  WindowBeacon& operator=(const WindowBeacon&) = delete;

  // Listens under `name` (any bytes); `onRaise` runs on the beacon's own thread for every request.
  // False when the socket cannot be made (then no second start can find this one).
  bool Listen(std::string_view name, std::function<void()> onRaise);
  // Stops listening and waits for the beacon's thread.
  void Stop();

 private:
  void Serve();
  void Answer(int connection);

  int listenFd_ = -1;
  int wakeFds_[2] = {-1, -1};
  Path socketPath_;
  std::function<void()> onRaise_;
  std::thread thread_;
};

// Asks the instance listening under `name` to bring its window forward; true when it answered.
bool RaiseOtherInstanceWindow(std::string_view name);

}  // namespace ruvo::platform
