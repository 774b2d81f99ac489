// The backlog commands: the script's backlog screen draws a remembered page (its speaker name and
// its text, read again from the Seen) into a display object between StartBakLog and EndBakLog,
// places the pen, replays the page's voice, and asks what the ring holds. While a page is drawn no
// frame is composed (the compositor reads `compositionSuspended`); drawLock is held only for each
// command's own drawing. The ring itself is script/backlog.cpp.
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "base/counted_lock.h"
#include "base/field_text.h"
#include "graphics/display_manager.h"
#include "graphics/font_manager.h"
#include "graphics/load_state.h"
#include "graphics/text_renderer.h"
#include "media/audio_manager.h"
#include "platform/codepage.h"
#include "script/backlog.h"
#include "script/command_registry.h"
#include "script/commands/audio_commands.h"
#include "script/commands/command_families.h"
#include "script/engine.h"
#include "script/message_window.h"
#include "script/message_window_text.h"
#include "script/operands.h"
#include "script/script_error.h"
#include "script/script_vm.h"

namespace ruvo {
namespace {

constexpr const char* kObjOutOfRangeText = "指定レイヤー番号「%d」が範囲外です";
constexpr const char* kAlreadyDrawingText =
    "StartBakLog:　バックログ描画中に重複してバックログ描画命令を指定しました　[ObjNo:%d]";
constexpr const char* kEntryOutOfRangeText = "バックログ表示指定番号が範囲外の値です";
constexpr const char* kDrawErrorText = "バックログ表示エラー　『%s』";
constexpr const char* kVoiceFailedText = "BakLogKoe:　音声の再生に失敗しました";
constexpr const char* kNotDrawingText = "バックログ描画中以外で「%s」命令の使用は出来ません";
constexpr const char* kResetWhileDrawingText =
    "バックログ描画中にバックログ初期化命令を使用しました";
constexpr const char* kNoFontText = "%s(%d)：フォント番号が範囲外です";

// An expanded name or text holds at most this much, as the operand buffers do.
constexpr std::size_t kTextCapacity = 260;
// The opcodes of R and MSGWNDTEXT as stored, with the two marker bytes after them; the text operand
// of MSGWNDTEXT follows its marker and its line number.
constexpr std::uint8_t kPageEndBytes[] = {0x04, 0x0E, 0x11, 0x11};
constexpr std::uint8_t kTextBytes[] = {0x01, 0x0E, 0x11, 0x11};
constexpr std::size_t kTextOperandDistance = 8;
constexpr std::uint32_t kOpcodeSize = 2;

bool Drawing(const ScriptVm& vm) { return vm.backlog.bakLogDrawObj != kNotDrawingBacklog; }

void ReportNumber(ScriptVm& vm, const char* format, std::int32_t value) {
  char text[200];
  std::snprintf(text, sizeof text, format, value);
  ReportScriptErrorUtf8(vm, text);
}

// A text in the game code page inside a message written in UTF-8.
void ReportWithText(ScriptVm& vm, const char* format, std::string_view gameText) {
  const std::string converted = platform::FromUtf8(format);
  std::string text(converted.size() + gameText.size(), '\0');
  const int length =
      std::snprintf(text.data(), text.size(), converted.c_str(), std::string(gameText).c_str());
  text.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  ReportScriptError(vm, text);
}

// The position commands need a page being drawn.
bool CheckDrawing(ScriptVm& vm, const char* command) {
  if (Drawing(vm)) return true;
  char text[200];
  std::snprintf(text, sizeof text, kNotDrawingText, command);
  ReportScriptErrorUtf8(vm, text);
  return false;
}

TextRenderer& Renderer(ScriptVm& vm) { return vm.msgWnd.bakLogRenderer; }

// The state a page is being drawn into; none when none is.
ObjState* DrawingState(ScriptVm& vm) {
  DisplayManager& m = vm.engine.displayManager;
  const std::int32_t n = vm.backlog.bakLogDrawObj;
  if (n < 0 || n >= m.objCount) return nullptr;
  DisplayObject& o = m.objArray[n];
  return vm.backlog.bakLogDrawBack != 0 ? &o.back : &o.front;
}

// An empty picture of w x h, fully transparent, in a state with the defaults of a new picture.
void PrepareDrawingState(DisplayManager& m, ObjState& s, std::int32_t w, std::int32_t h) {
  InvalidateStatePicture(m, s);
  ClearObjState(s);
  auto picture = std::make_unique<ImageSurface>();
  if (CreatePackedSurface(*picture, static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h),
                          true)) {
    SetOwnedImage(s, std::move(picture));
  }
  ResetLoadedState(s, w, h, nullptr);
  s.imageLink = kOwnChangedPicture;
}

void StartBakLog(ScriptVm& vm) {
  std::int32_t v[15];
  for (std::int32_t& value : v) value = FetchInt(vm);
  const auto [obj, w, h, r, g, b, fh, fw, weight, sx, sy, sp, sr, sg, sb] = v;
  Backlog& log = vm.backlog;
  const auto byte = [](std::int32_t value) { return static_cast<std::uint8_t>(value); };
  log.bakLogTextColor = {byte(b), byte(g), byte(r)};
  log.bakLogFontSlot = {fh, fw, weight, sx, sy, byte(sp), {byte(sb), byte(sg), byte(sr)}};
  DisplayManager& m = vm.engine.displayManager;
  if (obj < 0 || obj >= m.objCount) {
    ReportNumber(vm, kObjOutOfRangeText, obj);
    return;
  }
  if (Drawing(vm)) {
    ReportNumber(vm, kAlreadyDrawingText, log.bakLogDrawObj);
    return;
  }
  log.bakLogDrawObj = obj;
  log.bakLogFont = CreateTextFont(fh, fw, weight, FieldText(vm.activeFontFace));
  // Set before the lock is taken: a frame the compositor waits to compose is not composed then.
  SetCompositionSuspended(m, true);
  const CountedLockHold hold(vm.engine.drawLock);
  MarkDrawingPending(m);
  DisplayObject& o = m.objArray[obj];
  o.dirty = 1;
  log.bakLogDrawBack = ChooseLoadState(o) == LoadTarget::Back ? 1 : 0;
  PrepareDrawingState(m, log.bakLogDrawBack != 0 ? o.back : o.front, w, h);
  Renderer(vm).SetupTextCanvas(w, h, fh, true);
}

void EndBakLog(ScriptVm& vm) { EndBacklogDrawing(vm); }

// Entry n of a drawing or voice command: an n outside the ring (taken as 16 bits) is an error.
BacklogEntry* CheckedEntry(ScriptVm& vm, std::int32_t n) {
  const auto n16 = static_cast<std::uint16_t>(n);
  if (n16 >= vm.backlog.bakLogEntries.size()) {
    ReportScriptErrorUtf8(vm, kEntryOutOfRangeText);
    return nullptr;
  }
  return BacklogEntryAt(vm.backlog, n16);
}

// The scenario data of the entry's Seen; empty when that Seen is not loaded.
std::span<const std::uint8_t> EntryData(ScriptVm& vm, const BacklogEntry& entry) {
  return SeenData(FindSeenFile(vm.seenFiles, entry.seen));
}

// The message text stored at `offset` of the data, expanded; empty when the offset lies outside.
std::string ExpandStoredText(ScriptVm& vm, std::span<const std::uint8_t> data,
                             std::uint32_t& cursor) {
  if (cursor >= data.size()) return {};
  char buffer[kTextCapacity];
  const std::size_t length = ExpandCursorText(vm, data, cursor, buffer, sizeof buffer);
  return std::string(buffer, length);
}

// Draws a name or text unit by unit at the pen of the backlog renderer, into the page being drawn
// (nothing when none is), and reports each unit that did not draw as it should, naming the whole
// text. With line breaking off the text only wraps at the right limit.
void DrawBacklogText(ScriptVm& vm, std::string_view text, bool lineBreaking) {
  int failures = 0;
  {
    const CountedLockHold hold(vm.engine.drawLock);
    ObjState* s = DrawingState(vm);
    if (s == nullptr || s->image == nullptr) return;
    const FontRecord font{vm.backlog.bakLogFontSlot, vm.backlog.bakLogFont.get()};
    const std::uint32_t colour = RgbOf(vm.backlog.bakLogTextColor);
    for (std::string_view rest = text; !rest.empty();) {
      const std::string_view unit = NextTextUnit(rest);
      rest.remove_prefix(unit.size());
      if (Renderer(vm).DrawTextChar(*s->image, font, colour, true, unit, nullptr, lineBreaking) !=
          text_draw::kDrawn)
        ++failures;
    }
    vm.engine.displayManager.objArray[vm.backlog.bakLogDrawObj].dirty = 1;
  }
  for (int i = 0; i < failures; ++i) ReportWithText(vm, kDrawErrorText, text);
}

void BakLogName(ScriptVm& vm) {
  const BacklogEntry* entry = CheckedEntry(vm, FetchInt(vm));
  if (entry == nullptr || !entry->HasName() || !entry->HoldsPage()) return;
  const std::span<const std::uint8_t> data = EntryData(vm, *entry);
  auto cursor = static_cast<std::uint32_t>(entry->nameOffset);
  const std::string name = ExpandStoredText(vm, data, cursor);
  Renderer(vm).ResetTextIndent();
  if (!name.empty()) DrawBacklogText(vm, name, false);
}

bool BytesAt(std::span<const std::uint8_t> data, std::size_t at,
             std::span<const std::uint8_t> what) {
  return at + what.size() <= data.size() &&
         std::equal(what.begin(), what.end(), data.begin() + static_cast<std::ptrdiff_t>(at));
}

// The page's texts from its first MSGWNDTEXT up to the R that ends it (or the end of the data): a
// page that went on after NoWaitR is drawn with the page that follows.
void BakLogText(ScriptVm& vm) {
  const BacklogEntry* entry = CheckedEntry(vm, FetchInt(vm));
  if (entry == nullptr || !entry->HoldsPage()) return;
  const std::span<const std::uint8_t> data = EntryData(vm, *entry);
  Renderer(vm).ResetTextIndent();
  if (entry->textOffset < static_cast<std::int32_t>(kOpcodeSize)) return;
  std::size_t at = static_cast<std::uint32_t>(entry->textOffset) - kOpcodeSize;
  while (at < data.size() && !BytesAt(data, at, kPageEndBytes)) {
    if (!BytesAt(data, at, kTextBytes)) {
      ++at;
      continue;
    }
    auto cursor = static_cast<std::uint32_t>(at + kTextOperandDistance);
    const std::string text = ExpandStoredText(vm, data, cursor);
    if (!text.empty()) DrawBacklogText(vm, text, true);
    at = std::max<std::size_t>(cursor, at + kTextOperandDistance);
  }
}

void BakLogKoe(ScriptVm& vm) {
  const BacklogEntry* entry = CheckedEntry(vm, FetchInt(vm));
  if (entry == nullptr || !entry->HasVoice() || !entry->HoldsPage()) return;
  Renderer(vm).ResetTextIndent();
  const std::uint8_t volume = KoeVolumeOf(vm, entry->voiceChar);
  if (volume == 0) return;
  Engine& engine = vm.engine;
  SetChannelVolume(engine.audioManager, engine.config.systemConfig.koeChannel, volume);
  if (!PlayVoiceFile(vm, *entry->voiceFile) && engine.audioManager.audioStarted &&
      ReportsMissingVoice(vm)) {
    ReportScriptErrorUtf8(vm, kVoiceFailedText);
  }
}

void BakLogTxtPosX(ScriptVm& vm) {
  const std::int32_t x = FetchInt(vm);
  if (CheckDrawing(vm, "BakLogTxtPosX")) Renderer(vm).SetTextX(x);
}

void BakLogTxtPosY(ScriptVm& vm) {
  const std::int32_t y = FetchInt(vm);
  if (CheckDrawing(vm, "BakLogTxtPosY")) Renderer(vm).SetTextY(y);
}

void BakLogTxtLimitLR(ScriptVm& vm) {
  const std::int32_t left = FetchInt(vm);
  const std::int32_t right = FetchInt(vm);
  if (CheckDrawing(vm, "BakLogTxtLimitLR")) Renderer(vm).SetTextMargins(left, right);
}

void BakLogNextLine(ScriptVm& vm) {
  if (CheckDrawing(vm, "BakLogNextLine")) Renderer(vm).AdvanceTextLine();
}

void BakLogGetTxtPos(ScriptVm& vm) {
  std::int32_t& x = FetchIntRef(vm);
  std::int32_t& y = FetchIntRef(vm);
  if (!CheckDrawing(vm, "BakLogGetTxtPos")) return;
  const TextPos pen = Renderer(vm).GetTextDrawPos();
  x = pen.x;
  y = pen.y;
}

void BakLogKazu(ScriptVm& vm) {
  FetchIntRef(vm) = static_cast<std::int32_t>(vm.backlog.bakLogUsed);
}

// BakLogChk and its two companions: 1 when entry n holds a page and what `has` asks for.
template <bool (*has)(const BacklogEntry&)>
void CheckEntry(ScriptVm& vm) {
  const std::int32_t n = FetchInt(vm);
  std::int32_t& cell = FetchIntRef(vm);
  const BacklogEntry* entry = BacklogEntryAt(vm.backlog, n);
  cell = entry != nullptr && entry->HoldsPage() && has(*entry) ? 1 : 0;
}

bool Anything(const BacklogEntry&) { return true; }
bool WithName(const BacklogEntry& e) { return e.HasName(); }
bool WithVoice(const BacklogEntry& e) { return e.HasVoice(); }

void BakLogReset(ScriptVm& vm) {
  if (Drawing(vm)) {
    ReportScriptErrorUtf8(vm, kResetWhileDrawingText);
    return;
  }
  ResetBacklog(vm.backlog);
}

// The line pitch of the message text (taken by later pages) and of the backlog renderer.
void SetBacklogLineHeight(ScriptVm& vm, std::uint16_t height) {
  vm.msgLineHeight = height;
  Renderer(vm).SetTextLineHeight(height);
}

void SetKaigyouToFont(ScriptVm& vm) {
  const std::int32_t slot = FetchInt(vm);
  if (slot < 0 || slot >= static_cast<std::int32_t>(kFontSlotCount)) {
    char text[128];
    std::snprintf(text, sizeof text, kNoFontText, "SetKaigyouToFont", slot);
    ReportScriptErrorUtf8(vm, text);
    return;
  }
  SetBacklogLineHeight(
      vm, static_cast<std::uint16_t>(vm.engine.config.systemConfig.fontSlots[slot].height));
}

void SetKaigyouToPixel(ScriptVm& vm) {
  SetBacklogLineHeight(vm, static_cast<std::uint16_t>(FetchInt(vm)));
}

void BakLogShadow(ScriptVm& vm) {
  Renderer(vm).SetTextShadow(static_cast<std::uint8_t>(FetchInt(vm)) != 0);
}

void BakLogOnOff(ScriptVm& vm) {
  vm.backlog.bakLogRecording = static_cast<std::uint8_t>(FetchInt(vm));
}

}  // namespace

void RegisterBacklogCommands(CommandRegistry& r) {
  r.Family(CommandFamily::Backlog, {{"StartBakLog", StartBakLog},
                                    {"EndBakLog", EndBakLog},
                                    {"BakLogName", BakLogName},
                                    {"BakLogText", BakLogText},
                                    {"BakLogKoe", BakLogKoe},
                                    {"BakLogTxtPosX", BakLogTxtPosX},
                                    {"BakLogTxtPosY", BakLogTxtPosY},
                                    {"BakLogTxtLimitLR", BakLogTxtLimitLR},
                                    {"BakLogNextLine", BakLogNextLine},
                                    {"BakLogGetTxtPos", BakLogGetTxtPos},
                                    {"BakLogKazu", BakLogKazu},
                                    {"BakLogChk", CheckEntry<Anything>},
                                    {"BakLogNameChk", CheckEntry<WithName>},
                                    {"BakLogKoeChk", CheckEntry<WithVoice>},
                                    {"BakLogReset", BakLogReset},
                                    {"SetKaigyouToFont", SetKaigyouToFont},
                                    {"SetKaigyouToPixel", SetKaigyouToPixel},
                                    {"D_BakLogShadow", BakLogShadow},
                                    {"BakLogONOFF", BakLogOnOff}});
}

}  // namespace ruvo
