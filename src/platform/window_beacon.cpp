/*
 * Gives each game name one Unix socket on which a running instance waits for a one-byte request
 * from a second start and confirms it with one byte. Listen builds the socket and a wake pipe,
 * then starts a thread in Serve, which hands each connection to Answer in turn.
 * RaiseOtherInstanceWindow is the client side and derives the same path from the same name. Stop
 * ends the thread through the pipe before it releases anything the thread uses.
 */
#include "platform/window_beacon.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "platform/folders.h"

namespace ruvo::platform {
namespace {

constexpr char kRaiseRequest = 'R';
constexpr char kRaised = '1';
constexpr int kAnswerTimeoutMs = 2000;

std::uint64_t HashName(std::string_view name) {
  std::uint64_t hash = 0xCBF29CE484222325ull;  // FNV-1a
  for (const char c : name) {
    hash ^= static_cast<std::uint8_t>(c);
    hash *= 0x100000001B3ull;
  }
  return hash;
}

// Hashing turns a name of any length or content into 16 hex digits, so the file name is at most 39
// characters and fits the buffer. Both sides must compute it identically or they never meet.
Path SocketPathFor(std::string_view name) {
  char file[64];
  std::snprintf(file, sizeof file, "ruvo-window-%u-%016llx", static_cast<unsigned>(getuid()),
                static_cast<unsigned long long>(HashName(name)));
  return RuntimeFolder() / file;
}

std::optional<sockaddr_un> AddressOf(const Path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string& text = path.native();
  // A path exactly as long as sun_path is refused too, since its terminating NUL would not fit.
  if (text.size() >= sizeof address.sun_path) return std::nullopt;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return address;
}

// Only processes of this user may talk to the beacon.
bool PeerIsThisUser(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == getuid();
}

// False on a timeout, an error or a peer that closed without sending, where read returns 0.
bool ReadByteWithin(int fd, int timeoutMs, char& byte) {
  pollfd wait{fd, POLLIN, 0};
  return poll(&wait, 1, timeoutMs) == 1 && read(fd, &byte, 1) == 1;
}

}  // namespace

bool WindowBeacon::Listen(std::string_view name, std::function<void()> onRaise) {
  Stop();
  const Path path = SocketPathFor(name);
  const std::optional<sockaddr_un> address = AddressOf(path);
  if (!address) return false;
  listenFd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0 || pipe2(wakeFds_, O_CLOEXEC) != 0) {
    Stop();
    return false;
  }
  // The caller holds the game's instance lock, so a socket left here belongs to an ended instance.
  unlink(path.c_str());
  if (bind(listenFd_, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
    Stop();
    return false;
  }
  // Recorded only once bind has succeeded, so Stop unlinks nothing that this beacon did not
  // create.
  socketPath_ = path;
  if (listen(listenFd_, 4) != 0) {
    Stop();
    return false;
  }
  // Set before the thread starts, because Answer calls it from there without a lock.
  onRaise_ = std::move(onRaise);
  thread_ = std::thread([this] { Serve(); });
  return true;
}

void WindowBeacon::Serve() {
  for (;;) {
    pollfd waits[2] = {{listenFd_, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
    if (poll(waits, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // The pipe is looked at first, so a stop wins over a connection that is waiting at the same
    // moment.
    if (waits[1].revents != 0) return;
    if (waits[0].revents == 0) continue;
    const int connection = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    Answer(connection);
    close(connection);
  }
}

void WindowBeacon::Answer(int connection) {
  char request = 0;
  if (!PeerIsThisUser(connection) || !ReadByteWithin(connection, kAnswerTimeoutMs, request) ||
      request != kRaiseRequest) {
    return;
  }
  // The reply follows the callback, so a callback longer than 2000 ms makes the asking side report
  // false.
  onRaise_();
  const ssize_t written = send(connection, &kRaised, 1, MSG_NOSIGNAL);
  (void)written;  // a second start that gave up waiting shows its own message
}

void WindowBeacon::Stop() {
  if (thread_.joinable()) {
    const char wake = 0;
    while (write(wakeFds_[1], &wake, 1) < 0 && errno == EINTR) {
    }
    // Joined before the descriptors are closed, since Serve still polls them. A thread cannot join
    // itself, so onRaise must not call Stop.
    thread_.join();
  }
  if (!socketPath_.empty()) unlink(socketPath_.c_str());
  socketPath_.clear();
  // Resetting to -1 lets Stop run again, or after a Listen that failed halfway.
  for (int* fd : {&listenFd_, &wakeFds_[0], &wakeFds_[1]}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
}

bool RaiseOtherInstanceWindow(std::string_view name) {
  const std::optional<sockaddr_un> address = AddressOf(SocketPathFor(name));
  if (!address) return false;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  char answer = 0;
  const bool raised =
      connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0 &&
      PeerIsThisUser(fd) && send(fd, &kRaiseRequest, 1, MSG_NOSIGNAL) == 1 &&
      ReadByteWithin(fd, kAnswerTimeoutMs, answer) && answer == kRaised;
  close(fd);
  return raised;
}

}  // namespace ruvo::platform
