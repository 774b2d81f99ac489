// Resource lookups in large archives and the start-up load of the scenario files.
#include "script/resource_files.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "../tests/support/game_files.h"
#include "../tests/support/temp_folder.h"
#include "common/archive_writer.h"
#include "common/scenario_file_writer.h"
#include "script/seen_file.h"

namespace ruvo {
namespace {

using namespace ruvo::tools;

using testing::FileBytes;
using testing::TempFolder;
using testing::WriteBytes;
using tools::ArchiveMember;
using tools::EncodeArchive;

constexpr int kArchiveCount = 8;
// Times kArchiveCount this makes 160,000 names to look up.
constexpr int kEntriesPerArchive = 20'000;
constexpr int kScenarioCount = 1'000;
constexpr std::size_t kScenarioSize = 20 * 1024;

// The archive number is part of the name, so a name occurs in one archive only: EntryName(3, 17)
// is "ev3_17.cg".
std::string EntryName(int archive, int entry) {
  return "ev" + std::to_string(archive) + "_" + std::to_string(entry) + ".cg";
}

void BM_ResolveResourceFileInEightArchives(benchmark::State& state) {
  TempFolder game;
  for (int a = 0; a < kArchiveCount; ++a) {
    std::vector<ArchiveMember> files;
    files.reserve(kEntriesPerArchive);
    // One byte of content per member keeps the archives small while their indexes stay long.
    for (int e = 0; e < kEntriesPerArchive; ++e) files.push_back({EntryName(a, e), {1}});
    WriteBytes(game / ("cg" + std::to_string(a) + ".dat"), EncodeArchive(files));
  }
  std::vector<std::string> names;
  // The archive changes with each name and the entry jumps by 7919, which shares no factor with
  // 20,000, so no entry number repeats within the 4096 names: i = 3 gives archive 3 and entry
  // 23,757 - 20,000 = 3757. The largest product, 4095 * 7919, still fits an int.
  for (int i = 0; i < 4096; ++i)
    names.push_back(EntryName(i % kArchiveCount, (i * 7919) % kEntriesPerArchive));
  ResourceArchives archives(game.path());
  const ChangeSelectTable table{};
  benchmark::DoNotOptimize(
      ResolveResourceFile(archives, table, true, "cg", names[0]));  // reads the indexes
  std::size_t i = 0;
  for (auto _ : state) {
    // The mask wraps the index after the last name (4096 & 4095 is 0), which works because the
    // count is a power of two; change both together.
    benchmark::DoNotOptimize(ResolveResourceFile(archives, table, true, "cg", names[i++ & 4095]));
  }
}
BENCHMARK(BM_ResolveResourceFileInEightArchives)->Unit(benchmark::kMicrosecond);

// A scenario file of about `size` bytes for the key code "KEY" of a game with an empty game id.
FileBytes ScenarioOfSize(std::size_t size) {
  ScenarioParts parts;
  parts.keyCode = "KEY";
  parts.labels = {{"start", 0}, {"end", 100}};
  // `size` must be at least 64, since the unsigned subtraction would wrap below that; 20,480 gives
  // 20,416 zero bytes of code.
  parts.code = FileBytes(size - 64, 0);
  parts.pageCount = 200;
  parts.choiceCount = 20;
  return BuildScenarioFile(parts);
}

// The key code "KEY" as the start-up adjustment leaves it for an empty game id.
std::string AdjustedKey() {
  SystemConfig config{};
  // Four characters, so that the terminating zero is copied too.
  std::copy_n("KEY", 4, config.seenKeyCode);
  AdjustSeenKeyCode(config);
  return config.seenKeyCode;
}

std::string SeenName(int n) {
  // "seen0007.sdt" takes 13 bytes with its zero; 16 leave room for numbers of up to seven digits.
  char name[16];
  std::snprintf(name, sizeof name, "seen%04d.sdt", n);
  return name;
}

// A game folder with 1,000 scenario files of 20 KB, loose below seen/ and in seen.dat.
class ScenarioGame {
 public:
  ScenarioGame() {
    std::vector<ArchiveMember> files;
    for (int n = 0; n < kScenarioCount; ++n) {
      FileBytes bytes = ScenarioOfSize(kScenarioSize);
      WriteBytes(game / "seen" / SeenName(n), bytes);
      // The bytes are moved away here, so the loose file has to be written first.
      files.push_back({SeenName(n), std::move(bytes)});
    }
    WriteBytes(game / "seen.dat", EncodeArchive(files));
  }
  TempFolder game;
};

// Built on the first call and kept until the program ends. The benchmarks call it before their
// timed loops, so writing the files is never measured.
ScenarioGame& SharedScenarioGame() {
  static ScenarioGame game;
  return game;
}

// The baselines read with open/read/close into fresh buffers that they keep, as a loader must.
std::vector<char> PlainRead(const std::filesystem::path& path, std::size_t size) {
  std::vector<char> bytes(size);
  const int fd = open(path.c_str(), O_RDONLY);
  std::size_t total = 0;
  // read may return less than asked for, so each turn continues at `total` until `size` bytes are
  // in or read returns 0 or an error. If the file is shorter, the rest of the buffer stays zero.
  for (ssize_t got; total < size && (got = read(fd, bytes.data() + total, size - total)) > 0;) {
    total += static_cast<std::size_t>(got);
  }
  close(fd);
  return bytes;
}

void BM_PlainReadsOfTheLooseFiles(benchmark::State& state) {
  ScenarioGame& game = SharedScenarioGame();
  for (auto _ : state) {
    // Declared inside the loop, so freeing the 1,000 buffers counts towards each pass.
    std::vector<std::vector<char>> kept;
    for (int n = 0; n < kScenarioCount; ++n) {
      kept.push_back(PlainRead(game.game / "seen" / SeenName(n), kScenarioSize));
    }
    benchmark::DoNotOptimize(kept);
  }
}
// A pass covers 1,000 files, so a result in milliseconds reads equally as microseconds per file.
BENCHMARK(BM_PlainReadsOfTheLooseFiles)->Unit(benchmark::kMillisecond);

void BM_LoadLooseScenarioFiles(benchmark::State& state) {
  ScenarioGame& game = SharedScenarioGame();
  const std::string key = AdjustedKey();
  for (auto _ : state) {
    // New for each pass, so that nothing this object holds carries over from the pass before.
    ResourceArchives archives(game.game.path());
    const LoadedScenarios loaded =
        LoadScenarioFiles(archives, "seen", false, key, [](const std::string&) {});
    // An incomplete load is reported as an error instead of as a good time.
    if (!loaded.ok || loaded.seenFiles.size() != kScenarioCount) state.SkipWithError("not loaded");
  }
}
BENCHMARK(BM_LoadLooseScenarioFiles)->Unit(benchmark::kMillisecond);

void BM_PlainReadOfTheArchive(benchmark::State& state) {
  ScenarioGame& game = SharedScenarioGame();
  // Asked for once, outside the timed loop, which then holds just the read and its buffer.
  const std::size_t size = std::filesystem::file_size(game.game / "seen.dat");
  for (auto _ : state) benchmark::DoNotOptimize(PlainRead(game.game / "seen.dat", size));
}
BENCHMARK(BM_PlainReadOfTheArchive)->Unit(benchmark::kMillisecond);

void BM_LoadScenarioFilesFromTheArchive(benchmark::State& state) {
  ScenarioGame& game = SharedScenarioGame();
  const std::string key = AdjustedKey();
  for (auto _ : state) {
    ResourceArchives archives(game.game.path());
    // The folder holds the scenarios in both forms; the `true` here is all that differs from the
    // call in BM_LoadLooseScenarioFiles.
    const LoadedScenarios loaded =
        LoadScenarioFiles(archives, "seen", true, key, [](const std::string&) {});
    if (!loaded.ok || loaded.seenFiles.size() != kScenarioCount) state.SkipWithError("not loaded");
  }
}
BENCHMARK(BM_LoadScenarioFilesFromTheArchive)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ruvo

BENCHMARK_MAIN();
