/*
 * Finds the folders for the user's documents, data, temporary and runtime files, and tells whether
 * a folder can be written to. Each folder lookup tries an environment variable first and then
 * falls back; the documents folder has a step in between, the user-dirs.dirs file. Nothing is
 * cached, so a changed environment shows at the next call, and the folders returned are not
 * checked for existence.
 */
#include "platform/folders.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

namespace ruvo::platform {
namespace {

// An environment variable naming an absolute folder, else nullopt.
std::optional<Path> FolderFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  // An empty or relative value counts as unset, as it would otherwise depend on the current
  // directory.
  if (value == nullptr || value[0] != '/') return std::nullopt;
  return Path(value);
}

Path HomeFolder() {
  if (auto home = FolderFromEnvironment("HOME")) return *home;
  const passwd* user = getpwuid(getuid());
  return user != nullptr && user->pw_dir != nullptr ? Path(user->pw_dir) : Path("/");
}

Path ConfigHomeFolder() {
  return FolderFromEnvironment("XDG_CONFIG_HOME").value_or(HomeFolder() / ".config");
}

// XDG_DOCUMENTS_DIR from user-dirs.dirs: lines of the form XDG_DOCUMENTS_DIR="$HOME/Documents" or
// with an absolute path.
std::optional<Path> DocumentsFromUserDirs() {
  std::ifstream file(ConfigHomeFolder() / "user-dirs.dirs");
  constexpr std::string_view kPrefix = "XDG_DOCUMENTS_DIR=\"";
  constexpr std::string_view kHome = "$HOME";
  for (std::string line; std::getline(file, line);) {
    // The closing quote must be the last character, so a line with anything after it is skipped.
    if (!line.starts_with(kPrefix) || !line.ends_with('"')) continue;
    const std::string_view value =
        std::string_view(line).substr(kPrefix.size(), line.size() - kPrefix.size() - 1);
    // $HOME counts only as a whole component: "$HOMEWORK/x" is not expanded and, having no leading
    // '/', is ignored.
    if (value.starts_with(kHome) && (value.size() == kHome.size() || value[kHome.size()] == '/')) {
      // The slash goes too, since appending "/Documents" would replace the home folder instead of
      // extending it. For a bare "$HOME" the minimum holds the start at 5, the end of the value.
      const std::string_view rest = value.substr(std::min(value.size(), kHome.size() + 1));
      return rest.empty() ? HomeFolder() : HomeFolder() / std::string(rest);
    }
    if (value.starts_with('/')) return Path(std::string(value));
  }
  return std::nullopt;
}

}  // namespace

Path DocumentsFolder() {
  if (auto documents = FolderFromEnvironment("XDG_DOCUMENTS_DIR")) return *documents;
  return DocumentsFromUserDirs().value_or(HomeFolder());
}

Path DataHomeFolder() {
  return FolderFromEnvironment("XDG_DATA_HOME").value_or(HomeFolder() / ".local/share");
}

Path TempFolder() { return FolderFromEnvironment("TMPDIR").value_or(Path("/tmp")); }

Path RuntimeFolder() { return FolderFromEnvironment("XDG_RUNTIME_DIR").value_or(TempFolder()); }

bool IsFolderWritable(const Path& folder) {
  // Creating a file is the only test that also sees read-only mounts and access lists.
  std::string probe = (folder / ".ruvo-write-probe-XXXXXX").string();
  // mkostemp writes the name it chose back into `probe`, which is the name unlinked below.
  const int fd = mkostemp(probe.data(), O_CLOEXEC);
  if (fd < 0) return false;
  close(fd);
  unlink(probe.c_str());
  return true;
}

bool IsInProgramFilesFolder(const Path& gameFolder) {
  std::error_code error;
  const Path absolute = std::filesystem::absolute(gameFolder, error).lexically_normal();
  auto component = absolute.begin();
  // The first component of an absolute path is the root, so the second one decides: "/usr/games/x"
  // gives "usr". Normalising beforehand makes "/home/../usr/x" count as well.
  if (!error && component != absolute.end() && ++component != absolute.end() &&
      (*component == "usr" || *component == "opt")) {
    return true;
  }
  return !IsFolderWritable(gameFolder);
}

}  // namespace ruvo::platform
