// Resource files: a resource folder's files are loose files below the game folder or entries of the
// archives in the game folder whose names begin with the folder's name and end in ".dat". The
// archives' indexes are read once and kept, with a hash from entry name to entry, so that a lookup
// touches no file; they are read again only when an archive's size or time stamp has changed.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/files.h"
#include "script/archive_index.h"
#include "script/change_select.h"
#include "script/system_config.h"

namespace ruvo {

// The resource folders that may have archives, in the order of `folderHasArchive`.
enum class ResourceFolder : std::size_t { Seen, Cg, Msk, Bgm, Koe, Se, Ani };
constexpr std::size_t kResourceFolderCount = 7;
// Per folder: 1 when at least one archive of it exists. Filled when the script VM is built.
using FolderHasArchive = std::array<std::atomic<std::uint8_t>, kResourceFolderCount>;

// The configured name of a resource folder, up to its terminator or the end of its field.
std::string_view ResourceFolderName(const SystemConfig& config, ResourceFolder folder);

// One entry of a folder's archives, with the archive that holds it.
struct ArchiveListEntry {
  platform::Path archivePath;  // the archive file
  std::string archiveName;     // its file name alone, in the game code page
  std::uint64_t offset = 0;    // absolute offset of the entry's data in the archive
  std::uint32_t size = 0;
  std::string name;
};

// How often the archives' stamps are compared with the files at most.
constexpr std::int64_t kArchiveRecheckIntervalNs = 1'000'000'000;

// The archives below one game folder. Safe to use from every thread.
class ResourceArchives {
 public:
  // `recheckIntervalNs` 0: the stamps are compared on every call.
  explicit ResourceArchives(platform::Path gameFolder = {},
                            std::int64_t recheckIntervalNs = kArchiveRecheckIntervalNs);
  ResourceArchives(const ResourceArchives&) = delete;
  ResourceArchives& operator=(const ResourceArchives&) = delete;

  // Forgets everything read and serves `gameFolder` from now on.
  void SetGameFolder(platform::Path gameFolder);
  platform::Path GameFolder() const;

  // False for an empty name; otherwise whether any archive of the folder exists.
  bool HasArchives(std::string_view folder);
  // `folderAndName` is a folder, a backslash and an entry name. Archives are searched in the order
  // of the sorted folder listing and the last one holding the name wins; within one archive the
  // first entry of that name counts. Entry names are compared byte for byte.
  std::optional<ArchiveListEntry> FindArchiveEntry(std::string_view folderAndName);
  // Every entry of the folder's archives (the folder is the text up to the first backslash) whose
  // extension, the text after the first '.' of its name, equals `extension`: each name once, a
  // later archive's entry replacing an earlier one in the earlier one's place.
  std::vector<ArchiveListEntry> ListArchiveEntries(std::string_view folderText,
                                                   std::string_view extension);

 private:
  struct Archive {
    platform::Path path;
    std::string name;
    std::optional<platform::FileStamp> stamp;
    bool readable = false;
    std::vector<ArchiveEntry> entries;
  };
  struct EntryRef {
    const Archive* archive = nullptr;
    const ArchiveEntry* entry = nullptr;
  };
  struct FolderArchives {
    std::size_t listedCount = 0;                           // archive files listed, readable or not
    std::vector<std::shared_ptr<const Archive>> archives;  // the readable ones, in listing order
    std::unordered_map<std::string_view, EntryRef> byName;
  };

  // Both expect `mutex_` held.
  void RecheckStampsWhenDue();
  const FolderArchives& Folder(std::string_view folder);
  std::shared_ptr<const Archive> LoadArchive(const platform::FolderEntry& file);

  mutable std::mutex mutex_;
  platform::Path gameFolder_;
  const std::int64_t recheckIntervalNs_;
  std::optional<std::int64_t> lastCheckNs_;
  std::optional<platform::FileStamp> gameFolderStamp_;
  std::map<platform::Path, std::shared_ptr<const Archive>> archiveCache_;
  std::unordered_map<std::string, FolderArchives> folders_;
};

// The bytes of each listed entry, in list order; nullopt for an entry that cannot be read. An
// archive whose listed entries lie close together is read with one read.
std::vector<std::optional<platform::Bytes>> ReadArchiveEntries(
    const std::vector<ArchiveListEntry>& entries);

// Records for each resource folder of `config` whether archives of it exist.
void RecordFolderArchives(ResourceArchives& archives, const SystemConfig& config,
                          FolderHasArchive& flags);

// Where a resource's bytes are: the archive holding it or the loose file.
struct ResolvedResource {
  platform::Path path;       // empty when the name would lead out of the game folder
  std::uint64_t offset = 0;  // offset 0 and size 0: a loose file, to be read whole
  std::uint32_t size = 0;
  bool inArchive = false;
};
// The same with the path relative to the game folder, in the game code page with '\' separators:
// the archive's file name, or the folder, a backslash and the file name.
struct RelativeResource {
  std::string path;
  std::uint64_t offset = 0;
  std::uint32_t size = 0;
  bool inArchive = false;
};

// Applies the change-select substitution to `name`, then looks it up in the folder's archives when
// `useArchives` is set (callers pass `folderHasArchive` of their folder); otherwise, or when no
// archive holds it, gives the loose file below the game folder, whether it exists or not.
ResolvedResource ResolveResourceFile(ResourceArchives& archives, const ChangeSelectTable& table,
                                     bool useArchives, std::string_view folder,
                                     std::string_view name);
RelativeResource ResolveResourceFileRelative(ResourceArchives& archives,
                                             const ChangeSelectTable& table, bool useArchives,
                                             std::string_view folder, std::string_view name);

// The game's resource files: its archives, which resource folders have archives, and the
// change-select table that substitutes parts of file names (set by the script, kept by the global
// save). The archives lock themselves; the table's entries are atomic.
struct ResourceFiles {
  ResourceArchives resourceArchives;
  FolderHasArchive folderHasArchive{};
  ChangeSelectTable changeSelectTable{};
};

// The same for a resource of `folder`, named in the configuration as `folderName`: archives are
// searched when the folder has any.
ResolvedResource ResolveResourceFile(ResourceFiles& files, ResourceFolder folder,
                                     std::string_view folderName, std::string_view name);
RelativeResource ResolveResourceFileRelative(ResourceFiles& files, ResourceFolder folder,
                                             std::string_view folderName, std::string_view name);

}  // namespace ruvo
