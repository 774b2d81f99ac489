// Files as the game sees them: game paths are code-page bytes with '\' separators and are
// resolved case-insensitively below a base folder, as a Windows file system would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ruvo::platform {

using Path = std::filesystem::path;
using Bytes = std::vector<std::uint8_t>;

// Resolves `gamePath` (game code page, '\' or '/' separators, relative) below `base`, matching each
// component without regard to case. Components that do not exist yet keep the spelling given, so
// the result also names files about to be created. Absolute paths, drive letters, ".." that would
// leave `base` and links that lead out of it (or nowhere) give nullopt.
std::optional<Path> ResolveGamePath(const Path& base, std::string_view gamePath);

// Whether the existing `path`, written below `base`, stays inside `base` once every link on the way
// is followed (false for a link that leads nowhere). The kernel resolves it beneath the folder
// where it can; elsewhere the canonical paths are compared, as LiesBeneathCanonically does.
bool LiesBeneath(const Path& base, const Path& path);
bool LiesBeneathCanonically(const Path& base, const Path& path);

// Like ResolveGamePath, but only succeeds when the file or folder exists.
std::optional<Path> FindGamePath(const Path& base, std::string_view gamePath);

// The readers open only regular files, and never wait: a named pipe or a device is unreadable.
std::optional<Bytes> ReadWholeFile(const Path& path);
// The first `maxSize` bytes, or the whole of a shorter file.
std::optional<Bytes> ReadFileStart(const Path& path, std::size_t maxSize);
// Reads exactly `size` bytes at `offset`; nullopt when the file is shorter or unreadable.
std::optional<Bytes> ReadFileRange(const Path& path, std::uint64_t offset, std::size_t size);

struct FileStamp {
  std::uint64_t size = 0;
  std::int64_t modifiedNs = 0;
  bool operator==(const FileStamp&) const = default;
};
std::optional<FileStamp> GetFileStamp(const Path& path);

struct FolderEntry {
  std::string name;  // in the game code page, as FindFirstFile would report it
  Path path;
  bool isFolder = false;
  std::uint64_t size = 0;
};
// Entries of `folder` whose names match `pattern` ('?' one character, '*' any run),
// case-insensitive, sorted case-insensitively by name (the order NTFS lists them in).
std::vector<FolderEntry> ListFolder(const Path& folder, std::string_view pattern);
// The same without the links that lead out of `root` (or nowhere); an empty `root` keeps them all.
std::vector<FolderEntry> ListFolder(const Path& folder, std::string_view pattern, const Path& root);

// Writes through a temporary file in the same folder, fsync and rename: the old file stays whole
// until the new one is complete.
bool WriteFileAtomically(const Path& path, std::span<const std::uint8_t> bytes);
// Overwrites `size` bytes at `offset` in place, creating the file when missing (bytes between the
// old end and `offset` are zero). False for anything but a regular file.
bool WriteFileRange(const Path& path, std::uint64_t offset, std::span<const std::uint8_t> bytes);
bool CopyFileReplacing(const Path& from, const Path& to);
bool DeleteFileAt(const Path& path);
bool CreateFolder(const Path& path);  // with parents; an existing folder is success
bool FileExists(const Path& path);
bool FolderExists(const Path& path);

}  // namespace ruvo::platform
