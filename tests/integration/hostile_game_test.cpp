// Damaged and hostile game folders run through the whole program, headless: each one ends with a
// message and an exit of its own (the player's closes end a game that runs on), never with a
// signal, a hang or a read of a file outside the game folder.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/archive_writer.h"
#include "common/config_description.h"
#include "common/script_assembler.h"
#include "graphics/picture_files.h"
#include "shell/entry.h"
#include "support/game_files.h"
#include "support/headless_events.h"
#include "support/headless_game.h"
#include "support/programs.h"  // environ
#include "support/temp_folder.h"
#include "support/wav_bytes.h"

namespace ruvo {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;

constexpr const char* kConfig =
    "gameTitle = \"hostile\"\nlanguage = 0\nscreenWidth = 64\nscreenHeight = 48\n"
    "objCount = 8\ncgbCount = 8\ncgFolder = \"cg\"\nbgmFolder = \"bgm\"\nsaveFolder = \"save\"\n"
    "audioChannelCount = 4\nbgmChannel = 0\nkoeChannel = 1\n";
// Loads and shows a picture, plays a song, then idles until the player closes the window; the
// kill only ends a program that hangs (and fails the case).
constexpr const char* kScript =
    "LoadOBJ 0, \"picture.cg\"\nShowOBJ 0, 1\nDisp\nBgmPlay \"song.wav\"\n"
    "ProcPriorityON\nidle: GOTO idle";
constexpr const char* kControl = "at 2500 close\nat 2700 close\nat 2900 close\nat 20000 kill\n";

const char* const kConfigFailed = "初期化ファイルの読みこみに失敗しました";
// Script errors (Retry/Cancel boxes, answered with their default) that the game goes on after.
const char* const kPictureFailed =
    "messagebox hostile | 画像ファイルが読み込めません　『picture.cg』 |";
const char* const kSongFailed =
    "messagebox hostile | BgmPlay:　ファイル「song.wav」が見つかりません |";

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (const std::uint8_t byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

void PutBigEndian(Bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void PutPngChunk(Bytes& out, const char* type, const Bytes& data) {
  PutBigEndian(out, static_cast<std::uint32_t>(data.size()));
  Bytes typed(type, type + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  out.insert(out.end(), typed.begin(), typed.end());
  PutBigEndian(out, Crc32(typed));
}

// A PNG file of 120 bytes that says it holds 16384 x 16384 pixels (768 MB decoded): the header,
// a few compressed bytes and the end, every checksum right.
Bytes PngBomb() {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  PutBigEndian(header, 16384);
  PutBigEndian(header, 16384);
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, not interlaced
  PutPngChunk(png, "IHDR", header);
  PutPngChunk(png, "IDAT",
              {0x78, 0x9c, 0x63, 0x60, 0xa0, 0x0c, 0x00, 0x00, 0x00, 0x40, 0x00, 0x01});
  PutPngChunk(png, "IEND", {});
  return png;
}

testing::Picture Solid(int width, int height) {
  return {width,
          height,
          std::vector<testing::Bgr>(static_cast<std::size_t>(width * height), {0, 0, 255}),
          {}};
}

// Long after the last close: a program still running then hangs (even where the player's kill
// never comes, before the window exists).
constexpr int kDeadlineMs = 30'000;

// Runs a program and gives its exit code; -1 when a signal ended it or when it was still running
// after `deadlineMs` (it is killed then).
int RunWithin(const std::vector<std::string>& arguments, int deadlineMs) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  const int pidFd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
  pollfd ended{pidFd, POLLIN, 0};
  if (pidFd < 0 || poll(&ended, 1, deadlineMs) != 1) kill(child, SIGKILL);
  if (pidFd >= 0) close(pidFd);
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

struct Folders {
  fs::path game;
  fs::path outside;  // beside the game folder: the game must never read from it
};

struct HostileCase {
  const char* name;
  std::function<void(const Folders&)> damage;
  std::vector<std::string> expected;   // events the log must hold
  std::vector<std::string> forbidden;  // texts no event may hold
};

void Replace(const fs::path& file, const std::function<void(const fs::path&)>& make) {
  fs::remove_all(file);
  make(file);
}

void MakePipe(const fs::path& file) { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0) << file; }

void WriteConfig(const fs::path& game, const std::string& extra) {
  testing::WriteBytes(game / "system.dat", tools::BuildSystemDat(kConfig + extra, "system.txt"));
}

const std::vector<HostileCase>& Cases() {
  static const std::vector<HostileCase> cases = {
      {"NothingWrong", [](const Folders&) {}, {"sound create 1 "}, {"messagebox"}},
      {"HugeStringCellCount",
       [](const Folders& f) { WriteConfig(f.game, "siCount = 0x7FFFFFFF\n"); },
       {std::string("messagebox  | ") + kConfigFailed +
        "\\nsiCount の値 2147483647 が上限 4194304 を超えています | OK -> OK"},
       {"window created"}},
      {"ConfigurationOfAllOnes",
       [](const Folders& f) { testing::WriteBytes(f.game / "system.dat", Bytes(50196, 0xFF)); },
       {std::string("messagebox  | ") + kConfigFailed +
        "\\nscreenWidth is 65535, more than the limit of 16384 | OK -> OK"},
       {"window created"}},
      {"ConfigurationAsAPipe",
       [](const Folders& f) { Replace(f.game / "system.dat", MakePipe); },
       {std::string("messagebox  | ") + kConfigFailed + " | OK -> OK"},
       {"window created"}},
      {"ScenarioAsAPipe",
       [](const Folders& f) { Replace(f.game / "seen0000.sdt", MakePipe); },
       {"messagebox hostile | ジャンプ先テキストデータが見つかりません　『seen0000』 |"},
       {}},
      {"PictureAsAPipe",
       [](const Folders& f) { Replace(f.game / "cg/picture.cg", MakePipe); },
       {kPictureFailed},
       {}},
      {"SoundAsAPipe",
       [](const Folders& f) { Replace(f.game / "bgm/song.wav", MakePipe); },
       {"sound open failed ", kSongFailed},
       {"sound create"}},
      {"PictureLinkedOutOfTheGame",
       [](const Folders& f) {
         fs::rename(f.game / "cg/picture.cg", f.outside / "picture.cg");
         fs::create_symlink(f.outside / "picture.cg", f.game / "cg/picture.cg");
       },
       {kPictureFailed},
       {"outside"}},
      {"SoundFolderLinkedOutOfTheGame",
       [](const Folders& f) {
         fs::rename(f.game / "bgm", f.outside / "bgm");
         fs::create_symlink("../outside/bgm", f.game / "bgm");
       },
       {kSongFailed},
       {"sound create", "outside"}},
      {"ScenarioFolderLinkedOutOfTheGame",
       [](const Folders& f) {
         WriteConfig(f.game, "seenFolder = \"seen\"\n");
         fs::create_directory(f.outside / "seen");
         fs::rename(f.game / "seen0000.sdt", f.outside / "seen/seen0000.sdt");
         fs::create_symlink(f.outside / "seen", f.game / "seen");
       },
       {"messagebox hostile | テキストデータの読み込みに失敗しました | OK -> OK"},
       {"outside"}},
      {"ArchiveLinkedOutOfTheGame",
       [](const Folders& f) {
         testing::WriteBytes(
             f.outside / "cg.dat",
             tools::EncodeArchive({{"picture.cg", testing::EncodeCg00(Solid(4, 4))}}));
         fs::remove(f.game / "cg/picture.cg");
         fs::create_symlink(f.outside / "cg.dat", f.game / "cg.dat");
       },
       {kPictureFailed},
       {"outside"}},
      {"PngBomb",
       [](const Folders& f) {
         testing::WriteBytes(f.game / "cg/picture.cg", testing::EncodeCg01(PngBomb(), {}));
       },
       {kPictureFailed},
       {}},
      {"ExtremeOverhang",
       [](const Folders& f) {
         Bytes picture = testing::EncodeCg00(Solid(4, 4));
         testing::PatchU32(picture, 16, 0x80000000);  // overhangX = INT32_MIN
         testing::PatchU32(picture, 20, 0x7FFFFFFF);  // overhangY = INT32_MAX
         testing::WriteBytes(f.game / "cg/picture.cg", picture);
       },
       {"sound create 1 "},
       {"messagebox"}},
  };
  return cases;
}

class HostileGame : public ::testing::TestWithParam<HostileCase> {
 protected:
  void SetUp() override {
    fs::create_directories(folders.outside);
    WriteConfig(folders.game, "");
    const tools::AssemblyResult scenario =
        tools::AssembleScenario(kScript, {.sourceName = "seen0000"});
    ASSERT_TRUE(scenario.Ok()) << scenario.errors.front();
    testing::WriteBytes(folders.game / "seen0000.sdt", scenario.file);
    testing::WriteBytes(folders.game / "cg/picture.cg", testing::EncodeCg00(Solid(4, 4)));
    testing::WriteBytes(folders.game / "bgm/song.wav", testing::ConstantWav(8000, 800, 1000));
  }

  // Runs the game and gives its exit code (-1 for a signal) and its events.
  int Run(std::vector<std::string>& events) {
    testing::WriteText(temp / "control.txt", kControl);
    const testing::HeadlessEnvironment environment(temp.path());
    const int exitCode =
        RunWithin({std::string(RUVO_BINARY_DIR) + "/ruvo", folders.game.string()}, kDeadlineMs);
    events = testing::ReadHeadlessEvents(temp / "events.log");
    return exitCode;
  }

  testing::TempFolder temp;
  Folders folders{temp / "game", temp / "outside"};
};

TEST_P(HostileGame, EndsWithAMessageAndAnExit) {
  const HostileCase& c = GetParam();
  c.damage(folders);
  std::vector<std::string> events;
  // A game whose configuration cannot be used does not start, and its exit status says so.
  const bool startFails = std::any_of(c.expected.begin(), c.expected.end(), [](const auto& e) {
    return e.find(kConfigFailed) != std::string::npos;
  });
  EXPECT_EQ(Run(events), startFails ? kStartFailedExitCode : 0)
      << "the program did not end by itself (a signal or a hang), or its status is wrong";
  std::string all;
  for (const std::string& event : events) all += event + "\n";
  for (const std::string& expected : c.expected) {
    EXPECT_TRUE(std::any_of(events.begin(), events.end(),
                            [&](const std::string& e) { return e.starts_with(expected); }))
        << "no event " << expected << " in\n"
        << all;
  }
  for (const std::string& forbidden : c.forbidden) {
    EXPECT_EQ(all.find(forbidden), std::string::npos) << forbidden << " in\n" << all;
  }
}

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

INSTANTIATE_TEST_SUITE_P(Table, HostileGame, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ruvo
