#include "platform/files.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <system_error>

#include "platform/case_fold.h"
#include "platform/codepage.h"

namespace ruvo::platform {
namespace {

namespace fs = std::filesystem;

// Closes a descriptor when it leaves scope.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return close(fd) == 0;
  }

 private:
  int fd_;
};

// Splits a game path into its components at '\' and '/', never inside a double-byte character (the
// trail byte of many Shift-JIS characters is 0x5C).
std::vector<std::string_view> SplitGamePath(std::string_view gamePath) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < gamePath.size()) {
    const char c = gamePath[i];
    if (c == '\\' || c == '/') {
      parts.push_back(gamePath.substr(start, i - start));
      start = ++i;
    } else {
      i += IsLeadByte(static_cast<std::uint8_t>(c)) && i + 1 < gamePath.size() ? 2 : 1;
    }
  }
  parts.push_back(gamePath.substr(start));
  return parts;
}

// The UTF-8 components of `gamePath` below its base, or nullopt when it is absolute, names a drive
// or climbs out of the base.
std::optional<std::vector<std::string>> NormalizeGamePath(std::string_view gamePath) {
  gamePath = gamePath.substr(0, gamePath.find('\0'));
  if (!gamePath.empty() && (gamePath.front() == '\\' || gamePath.front() == '/'))
    return std::nullopt;
  std::vector<std::string> components;
  for (std::string_view part : SplitGamePath(gamePath)) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (components.empty()) return std::nullopt;
      components.pop_back();
      continue;
    }
    if (part.find(':') != std::string_view::npos) return std::nullopt;
    components.push_back(ToUtf8(part));
  }
  return components;
}

std::u32string UpperName(std::string_view utf8Name) {
  return ToUpperForCompare(Utf8ToUtf32(utf8Name));
}

// The entry of `folder` whose name equals `utf8Name` without regard to case; the exact spelling
// wins.
std::optional<std::string> FindEntryIgnoringCase(const Path& folder, const std::string& utf8Name) {
  struct stat info {};
  if (lstat((folder / utf8Name).c_str(), &info) == 0) return utf8Name;
  const std::u32string wanted = UpperName(utf8Name);
  std::optional<std::string> found;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::string name = it->path().filename().string();
    // Several spellings may match on a case-sensitive disk: take the first in byte order.
    if (UpperName(name) == wanted && (!found || name < *found)) found = std::move(name);
  }
  return found;
}

// Whether `name` matches `pattern` ('?' one character, '*' any run); both in upper case.
bool MatchesPattern(std::u32string_view name, std::u32string_view pattern) {
  std::size_t n = 0;
  std::size_t p = 0;
  std::size_t starP = std::u32string_view::npos;
  std::size_t starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == name[n])) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == U'*') {
      starP = p++;
      starN = n;
    } else if (starP != std::u32string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == U'*') ++p;
  return p == pattern.size();
}

// As FindFirstFile matches: a pattern ending in ".*" also matches names without an extension, so
// "*.*" lists everything.
bool MatchesFindPattern(std::u32string_view name, std::u32string_view pattern) {
  if (MatchesPattern(name, pattern)) return true;
  return pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == U".*" &&
         name.find(U'.') == std::u32string_view::npos &&
         MatchesPattern(name, pattern.substr(0, pattern.size() - 2));
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size, off_t offset) {
  while (size > 0) {
    const ssize_t written = pwrite(fd, data, size, offset);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
    offset += written;
  }
  return true;
}

bool ReadAll(int fd, std::uint8_t* data, std::size_t size, off_t offset) {
  while (size > 0) {
    const ssize_t got = pread(fd, data, size, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    data += got;
    size -= static_cast<std::size_t>(got);
    offset += got;
  }
  return true;
}

// Game files are opened without blocking (a named pipe or a device in place of a file would wait
// for a writer for ever) and used only when they are regular files.
constexpr int kNoWaitFlags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

bool IsRegularFile(int fd, struct stat& info) {
  return fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

// Opens a regular file for reading and gives its size.
std::optional<std::uint64_t> OpenForReading(const Path& path, int& fd) {
  fd = open(path.c_str(), O_RDONLY | kNoWaitFlags);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  if (!IsRegularFile(fd, info)) return std::nullopt;
  return static_cast<std::uint64_t>(info.st_size);
}

// Opens `relative` below the folder `rootFd` as the kernel resolves a path beneath a folder: no
// absolute link and no ".." may leave it. -1 with errno ENOSYS (or EPERM under some sandboxes)
// where the kernel lacks the call.
int OpenBeneath(int rootFd, const Path& relative) {
  open_how how{};
  how.flags = O_PATH | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  return static_cast<int>(syscall(SYS_openat2, rootFd, relative.c_str(), &how, sizeof how));
}

// Whether the absolute, normal `path` is `prefix` or lies inside it.
bool StartsWithPath(const Path& path, const Path& prefix) {
  auto p = path.begin();
  for (auto q = prefix.begin(); q != prefix.end(); ++q, ++p) {
    if (q->empty() && std::next(q) == prefix.end()) break;  // a trailing separator
    if (p == path.end() || *p != *q) return false;
  }
  return true;
}

// `path` relative to `base` as written, or nullopt when it is not below `base` at all.
std::optional<Path> RelativeBelow(const Path& base, const Path& path) {
  const Path relative = path.lexically_normal().lexically_relative(base.lexically_normal());
  if (relative.empty() || *relative.begin() == "..") return std::nullopt;
  return relative;
}

void SyncFolder(const Path& folder) {
  FileDescriptor fd(
      open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) fsync(fd.get());
}

}  // namespace

std::optional<Path> ResolveGamePath(const Path& base, std::string_view gamePath) {
  const auto components = NormalizeGamePath(gamePath);
  if (!components) return std::nullopt;
  Path resolved = base;
  Path existing;  // the part of `resolved` found on disk
  bool matching = true;
  for (const std::string& component : *components) {
    std::optional<std::string> onDisk;
    if (matching) onDisk = FindEntryIgnoringCase(resolved, component);
    matching = onDisk.has_value();
    resolved /= onDisk.value_or(component);
    if (matching) existing = resolved;
  }
  // What does not exist yet is named below the part that does, and that part must stay inside the
  // base once its links are followed.
  if (!existing.empty() && !LiesBeneath(base, existing)) return std::nullopt;
  return resolved;
}

bool LiesBeneath(const Path& base, const Path& path) {
  const std::optional<Path> relative = RelativeBelow(base, path);
  if (!relative) return false;
  FileDescriptor root(open(base.empty() ? "." : base.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (root.get() < 0) return false;
  FileDescriptor found(OpenBeneath(root.get(), *relative));
  if (found.get() >= 0) return true;
  if (errno != ENOSYS && errno != EPERM) return false;
  return LiesBeneathCanonically(base, path);
}

bool LiesBeneathCanonically(const Path& base, const Path& path) {
  if (!RelativeBelow(base, path)) return false;
  std::error_code error;
  const Path canonicalBase = fs::canonical(base.empty() ? Path(".") : base, error);
  if (error) return false;
  const Path canonicalPath = fs::canonical(path, error);
  return !error && StartsWithPath(canonicalPath, canonicalBase);
}

std::optional<Path> FindGamePath(const Path& base, std::string_view gamePath) {
  auto resolved = ResolveGamePath(base, gamePath);
  std::error_code error;
  if (!resolved || !fs::exists(*resolved, error)) return std::nullopt;
  return resolved;
}

std::optional<Bytes> ReadWholeFile(const Path& path) {
  int rawFd = -1;
  const auto size = OpenForReading(path, rawFd);
  FileDescriptor fd(rawFd);
  if (!size) return std::nullopt;
  Bytes bytes;
  std::uint8_t buffer[65536];
  for (;;) {
    const ssize_t got = read(fd.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) return bytes;
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
}

std::optional<Bytes> ReadFileStart(const Path& path, std::size_t maxSize) {
  int rawFd = -1;
  const auto fileSize = OpenForReading(path, rawFd);
  FileDescriptor fd(rawFd);
  if (!fileSize) return std::nullopt;
  Bytes bytes(static_cast<std::size_t>(std::min<std::uint64_t>(*fileSize, maxSize)));
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n =
        pread(fd.get(), bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;  // the file became shorter
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return bytes;
}

std::optional<Bytes> ReadFileRange(const Path& path, std::uint64_t offset, std::size_t size) {
  int rawFd = -1;
  const auto fileSize = OpenForReading(path, rawFd);
  FileDescriptor fd(rawFd);
  if (!fileSize || offset > *fileSize || size > *fileSize - offset) return std::nullopt;
  Bytes bytes(size);
  if (!ReadAll(fd.get(), bytes.data(), size, static_cast<off_t>(offset))) return std::nullopt;
  return bytes;
}

std::optional<FileStamp> GetFileStamp(const Path& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileStamp{
      static_cast<std::uint64_t>(info.st_size),
      static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

std::vector<FolderEntry> ListFolder(const Path& folder, std::string_view pattern) {
  return ListFolder(folder, pattern, Path());
}

std::vector<FolderEntry> ListFolder(const Path& folder, std::string_view pattern,
                                    const Path& root) {
  struct Listed {
    std::u32string upperName;
    FolderEntry entry;
  };
  const std::u32string upperPattern = ToUpperForCompare(ToUtf32(pattern));
  std::vector<Listed> listed;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    std::u32string upperName = UpperName(name);
    if (!MatchesFindPattern(upperName, upperPattern)) continue;
    std::error_code statError;
    if (!root.empty() && it->is_symlink(statError) && !LiesBeneath(root, it->path())) continue;
    FolderEntry entry{FromUtf8(name), it->path(), it->is_directory(statError), 0};
    if (!entry.isFolder) {
      const std::uintmax_t size = it->file_size(statError);
      entry.size = statError ? 0 : size;
    }
    listed.push_back({std::move(upperName), std::move(entry)});
  }
  // Upper-case code-point order is the order NTFS keeps its names in (no game code page holds
  // characters beyond the Basic Multilingual Plane). Names equal but for case fall back to bytes.
  std::sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) {
    if (a.upperName != b.upperName) return a.upperName < b.upperName;
    return a.entry.path.filename().native() < b.entry.path.filename().native();
  });
  std::vector<FolderEntry> entries;
  entries.reserve(listed.size());
  for (Listed& item : listed) entries.push_back(std::move(item.entry));
  return entries;
}

bool WriteFileAtomically(const Path& path, std::span<const std::uint8_t> bytes) {
  const Path folder = path.parent_path();
  std::string tempName(".");
  tempName.append(path.filename().string()).append(".tmpXXXXXX");
  std::string temp = (folder / tempName).string();
  FileDescriptor fd(mkostemp(temp.data(), O_CLOEXEC));
  if (fd.get() < 0) return false;
  struct stat old {};
  const mode_t mode = stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
  const bool complete = fchmod(fd.get(), mode) == 0 &&
                        WriteAll(fd.get(), bytes.data(), bytes.size(), 0) && fsync(fd.get()) == 0 &&
                        fd.Close() && rename(temp.c_str(), path.c_str()) == 0;
  if (!complete) {
    unlink(temp.c_str());
    return false;
  }
  SyncFolder(folder);
  return true;
}

bool WriteFileRange(const Path& path, std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  FileDescriptor fd(open(path.c_str(), O_WRONLY | O_CREAT | kNoWaitFlags, 0644));
  struct stat info {};
  if (fd.get() < 0 || !IsRegularFile(fd.get(), info)) return false;
  return WriteAll(fd.get(), bytes.data(), bytes.size(), static_cast<off_t>(offset)) && fd.Close();
}

bool CopyFileReplacing(const Path& from, const Path& to) {
  const auto bytes = ReadWholeFile(from);
  return bytes && WriteFileAtomically(to, *bytes);
}

bool DeleteFileAt(const Path& path) {
  std::error_code error;
  return !fs::is_directory(path, error) && unlink(path.c_str()) == 0;
}

bool CreateFolder(const Path& path) {
  std::error_code error;
  fs::create_directories(path, error);
  return FolderExists(path);
}

bool FileExists(const Path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

bool FolderExists(const Path& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

}  // namespace ruvo::platform
