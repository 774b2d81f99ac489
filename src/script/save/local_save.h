// The local save: `WriteSaveSnapshot` writes the whole running game into the hidden snapshot file,
// `CommitLocalSave` copies it to a slot and stamps the time, `LoadLocalSave` reads a slot and
// replaces the running state with it. Files are replaced whole (a temporary file, flushed and
// renamed), and a load reads and checks the whole file before it changes anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/files.h"
#include "script/save/local_save_blocks.h"
#include "script/save/save_time.h"

namespace ruvo {

struct ScriptVm;
struct SystemConfig;

// The fixed header of a local save file.
namespace local_save {
constexpr std::size_t kStampOffset = 0;
constexpr std::size_t kIdentityOffset = 4;
constexpr std::size_t kIdentitySize = 260;
constexpr std::size_t kCommentOffset = 264;
constexpr std::size_t kCommentSize = 260;
constexpr std::size_t kTimeOffset = 524;
constexpr std::size_t kTimeSize = 16;
constexpr std::size_t kSpeakerOffset = 540;
constexpr std::size_t kSpeakerSize = 256;
constexpr std::size_t kPageTextOffset = 796;
constexpr std::size_t kPageTextSize = 512;
constexpr std::size_t kThumbnailSizeOffset = 1308;
constexpr std::size_t kThumbnailOffset = 1312;
static_assert(kIdentityOffset + kIdentitySize == kCommentOffset);
static_assert(kCommentOffset + kCommentSize == kTimeOffset);
static_assert(kTimeOffset + kTimeSize == kSpeakerOffset);
static_assert(kSpeakerOffset + kSpeakerSize == kPageTextOffset);
static_assert(kPageTextOffset + kPageTextSize == kThumbnailSizeOffset);
static_assert(kThumbnailSizeOffset + 4 == kThumbnailOffset);
}  // namespace local_save

// The snapshot's file name in the save folder.
inline constexpr std::string_view kSnapshotFileName = "Save.$$$";
// Save files longer than this are refused unread.
constexpr std::size_t kMaxSaveFileSize = std::size_t{1} << 30;

// The identity a file of this game carries: `prefix` ('l' local, 'g' global) and the game id, cut
// to fit the 260-byte field with its terminator.
std::string SaveIdentity(const SystemConfig& config, char prefix);

// The 16 bytes of a save time, and back.
std::array<std::uint8_t, local_save::kTimeSize> StoreSaveTime(const SaveTime& time);
SaveTime LoadSaveTime(std::span<const std::uint8_t, local_save::kTimeSize> stored);

// The whole snapshot of the running game with a w x h thumbnail; takes inputLock, then drawLock.
// False when the state cannot be stored whole (process 0 has no caller).
bool BuildSaveSnapshot(ScriptVm& vm, std::uint16_t width, std::uint16_t height,
                       std::vector<std::uint8_t>& file);
// A local save file read and checked whole, its blocks staged.
struct ParsedLocalSave {
  std::vector<std::unique_ptr<StagedBlock>> blocks;
};
// Reads `file` as a local save of this game with the current configuration; false for a foreign
// identity, a damaged or truncated file, or bytes left over.
bool ParseLocalSave(ScriptVm& vm, std::span<const std::uint8_t> file, ParsedLocalSave& parsed);
// How long a load lets the ended workers settle before it frees what they used.
constexpr std::uint32_t kLoadSettleMs = 50;
// Replaces the running state with a parsed file: ends the program effects and supersedes the
// workers, sleeps `settleMs` once they have ended, lets go of the processes, buttons, choices and
// the back states, applies every block (the animations it names start again) and starts a fresh
// page. Takes inputLock, then drawLock.
void ApplyLocalSave(ScriptVm& vm, ParsedLocalSave& parsed, std::uint32_t settleMs = kLoadSettleMs);

// Refused: saving and loading are locked now (saveLoadLockCount); nothing was done.
enum class SaveOutcome : std::uint8_t { Done, Refused, Failed };

// The script's operations.
SaveOutcome WriteSaveSnapshot(ScriptVm& vm, const platform::Path& path, std::uint16_t width,
                              std::uint16_t height);
// False without a snapshot or when the slot cannot be written (the old slot then stays).
bool CommitLocalSave(ScriptVm& vm, const platform::Path& slotPath);
SaveOutcome LoadLocalSave(ScriptVm& vm, const platform::Path& path);

}  // namespace ruvo
