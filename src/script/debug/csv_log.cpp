#include "script/debug/csv_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/codepage.h"

namespace ruvo {

bool CsvLog::Create(const platform::Path& debugFolder) {
  Close();
  folder_ = debugFolder;
  platform::DeleteFileAt(folder_ / kPreviousLogName);
  return OpenNew();
}

bool CsvLog::OpenNew() {
  // The debug folder is the game's: a link, a pipe or a device in the log's place is not written
  // (nor waited on), and the log is emptied only once it is known to be a regular file.
  fd_ = open((folder_ / kCurrentLogName).c_str(),
             O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0644);
  struct stat info {};
  if (fd_ >= 0 && (fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode) || ftruncate(fd_, 0) != 0))
    Close();
  return fd_ >= 0;
}

void CsvLog::Append(std::string_view gameText) {
  if (fd_ < 0) return;
  const std::string text = platform::ToUtf8(gameText);
  // A short write (a full disk) loses the rest of the line; the log goes on with the next one.
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = write(fd_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

CsvLog::Rotation CsvLog::RotateWhenLarger(std::uint64_t limit) {
  struct stat info {};
  if (fd_ < 0 || fstat(fd_, &info) != 0 || static_cast<std::uint64_t>(info.st_size) <= limit)
    return Rotation::None;
  Close();
  if (!platform::CopyFileReplacing(folder_ / kCurrentLogName, folder_ / kPreviousLogName))
    return Rotation::CopyFailed;
  return OpenNew() ? Rotation::Done : Rotation::CreateFailed;
}

void CsvLog::Close() {
  if (fd_ < 0) return;
  close(fd_);
  fd_ = -1;
}

}  // namespace ruvo
