/*
 * Finds resources by folder and name, in the .dat archives of the game folder or else as loose
 * files, and reads listed archive entries in bulk. A lookup first passes the name through the
 * change-select table, then asks ResourceArchives, which builds a folder's name index on first use
 * from archive indexes it caches by path. Both caches sit behind one mutex and are dropped when
 * file stamps change, so each public lookup rechecks the stamps before it takes a reference from
 * Folder. ReadArchiveEntries works on a finished list and needs neither the caches nor the lock.
 */
#include "script/resource_files.h"

#include <algorithm>
#include <utility>

#include "base/field_text.h"
#include "base/time.h"

namespace ruvo {

namespace {

ArchiveListEntry ListEntryOf(const platform::Path& archivePath, const std::string& archiveName,
                             const ArchiveEntry& entry) {
  return {archivePath, archiveName, entry.offset, entry.size, entry.name};
}

std::string_view UpToFirstBackslash(std::string_view text) {
  return text.substr(0, text.find('\\'));
}

// The extension starts after the first dot and must match exactly, case included: "a.b.c" has the
// extension "b.c", not "c". A name without a dot never matches.
bool HasExtension(std::string_view name, std::string_view extension) {
  const std::size_t dot = name.find('.');
  return dot != std::string_view::npos && name.substr(dot + 1) == extension;
}

}  // namespace

std::string_view ResourceFolderName(const SystemConfig& config, ResourceFolder folder) {
  switch (folder) {
    case ResourceFolder::Seen:
      return FieldText(config.seenFolder);
    case ResourceFolder::Cg:
      return FieldText(config.cgFolder);
    case ResourceFolder::Msk:
      return FieldText(config.mskFolder);
    case ResourceFolder::Bgm:
      return FieldText(config.bgmFolder);
    case ResourceFolder::Koe:
      return FieldText(config.koeFolder);
    case ResourceFolder::Se:
      return FieldText(config.seFolder);
    case ResourceFolder::Ani:
      return FieldText(config.aniFolder);
  }
  return {};
}

void RecordFolderArchives(ResourceArchives& archives, const SystemConfig& config,
                          FolderHasArchive& flags) {
  // The flags are indexed by the enum's value, the same index with which the ResourceFiles
  // overloads below read them to decide whether archives are searched at all.
  for (std::size_t i = 0; i < kResourceFolderCount; ++i) {
    const bool has =
        archives.HasArchives(ResourceFolderName(config, static_cast<ResourceFolder>(i)));
    flags[i].store(has ? 1 : 0, std::memory_order_relaxed);
  }
}

ResourceArchives::ResourceArchives(platform::Path gameFolder, std::int64_t recheckIntervalNs)
    : gameFolder_(std::move(gameFolder)), recheckIntervalNs_(recheckIntervalNs) {}

void ResourceArchives::SetGameFolder(platform::Path gameFolder) {
  std::lock_guard lock(mutex_);
  gameFolder_ = std::move(gameFolder);
  // With no last check time, the next lookup checks the stamps at once instead of waiting out the
  // interval.
  lastCheckNs_.reset();
  gameFolderStamp_.reset();
  archiveCache_.clear();
  folders_.clear();
}

platform::Path ResourceArchives::GameFolder() const {
  std::lock_guard lock(mutex_);
  return gameFolder_;
}

// Counts listed files, not readable ones: a folder whose only archive cannot be read still gives
// true, although lookups in it find nothing.
bool ResourceArchives::HasArchives(std::string_view folder) {
  std::lock_guard lock(mutex_);
  RecheckStampsWhenDue();
  return Folder(folder).listedCount > 0;
}

// Splits at the first backslash, so "CG\a\b" looks for "a\b" in folder "CG"; text without a
// backslash finds nothing. The list entry is built while the lock is held, since the index points
// into cached archives that another thread's recheck may drop.
std::optional<ArchiveListEntry> ResourceArchives::FindArchiveEntry(std::string_view folderAndName) {
  const std::size_t backslash = folderAndName.find('\\');
  if (backslash == std::string_view::npos) return std::nullopt;
  std::lock_guard lock(mutex_);
  RecheckStampsWhenDue();
  const FolderArchives& folder = Folder(folderAndName.substr(0, backslash));
  const auto hit = folder.byName.find(folderAndName.substr(backslash + 1));
  if (hit == folder.byName.end()) return std::nullopt;
  return ListEntryOf(hit->second.archive->path, hit->second.archive->name, *hit->second.entry);
}

std::vector<ArchiveListEntry> ResourceArchives::ListArchiveEntries(std::string_view folderText,
                                                                   std::string_view extension) {
  std::lock_guard lock(mutex_);
  RecheckStampsWhenDue();
  std::vector<ArchiveListEntry> list;
  // Maps a name to its position in `list`, so that a repeated name replaces the earlier entry in
  // place. If the first archive holds a and b and the second b and c, the result is a, b from the
  // second, c.
  std::unordered_map<std::string_view, std::size_t> placeOf;
  for (const auto& archive : Folder(UpToFirstBackslash(folderText)).archives) {
    for (const ArchiveEntry& entry : archive->entries) {
      if (!HasExtension(entry.name, extension)) continue;
      auto [place, isNew] = placeOf.try_emplace(entry.name, list.size());
      if (isNew) {
        list.push_back(ListEntryOf(archive->path, archive->name, entry));
      } else {
        list[place->second] = ListEntryOf(archive->path, archive->name, entry);
      }
    }
  }
  return list;
}

// The caller must hold the mutex and must not keep a reference from Folder across this call, as it
// may clear folders_. With an interval of 50 and a last check at 100, a call at 149 returns early
// and one at 150 checks.
void ResourceArchives::RecheckStampsWhenDue() {
  const std::int64_t now = PerformanceCounter();
  if (lastCheckNs_ && now - *lastCheckNs_ < recheckIntervalNs_) return;
  lastCheckNs_ = now;

  // Adding, removing or renaming an archive changes the folder's stamp; rewriting one changes its
  // own.
  const auto folderStamp = platform::GetFileStamp(gameFolder_);
  if (folderStamp != gameFolderStamp_) {
    gameFolderStamp_ = folderStamp;
    folders_.clear();
  }
  for (auto it = archiveCache_.begin(); it != archiveCache_.end();) {
    if (platform::GetFileStamp(it->first) == it->second->stamp) {
      ++it;
      continue;
    }
    it = archiveCache_.erase(it);
    // Folder indexes may still share the archive just erased, so they are rebuilt too; archives
    // with an unchanged stamp stay cached and are not read again.
    folders_.clear();
  }
}

// Needs the mutex held. Returns the folder's index, building it on the first request; an empty
// result is remembered as well, so a folder without archives is not listed again until folders_ is
// cleared.
const ResourceArchives::FolderArchives& ResourceArchives::Folder(std::string_view folder) {
  const auto known = folders_.find(std::string(folder));
  if (known != folders_.end()) return known->second;

  FolderArchives& result = folders_[std::string(folder)];
  // Without this, an empty name would give the pattern "*.dat" and take in the archives of every
  // folder.
  if (folder.empty()) return result;
  for (const platform::FolderEntry& file :
       platform::ListFolder(gameFolder_, std::string(folder).append("*.dat"), gameFolder_)) {
    if (file.isFolder) continue;
    ++result.listedCount;
    if (auto archive = LoadArchive(file); archive->readable) {
      result.archives.push_back(std::move(archive));
    }
  }
  for (const auto& archive : result.archives) {
    for (const ArchiveEntry& entry : archive->entries) {
      auto [slot, isNew] = result.byName.try_emplace(entry.name, EntryRef{archive.get(), &entry});
      // A later archive overrides an earlier one, but within one archive the first entry of a name
      // stays. The raw pointers hold as long as result.archives shares ownership of the archives.
      if (!isNew && slot->second.archive != archive.get()) slot->second = {archive.get(), &entry};
    }
  }
  return result;
}

// The stamp is taken before the index is read: if the file changes in between, the stored stamp is
// already out of date and the next recheck drops the entry. Without a stamp nothing is read and
// the archive counts as unreadable.
std::shared_ptr<const ResourceArchives::Archive> ResourceArchives::LoadArchive(
    const platform::FolderEntry& file) {
  if (const auto cached = archiveCache_.find(file.path); cached != archiveCache_.end()) {
    return cached->second;
  }
  // An archive that cannot be read is kept too, so that it is tried again once its stamp changes.
  const auto stamp = platform::GetFileStamp(file.path);
  const auto entries =
      stamp ? ReadArchiveIndex(stamp->size,
                               [&](std::uint64_t offset, std::size_t size) {
                                 return platform::ReadFileRange(file.path, offset, size);
                               })
            : std::nullopt;
  auto archive =
      std::make_shared<const Archive>(Archive{file.path, file.name, stamp, entries.has_value(),
                                              entries.value_or(std::vector<ArchiveEntry>())});
  archiveCache_.emplace(file.path, archive);
  return archive;
}

namespace {

// Entries spread wider than twice their bytes (plus this) are read one by one.
constexpr std::uint64_t kSpanSlack = 64 * 1024;

// The stretch of one archive that its listed entries occupy.
struct ArchiveSpan {
  // The start values make the first entry set both ends through min and max.
  std::uint64_t begin = UINT64_MAX;
  std::uint64_t end = 0;
  std::uint64_t payload = 0;
  bool read = false;
  std::optional<platform::Bytes> bytes;

  // Two entries of 100,000 bytes at offsets 0 and 300,000 span 400,000 bytes, within 2 * 200,000 +
  // 65,536, and are read together. With the second at 1,000,000 the span is 1,100,000 and they are
  // read singly.
  bool Dense() const { return end - begin <= 2 * payload + kSpanSlack; }
};

}  // namespace

// Gives one result per entry in the order of the list, empty where the read failed. The first pass
// must see every entry before anything is read, because the span of an archive and its density
// depend on all of them.
std::vector<std::optional<platform::Bytes>> ReadArchiveEntries(
    const std::vector<ArchiveListEntry>& entries) {
  std::map<platform::Path, ArchiveSpan> spans;
  for (const ArchiveListEntry& entry : entries) {
    ArchiveSpan& span = spans[entry.archivePath];
    span.begin = std::min(span.begin, entry.offset);
    span.end = std::max(span.end, entry.offset + entry.size);
    span.payload += entry.size;
  }
  std::vector<std::optional<platform::Bytes>> result;
  result.reserve(entries.size());
  for (const ArchiveListEntry& entry : entries) {
    ArchiveSpan& span = spans[entry.archivePath];
    if (!span.Dense()) {
      result.push_back(platform::ReadFileRange(entry.archivePath, entry.offset, entry.size));
      continue;
    }
    // `read` tells a failed read from one not tried yet, so a failing archive is read once and all
    // its entries come back empty.
    if (!span.read) {
      span.bytes = platform::ReadFileRange(entry.archivePath, span.begin, span.end - span.begin);
      span.read = true;
    }
    if (!span.bytes) {
      result.emplace_back();
      continue;
    }
    // Offsets in the list count from the archive's start, those in the buffer from span.begin:
    // with begin 1000, an entry at 1500 of size 200 is bytes 500 to 699.
    const auto first = span.bytes->begin() + static_cast<std::ptrdiff_t>(entry.offset - span.begin);
    result.emplace_back(platform::Bytes(first, first + entry.size));
  }
  return result;
}

namespace {

// The change-selected name, found in the folder's archives or as the loose file's game path.
struct Resolution {
  std::optional<ArchiveListEntry> entry;
  std::string loosePath;
};

// An archive entry wins over a loose file of the same name. An empty folder makes the archive key
// start with a backslash, which matches no archive, and the loose path is then the bare name
// without that backslash.
Resolution Resolve(ResourceArchives& archives, const ChangeSelectTable& table, bool useArchives,
                   std::string_view folder, std::string_view name) {
  std::string selected = ApplyChangeSelect(name, table);
  std::string inFolder(folder);
  inFolder += '\\';
  inFolder += selected;
  if (useArchives) {
    if (auto entry = archives.FindArchiveEntry(inFolder)) return {std::move(entry), {}};
  }
  return {std::nullopt, folder.empty() ? std::move(selected) : std::move(inFolder)};
}

}  // namespace

// An archive hit gives the archive's path with the entry's offset and size. A loose file gives its
// path with offset and size 0, and an empty path when ResolveGamePath yields none.
ResolvedResource ResolveResourceFile(ResourceArchives& archives, const ChangeSelectTable& table,
                                     bool useArchives, std::string_view folder,
                                     std::string_view name) {
  Resolution found = Resolve(archives, table, useArchives, folder, name);
  if (found.entry) {
    return {std::move(found.entry->archivePath), found.entry->offset, found.entry->size, true};
  }
  const auto loose = platform::ResolveGamePath(archives.GameFolder(), found.loosePath);
  return {loose.value_or(platform::Path()), 0, 0, false};
}

// Like ResolveResourceFile, but gives the archive's name or the loose path as text relative to the
// game folder. The loose path is not looked up on disk here, so a result does not mean that the
// file exists.
RelativeResource ResolveResourceFileRelative(ResourceArchives& archives,
                                             const ChangeSelectTable& table, bool useArchives,
                                             std::string_view folder, std::string_view name) {
  Resolution found = Resolve(archives, table, useArchives, folder, name);
  if (found.entry) {
    return {std::move(found.entry->archiveName), found.entry->offset, found.entry->size, true};
  }
  return {std::move(found.loosePath), 0, 0, false};
}

// `folder` only picks the recorded archive flag, while `folderName` is the text that is searched,
// so the caller must pass a matching pair. A flag of 0 skips the archives and leads straight to
// the loose file.
ResolvedResource ResolveResourceFile(ResourceFiles& files, ResourceFolder folder,
                                     std::string_view folderName, std::string_view name) {
  return ResolveResourceFile(files.resourceArchives, files.changeSelectTable,
                             files.folderHasArchive[static_cast<std::size_t>(folder)] != 0,
                             folderName, name);
}

RelativeResource ResolveResourceFileRelative(ResourceFiles& files, ResourceFolder folder,
                                             std::string_view folderName, std::string_view name) {
  return ResolveResourceFileRelative(files.resourceArchives, files.changeSelectTable,
                                     files.folderHasArchive[static_cast<std::size_t>(folder)] != 0,
                                     folderName, name);
}

}  // namespace ruvo
