/*
 * Keeps finished pages in a ring whose open entry collects name, Seen and voice until
 * CloseBacklogEntry fills in the text offset and moves on. The recorders reach that entry through
 * RecordingEntry and do nothing while recording is off or the ring is empty. Lookup and saving
 * both count back from the open entry through BacklogIndexOf. InitBacklog must size the ring
 * before a block is loaded, because ReadBacklogBlock checks the stored counts against that size.
 */
#include "script/backlog.h"

#include <cstring>

#include "base/little_endian.h"
#include "platform/codepage.h"
#include "script/engine.h"
#include "script/script_vm.h"

namespace ruvo {
namespace {

// The open entry, or none in a ring without entries.
BacklogEntry* OpenEntry(ScriptVm& vm) {
  Backlog& b = vm.backlog;
  if (b.bakLogCur >= b.bakLogEntries.size()) return nullptr;
  return &b.bakLogEntries[b.bakLogCur];
}

BacklogEntry* RecordingEntry(ScriptVm& vm) {
  return vm.backlog.bakLogRecording != 0 ? OpenEntry(vm) : nullptr;
}

std::uint16_t RunningSeen(ScriptVm& vm) {
  const ScriptFrame* frame = vm.slots[vm.currentProc].frame.get();
  return frame != nullptr ? frame->seenNo : 0;
}

void PutLe16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutLe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  PutLe16(out, static_cast<std::uint16_t>(v));
  PutLe16(out, static_cast<std::uint16_t>(v >> 16));
}

// An offset as stored: -1 for none, else a position in a Seen's data.
bool IsStoredOffset(std::int32_t offset) { return offset >= kNoBacklogOffset; }

}  // namespace

void InitBacklog(ScriptVm& vm) {
  Backlog& b = vm.backlog;
  // A configured count of 0 is allowed: the ring stays empty and the recorders find no entry.
  b.bakLogEntries.assign(vm.engine.config.systemConfig.bakLogCount, BacklogEntry{});
  b.bakLogCur = 0;
  b.bakLogUsed = 0;
  b.bakLogDrawObj = kNotDrawingBacklog;
  b.bakLogRecording = 1;
}

void ResetBacklog(Backlog& backlog) {
  for (BacklogEntry& entry : backlog.bakLogEntries) entry = BacklogEntry{};
  backlog.bakLogCur = 0;
  backlog.bakLogUsed = 0;
}

std::uint32_t BacklogIndexOf(const Backlog& backlog, std::int64_t n) {
  const auto size = static_cast<std::int64_t>(backlog.bakLogEntries.size());
  // The 0 returned for an empty ring is not a usable index, so callers check the size first.
  if (size == 0) return 0;
  // The remainder takes the sign of the dividend, hence the correction below. In a ring of 5 with
  // the cursor at 1, n = 0 gives index 0, and n = 2 gives -2, which becomes 3.
  const std::int64_t index = (static_cast<std::int64_t>(backlog.bakLogCur) - n - 1) % size;
  return static_cast<std::uint32_t>(index < 0 ? index + size : index);
}

BacklogEntry* BacklogEntryAt(Backlog& backlog, std::int64_t n) {
  // The bound is the ring's size, not bakLogUsed, so an entry that never held a page can be
  // returned; HoldsPage tells them apart. The largest n, size - 1, leads to the open entry itself.
  if (n < 0 || n >= static_cast<std::int64_t>(backlog.bakLogEntries.size())) return nullptr;
  return &backlog.bakLogEntries[BacklogIndexOf(backlog, n)];
}

void RecordBacklogName(ScriptVm& vm, std::uint32_t nameOffset) {
  if (BacklogEntry* entry = RecordingEntry(vm)) {
    entry->seen = RunningSeen(vm);
    entry->nameOffset = static_cast<std::int32_t>(nameOffset);
  }
}

void RecordBacklogSeen(ScriptVm& vm) {
  if (BacklogEntry* entry = RecordingEntry(vm)) entry->seen = RunningSeen(vm);
}

void RecordBacklogVoice(ScriptVm& vm, std::uint16_t character, std::string_view file) {
  if (BacklogEntry* entry = RecordingEntry(vm)) {
    entry->voiceChar = character;
    // 254 bytes and the terminator make 255, the most that the length byte of the saved form can
    // hold.
    entry->voiceFile =
        std::string(file.substr(0, platform::PrefixAtCharBoundary(file, kBacklogVoiceFileMax)));
  }
}

void ForgetBacklogVoice(ScriptVm& vm) {
  if (BacklogEntry* entry = RecordingEntry(vm)) {
    entry->voiceChar = kNoBacklogVoice;
    entry->voiceFile.reset();
  }
}

void CloseBacklogEntry(ScriptVm& vm, std::uint32_t textOffset) {
  Backlog& b = vm.backlog;
  BacklogEntry* entry = RecordingEntry(vm);
  if (entry == nullptr) return;
  entry->seen = RunningSeen(vm);
  entry->textOffset = static_cast<std::int32_t>(textOffset);
  const auto size = static_cast<std::uint32_t>(b.bakLogEntries.size());
  // The entry that opens next is emptied, which in a full ring drops the oldest page. The open
  // entry takes one place, so a ring of 4 never counts more than 3 closed pages. In a ring of 1
  // the page just closed is the one emptied, and the count stays 0.
  b.bakLogCur = (b.bakLogCur + 1) % size;
  b.bakLogEntries[b.bakLogCur] = BacklogEntry{};
  if (b.bakLogUsed < size - 1) b.bakLogUsed += 1;
}

void EndBacklogDrawing(ScriptVm& vm) {
  Backlog& b = vm.backlog;
  // This check makes a repeated call harmless: composition is resumed only when a drawing was
  // really under way.
  if (b.bakLogDrawObj == kNotDrawingBacklog) return;
  vm.msgWnd.bakLogRenderer.ReleaseTextCanvas();
  b.bakLogFont.reset();
  b.bakLogDrawObj = kNotDrawingBacklog;
  SetCompositionSuspended(vm.engine.displayManager, false);
}

void WriteBacklogBlock(const Backlog& backlog, std::vector<std::uint8_t>& out) {
  const std::uint32_t used = backlog.bakLogUsed;
  PutLe32(out, used);
  // The cursor is written as the count because the entries are renumbered from 0. In a ring of 4
  // with the cursor at 2 and 3 pages, indexes 3, 0 and 1 are written and come back as 0, 1 and 2
  // with the cursor at 3.
  PutLe32(out, used);
  out.push_back(backlog.bakLogRecording);
  const auto size = static_cast<std::int64_t>(backlog.bakLogEntries.size());
  for (std::int64_t n = used - std::int64_t{1}; n >= 0 && n < size; --n) {
    const BacklogEntry& entry = backlog.bakLogEntries[BacklogIndexOf(backlog, n)];
    PutLe16(out, entry.seen);
    // The two zero words fill the image up to the 20 bytes and the field positions that
    // ReadBacklogBlock expects.
    PutLe16(out, 0);
    PutLe32(out, static_cast<std::uint32_t>(entry.nameOffset));
    PutLe32(out, static_cast<std::uint32_t>(entry.textOffset));
    PutLe16(out, entry.voiceChar);
    PutLe16(out, 0);
    PutLe32(out, entry.HasVoice() ? 1 : 0);  // the name follows
    if (!entry.HasVoice()) continue;
    const std::string& file = *entry.voiceFile;
    out.push_back(static_cast<std::uint8_t>(file.size() + 1));
    out.insert(out.end(), file.begin(), file.end());
    out.push_back(0);
  }
}

bool ReadBacklogBlock(Backlog& backlog, std::span<const std::uint8_t> data, std::size_t& at) {
  constexpr std::size_t kCountsSize = 9;
  // Position and entries are held in locals until the whole block has passed, so that a failure
  // leaves both the ring and `at` as they were.
  std::size_t pos = at;
  if (pos > data.size() || data.size() - pos < kCountsSize) return false;
  const std::uint32_t cur = ReadLe32(data.data() + pos);
  const std::uint32_t used = ReadLe32(data.data() + pos + 4);
  const std::uint8_t recording = data[pos + 8];
  pos += kCountsSize;
  const std::size_t size = backlog.bakLogEntries.size();
  // The count must stay below the ring's size to leave room for the open entry; this also keeps
  // entries[i] in range below. An empty ring accepts only zero counts.
  const bool fits = size == 0 ? cur == 0 && used == 0 : cur < size && used < size;
  if (!fits) return false;

  std::vector<BacklogEntry> entries(size);
  for (std::uint32_t i = 0; i < used; ++i) {
    // pos never exceeds the data's size, so these subtractions cannot wrap.
    if (data.size() - pos < kBacklogEntryImageSize) return false;
    const std::uint8_t* p = data.data() + pos;
    BacklogEntry& entry = entries[i];
    entry.seen = ReadLe16(p);
    entry.nameOffset = static_cast<std::int32_t>(ReadLe32(p + 4));
    entry.textOffset = static_cast<std::int32_t>(ReadLe32(p + 8));
    entry.voiceChar = ReadLe16(p + 12);
    const bool hasVoice = ReadLe32(p + 16) != 0;
    pos += kBacklogEntryImageSize;
    if (!IsStoredOffset(entry.nameOffset) || !IsStoredOffset(entry.textOffset)) return false;
    if (!hasVoice) continue;
    if (pos >= data.size()) return false;
    const std::size_t length = data[pos];
    pos += 1;
    // The length includes the terminator, so 0 is malformed and the last byte must be zero. A zero
    // earlier in the name cuts it there.
    if (length == 0 || data.size() - pos < length || data[pos + length - 1] != 0) return false;
    const char* name = reinterpret_cast<const char*>(data.data() + pos);
    entry.voiceFile = std::string(name, strnlen(name, length));
    pos += length;
  }
  // The drawing fields are not part of the block and stay as they are.
  backlog.bakLogEntries = std::move(entries);
  backlog.bakLogCur = cur;
  backlog.bakLogUsed = used;
  backlog.bakLogRecording = recording;
  at = pos;
  return true;
}

}  // namespace ruvo
