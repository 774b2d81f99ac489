// The scenario files of a game, one per Seen number, read whole at start-up and kept for the run,
// with the Seen's read flags and chosen-option masks.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/window.h"
#include "script/resource_files.h"
#include "script/scenario_format.h"
#include "script/system_config.h"

namespace ruvo {

struct SeenFile {
  std::uint16_t seenNo = 0;
  platform::Bytes data;    // the whole file; empty when it could not be read or was rejected
  std::uint32_t size = 0;  // bytes in data
  ScenarioHeader header;   // meaningful only with data
  std::vector<std::uint8_t> kidokuFlags;      // pageCount already-read flags, one per page end
  std::vector<std::uint32_t> selKidokuMasks;  // choiceCount masks, bit (option & 31) = chosen

  bool HasData() const { return !data.empty(); }
};

// Shows one of the loader's message boxes: `text` in the game code page, the game title as
// caption, an OK button.
using ShowLoaderMessage = std::function<void(const std::string& text)>;

struct LoadedScenarios {
  std::vector<SeenFile> seenFiles;  // in load order
  bool ok = false;                  // no message was shown
};

// Loads the scenario files of `seenFolder` below the archives' game folder. With `useArchives`
// and at least one "sdt" entry in the folder's archives, only those entries are loaded (a file
// that is rejected shows its box and loading goes on); otherwise the loose seen????.sdt files in
// listing order (loading stops at the first rejected file). A file that cannot be read stays as a
// Seen without data, silently. A file whose key field does not decode to `keyCode` (the adjusted
// key code) or whose layout does not fit it is rejected: its box names it, says which of the two
// it is, and it keeps no data.
LoadedScenarios LoadScenarioFiles(ResourceArchives& archives, std::string_view seenFolder,
                                  bool useArchives, std::string_view keyCode,
                                  const ShowLoaderMessage& show);

// The same with the configuration's scenario folder and its adjusted `seenKeyCode`; `useArchives`
// is the scenario folder's `folderHasArchive` flag.
LoadedScenarios LoadScenarioFiles(ResourceArchives& archives, const SystemConfig& config,
                                  bool useArchives, const ShowLoaderMessage& show);

// Shows the loader's boxes over the main window with the configuration's game title.
ShowLoaderMessage LoaderMessageBoxes(platform::WindowSystem& windowSystem,
                                     const SystemConfig& config);

// The first Seen of that number in load order, with or without data; nullptr when there is none.
SeenFile* FindSeenFile(std::vector<SeenFile>& seenFiles, int seenNo);

// The instruction pointer of the Seen's first label named `name` (case-sensitive).
std::optional<std::uint32_t> FindLabel(const SeenFile& seen, std::string_view name);

}  // namespace ruvo
