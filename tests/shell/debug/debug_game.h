// A game folder for the debug tests: a system.dat with a key code and eight cells, objects and
// channels of every kind, a debug ini written by the authoring tool's writer, and the start-up
// reading of both into the runtime it is given.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "common/config_description.h"
#include "common/debug_ini_writer.h"
#include "platform/window.h"
#include "script/system_config.h"
#include "shell/debug/debug_ini.h"
#include "shell/runtime.h"
#include "support/file_text.h"

namespace ruvo::testing {

class DebugGame {
 public:
  static constexpr int kCells = 8;

  // `keyCode` is UTF-8.
  DebugGame(Runtime& rt, std::filesystem::path folder, const std::string& keyCode = "k3y")
      : rt_(rt), folder_(std::move(folder)) {
    std::string description =
        "seenKeyCode = \"" + keyCode + "\"\ngameId = \"game\"\naudioChannelCount = 8\n";
    for (const char* count :
         {"diCount", "dgCount", "dtCount", "siCount", "sgCount", "stCount", "objCount"})
      description += std::string(count) + " = " + std::to_string(kCells) + "\n";
    const tools::Bytes bytes = tools::BuildSystemDat(description, "system.txt");
    systemDat_.assign(bytes.begin(), bytes.end());
    WriteText(folder_ / "system.dat", std::string(bytes.begin(), bytes.end()));
  }
  // The log is closed before the folder goes.
  ~DebugGame() { ReleaseDebugState(rt_); }

  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path DebugFolder() const { return folder_ / kDebugFolderName; }
  std::filesystem::path Log(int n) const {
    return DebugFolder() / ("RUVo_Log" + std::to_string(n) + ".csv");
  }

  // The ini unlocks this game; `entries` follow the DebugKey.
  void WriteIni(const std::vector<tools::DebugIniEntry>& entries) const {
    WriteText(DebugFolder() / kDebugIniName, tools::BuildDebugIni(systemDat_, entries));
  }

  // Reads system.dat and the debug ini as start-up does.
  void Start(platform::WindowSystem& window, const std::vector<std::string>& args = {}) const {
    rt_.gameFolder = folder_;
    LoadSystemConfig(folder_, rt_.config);
    AdjustSeenKeyCode(rt_.config.systemConfig);
    ReadDebugIni(rt_, window, args);
  }

 private:
  Runtime& rt_;
  std::filesystem::path folder_;
  std::vector<std::uint8_t> systemDat_;
};

}  // namespace ruvo::testing
