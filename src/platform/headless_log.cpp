/*
 * Appends timed event lines to the file named by RUVO_HEADLESS_LOG, and does nothing when that is
 * unset or empty. WriteHeadlessLog formats the line before taking the mutex, which guards the
 * shared descriptor and keeps threads from mixing their lines. The descriptor stays open between
 * calls.
 */
#include "platform/headless_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "base/time.h"

namespace ruvo::platform {
namespace {

const std::int64_t processStart = PerformanceCounter();

// The open log, reopened when RUVO_HEADLESS_LOG names another file.
struct HeadlessLog {
  std::mutex mutex;
  std::string path;
  int fd = -1;
};

HeadlessLog& TheLog() {
  static HeadlessLog log;
  return log;
}

std::string FormatLine(std::string_view event) {
  std::string line = std::to_string(MsSinceProcessStart());
  line += ' ';
  // Keeps each event on one line: "a", CR, LF, "b" at 12 ms becomes "12 a\nb", with a literal
  // backslash and n.
  for (const char c : event) {
    if (c == '\n')
      line += "\\n";
    else if (c != '\r')
      line += c;
  }
  line += '\n';
  return line;
}

void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = write(fd, text.data(), text.size());
    // A signal only causes a retry, and a short write continues with the remainder; other errors
    // drop the rest of the line.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace

std::int64_t MsSinceProcessStart() { return (PerformanceCounter() - processStart) / 1'000'000; }

void WriteHeadlessLog(std::string_view eventUtf8) {
  const char* path = std::getenv("RUVO_HEADLESS_LOG");
  if (path == nullptr || *path == '\0') return;
  const std::string line = FormatLine(eventUtf8);
  HeadlessLog& log = TheLog();
  const std::lock_guard lock(log.mutex);
  // A failed open leaves fd negative, so the next call tries again.
  if (log.fd < 0 || log.path != path) {
    if (log.fd >= 0) close(log.fd);
    log.path = path;
    log.fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  }
  // One unbuffered write per line: nothing waits in a buffer when the process dies.
  if (log.fd >= 0) WriteAll(log.fd, line);
}

bool IsHeadless() {
  const char* platform = std::getenv("RUVO_PLATFORM");
  return platform != nullptr && std::strcmp(platform, "headless") == 0;
}

}  // namespace ruvo::platform
