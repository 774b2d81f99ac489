// The backlog: a ring that remembers, for each finished page, where its speaker name and its first
// text instruction lie in the scenario data and which voice went with it. The script's backlog
// screen draws an entry's name and text again by reading the Seen once more, into a display object
// of its choosing, and can play its voice again. The ring belongs to the script VM context; only
// the script thread uses it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/bgr_color.h"
#include "graphics/font_slot.h"
#include "platform/fonts.h"

namespace ruvo {

struct ScriptVm;

constexpr std::uint16_t kNoBacklogVoice = 0xFFFF;
constexpr std::int32_t kNoBacklogOffset = -1;
constexpr std::int32_t kNotDrawingBacklog = -1;
// The stored form of an entry; the voice file name follows it when there is one.
constexpr std::size_t kBacklogEntryImageSize = 20;
// A voice file copy is stored with a one-byte length that counts its terminator.
constexpr std::size_t kBacklogVoiceFileMax = 254;

struct BacklogEntry {
  std::uint16_t seen = 0;
  std::int32_t nameOffset = kNoBacklogOffset;  // of the MSGWNDNAME name operand
  std::int32_t textOffset = kNoBacklogOffset;  // just after the opcode of the first MSGWNDTEXT
  std::uint16_t voiceChar = kNoBacklogVoice;
  std::optional<std::string> voiceFile;

  bool HoldsPage() const { return textOffset != kNoBacklogOffset; }
  bool HasName() const { return nameOffset != kNoBacklogOffset; }
  bool HasVoice() const { return voiceFile.has_value(); }
};

struct Backlog {
  // The ring, `bakLogCount` entries. bakLogCur is the open entry the page being shown fills;
  // bakLogUsed counts the closed ones (at most bakLogCount - 1).
  std::vector<BacklogEntry> bakLogEntries;
  std::uint32_t bakLogCur = 0;
  std::uint32_t bakLogUsed = 0;
  std::uint8_t bakLogRecording = 1;
  // The page being drawn between StartBakLog and EndBakLog: the object, which of its states, the
  // font made for it and the colour; kNotDrawingBacklog when none is.
  std::int32_t bakLogDrawObj = kNotDrawingBacklog;
  std::uint8_t bakLogDrawBack = 0;
  FontSlot bakLogFontSlot{};
  std::unique_ptr<platform::Font> bakLogFont;
  BgrColor bakLogTextColor;
};

// Allocates the configured number of entries, all empty; recording on, nothing drawn.
void InitBacklog(ScriptVm& vm);
// Every entry emptied, the cursor and the count at 0; recording and drawing are left as they are.
void ResetBacklog(Backlog& backlog);

// Entry n counted back from the newest closed page (0), or none outside the ring.
BacklogEntry* BacklogEntryAt(Backlog& backlog, std::int64_t n);
// The ring index of entry n: (bakLogCur - n - 1) modulo the ring's size, in 0 .. size - 1.
std::uint32_t BacklogIndexOf(const Backlog& backlog, std::int64_t n);

// What other commands record while recording is on. The open entry's Seen becomes the running
// process's; the name and the page take the offsets, the voice its character and a copy of its
// file name (cut to kBacklogVoiceFileMax at a character boundary); ForgetBacklogVoice clears it.
void RecordBacklogName(ScriptVm& vm, std::uint32_t nameOffset);
void RecordBacklogSeen(ScriptVm& vm);
void RecordBacklogVoice(ScriptVm& vm, std::uint16_t character, std::string_view file);
void ForgetBacklogVoice(ScriptVm& vm);
// The first text of a new page closes the open entry with the offset just after its opcode; the
// next entry is emptied and opens.
void CloseBacklogEntry(ScriptVm& vm, std::uint32_t textOffset);

// EndBakLog: the drawing ends (its canvas and font go, composition goes on); nothing when no page
// is being drawn.
void EndBacklogDrawing(ScriptVm& vm);

// The ring in the form a local save keeps it: the cursor, the count, the recording switch, then
// the closed entries oldest first, each as its 20-byte image and, when it has a voice, the length
// of the file name with its terminator (one byte) and the name with its terminator. The entries
// are written so that they stand at indexes 0 .. count - 1 with the cursor at count: the order of
// the pages survives a ring that has wrapped.
void WriteBacklogBlock(const Backlog& backlog, std::vector<std::uint8_t>& out);
// Reads the block at `at` (moved past it) into a ring of the configured size; false, with the ring
// unchanged, when the block is cut short, its counts do not fit the ring or an offset or name is
// malformed.
bool ReadBacklogBlock(Backlog& backlog, std::span<const std::uint8_t> data, std::size_t& at);

}  // namespace ruvo
