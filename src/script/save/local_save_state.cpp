// The blocks of the local save that keep the interpreter's state: the variables, the input flags,
// the key tables, the choices, the message window, the backlog, the indicators, the shared counter
// and the buttons. The state of features not built yet is written as the stored layout's defaults
// and read back checked; it is applied once its owner exists.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "script/font_slots.h"
#include "script/indicator_state.h"
#include "script/save/local_save_blocks.h"
#include "script/script_vm.h"

namespace ruvo {
namespace {

// The integer and float fields pass through SaveWriter's shifts and come out the same on any
// machine. The key table is different: it is copied as it lies in memory, so any multi-byte field
// in it has the stored order only on a little-endian machine.
static_assert(std::endian::native == std::endian::little, "records are stored raw, little-endian");

// A count read from the file: non-negative and, at `recordSize` bytes each, inside what remains.
std::uint32_t ReadCount(SaveReader& in, std::size_t recordSize) {
  const std::int32_t count = in.I32();
  // The bound keeps a damaged count from driving a long loop or a huge skip. With 100 bytes left
  // and records of 16, a count of 6 passes (96 bytes) and 7 fails (112). The product is formed in
  // 64 bits so that it does not wrap where size_t has 32; a record size of 0 turns the upper bound
  // off.
  if (count < 0 ||
      (recordSize != 0 && static_cast<std::uint64_t>(count) * recordSize > in.Remaining())) {
    in.Fail();
    // Zero lets the caller carry on without a test of its own: its loop or skip over the records
    // does nothing, and the failed mark stays on the reader.
    return 0;
  }
  return static_cast<std::uint32_t>(count);
}

// Items 1, 2: DI and SI.
struct StagedVariables {
  std::vector<std::int32_t> di;
  std::vector<StrCell> si;
};

}  // namespace

// No cell counts go into the file. ReadVariablesBlock takes them from the running VM, so the bytes
// line up only when both have the same numbers of DI and SI cells.
bool WriteVariablesBlock(ScriptVm& vm, SaveWriter& out) {
  for (const std::int32_t v : vm.variables.IntCells(VarArray::DI)) out.I32(v);
  for (const StrCell& cell : vm.variables.StrCells(VarArray::SI)) {
    out.Bytes({reinterpret_cast<const std::uint8_t*>(cell.data()), cell.size()});
  }
  return true;
}

// Reading fills a private copy and asks the VM only for its cell counts. The cells themselves
// change when the staged function runs, so a failed read leaves the variables as they were.
std::unique_ptr<StagedBlock> ReadVariablesBlock(ScriptVm& vm, SaveReader& in) {
  StagedVariables v;
  const std::size_t diCount = vm.variables.CellCount(VarArray::DI);
  const std::size_t siCount = vm.variables.CellCount(VarArray::SI);
  // The size of both arrays is tested before anything is allocated. 10 DI cells, for example, need
  // 40 bytes, plus kStrCellSize for each SI cell.
  if (diCount * 4 + siCount * kStrCellSize > in.Remaining()) {
    in.Fail();
    return nullptr;
  }
  v.di.resize(diCount);
  for (auto& cell : v.di) cell = in.I32();
  v.si.resize(siCount);
  for (auto& cell : v.si) {
    const auto bytes = in.Take(kStrCellSize);
    // An empty span means that the reader has failed; leaving here keeps the copy below from
    // reading through it.
    if (bytes.empty()) break;
    // The copy relies on a StrCell being kStrCellSize bytes long. The writer emits cell.size()
    // bytes, so the two must agree or every later field shifts.
    std::memcpy(cell.data(), bytes.data(), kStrCellSize);
    cell.back() = '\0';  // a cell always ends inside itself
  }
  return Staged(in, std::move(v), [](ScriptVm& vm, StagedVariables& v) {
    // The copy is bounded by the source alone. The VM must still have at least as many DI and SI
    // cells as it had during the read, or this would write past their end.
    std::ranges::copy(v.di, vm.variables.IntCells(VarArray::DI).begin());
    std::ranges::copy(v.si, vm.variables.StrCells(VarArray::SI).begin());
  });
}

namespace {

// Items 3 to 11.
struct StagedInputFlags {
  // Three ranges laid flat as pairs of first and end: range r sits at 2r and 2r + 1, so range 1 is
  // in elements 2 and 3.
  std::array<std::uint32_t, 6> objRanges{};
  // The flags stay bytes as stored, and any non-zero value counts as set once applied. msgWndState
  // below is no flag: its number is carried over unchanged.
  std::uint8_t decideOnRelease = 0, mouseCaptured = 0, cursorShown = 0, skipForbidden = 0;
  std::uint8_t msgWndState = 0, namePlateShown = 0, nameActive = 0;
  std::int32_t skipLockCount = 0;
};

void ApplyInputFlags(ScriptVm& vm, StagedInputFlags& f) {
  Engine& e = vm.engine;
  DisplayManager& m = e.displayManager;
  for (std::size_t r = 0; r < 3; ++r) {
    m.objRanges[r].first = static_cast<std::int32_t>(f.objRanges[2 * r]);
    m.objRanges[r].end = static_cast<std::int32_t>(f.objRanges[2 * r + 1]);
  }
  InputState& input = e.input;
  input.decideOnRelease = f.decideOnRelease != 0;
  // This has to come before the pointer is handled, because both branches below decide on capture
  // or release from the restored flag and not from the one in force before the load.
  input.mouseCaptured = f.mouseCaptured != 0;
  // The pointer is shown or hidden as it was; the capture follows the restored flag.
  if (f.cursorShown != 0 && !input.cursorShown) {
    // Window requests are made only when the pointer's state changes. A stored 1 with the pointer
    // already shown takes neither branch.
    input.cursorShown = true;
    if (!input.mouseCaptured) e.windowRequests->ReleaseMouse();
    e.windowRequests->ShowCursor();
  } else if (f.cursorShown == 0 && input.cursorShown) {
    input.cursorShown = false;
    if (input.mouseCaptured) e.windowRequests->CaptureMouse();
    e.windowRequests->HideCursor();
  }
  if (f.skipForbidden != 0) {
    input.skipKeyLatch = 0;
    // skipActive is tested before the next line clears it: a skip cut off by the restore sets the
    // mute count to 30, while the count is left alone if no skip was running.
    if (input.skipActive) input.inputMuteCount = 30;
    input.skipActive = 0;
    input.skipOn = 0;
    input.skipThroughChoices = 0;
  }
  // Set outside the branch, so a stored 0 lifts the ban but leaves the other skip fields as they
  // are.
  input.skipForbidden = f.skipForbidden != 0;
  e.msgWnd.msgWndState = f.msgWndState;
  e.msgWnd.namePlateShown = f.namePlateShown != 0;
  e.msgWnd.nameActive = f.nameActive != 0;
  input.skipLockCount = f.skipLockCount;
}

}  // namespace

bool WriteInputFlagsBlock(ScriptVm& vm, SaveWriter& out) {
  const Engine& e = vm.engine;
  // The reader takes exactly six u32 here, so the manager must hold three ranges; a fourth would
  // push the flags behind it out of place.
  for (const ObjRange& r : e.displayManager.objRanges) {
    out.U32(static_cast<std::uint32_t>(r.first));
    out.U32(static_cast<std::uint32_t>(r.end));
  }
  out.U8(e.input.decideOnRelease ? 1 : 0);
  out.U8(e.input.mouseCaptured ? 1 : 0);
  out.U8(e.input.cursorShown ? 1 : 0);
  out.U8(e.input.skipForbidden ? 1 : 0);
  out.U8(e.msgWnd.msgWndState);
  out.U8(e.msgWnd.namePlateShown ? 1 : 0);
  out.U8(e.msgWnd.nameActive ? 1 : 0);
  out.I32(e.input.skipLockCount);
  return true;
}

std::unique_ptr<StagedBlock> ReadInputFlagsBlock(ScriptVm& vm, SaveReader& in) {
  StagedInputFlags f;
  for (auto& v : f.objRanges) v = in.U32();
  // The ranges are object numbers: each range lies inside the objects and ends after it starts.
  const auto objCount = static_cast<std::uint32_t>(vm.engine.displayManager.objCount);
  for (std::size_t r = 0; r < 3; ++r) {
    // An empty range, with first equal to end, is accepted. The compare is unsigned, so a negative
    // number shows up as a huge one and fails. With 100 objects, 90 to 100 passes and 90 to 101
    // does not.
    if (f.objRanges[2 * r] > f.objRanges[2 * r + 1] || f.objRanges[2 * r + 1] > objCount) in.Fail();
  }
  // No early return is needed after a failed check: the mark stays set, and the remaining reads
  // yield zeros.
  f.decideOnRelease = in.U8();
  f.mouseCaptured = in.U8();
  f.cursorShown = in.U8();
  f.skipForbidden = in.U8();
  f.msgWndState = in.U8();
  f.namePlateShown = in.U8();
  f.nameActive = in.U8();
  f.skipLockCount = in.I32();
  return Staged(in, f, ApplyInputFlags);
}

namespace {

// Items 12 to 14. The key-input stack is rebuilt in file order once the key interrupt commands
// keep one; until then a stored stack is read, checked and dropped.
struct StagedKeyTables {
  InterruptKeyTable table{};
  std::vector<InterruptKeyTable> stack;
};

}  // namespace

bool WriteKeyTablesBlock(ScriptVm& vm, SaveWriter& out) {
  const InterruptKeyTable& table = vm.engine.input.interruptKeyTable;
  // The table goes out as raw memory, so its size and field order are part of the file format:
  // changing InterruptKeyTable makes older saves unreadable or misread.
  out.Bytes({reinterpret_cast<const std::uint8_t*>(&table), sizeof table});
  out.I32(0);  // no key-input stack yet
  return true;
}

std::unique_ptr<StagedBlock> ReadKeyTablesBlock(ScriptVm&, SaveReader& in) {
  StagedKeyTables k;
  const auto table = in.Take(sizeof(InterruptKeyTable));
  if (!table.empty()) std::memcpy(&k.table, table.data(), sizeof k.table);
  const std::uint32_t depth = ReadCount(in, kKeyStackNodeStoredSize);
  // ReadCount has already made sure that `depth` whole nodes fit into the remaining bytes, which
  // also limits how far the vector can grow.
  for (std::uint32_t i = 0; i < depth && in.Ok(); ++i) {
    const auto node = in.Take(kKeyStackNodeStoredSize);
    if (node.empty()) break;
    // Only the front of the node is kept, while Take has moved past all of it. A stored node must
    // therefore be at least as long as InterruptKeyTable.
    std::memcpy(&k.stack.emplace_back(), node.data(), sizeof(InterruptKeyTable));
  }
  return Staged(in, std::move(k), [](ScriptVm& vm, StagedKeyTables& k) {
    vm.engine.input.interruptKeyTable = k.table;
  });
}

namespace {

// Items 15 to 25: the choice point, its template, the items' column and the extended choices'
// Seen.
struct StagedChoices {
  std::int32_t shownChoiceCount = 0;
  std::uint16_t msgWndNo = 0, selWndNo = 0;
  std::uint8_t selCount = 0;
  std::int32_t selMaskIndex = 0;
  std::uint8_t selReadMode = 0;
  std::array<float, kMaxChoiceItems> selItemX{}, selItemY{};
  std::array<std::int32_t, kMaxChoiceItems> selItemWidth{};
  std::int32_t selMaxWidth = 0;
  std::uint16_t selSeenNo = kNoChoiceSeen;
};

// The item arrays are assigned whole. Entries beyond those the file held were left at zero in the
// staged copy, so old positions and widths there are cleared too.
void ApplyChoices(ScriptVm& vm, StagedChoices& c) {
  vm.engine.choices.shownChoiceCount = c.shownChoiceCount;
  vm.msgWnd.msgWndNo = c.msgWndNo;
  vm.msgWnd.selWndNo = c.selWndNo;
  vm.msgWnd.selCount = c.selCount;
  ChoiceContext& choice = vm.choice;
  choice.selMaskIndex = c.selMaskIndex;
  choice.selReadMode = c.selReadMode;
  choice.selItemX = c.selItemX;
  choice.selItemY = c.selItemY;
  choice.selItemWidth = c.selItemWidth;
  choice.selMaxWidth = c.selMaxWidth;
  choice.selSeenNo = c.selSeenNo;
}

}  // namespace

bool WriteChoicesBlock(ScriptVm& vm, SaveWriter& out) {
  const MessageWindowContext& w = vm.msgWnd;
  const ChoiceContext& choice = vm.choice;
  // The number of items is not stored. Reader and writer both derive it from maxSelCount, so a
  // save made under another setting has its later fields at other offsets.
  const std::size_t items = std::min<std::size_t>(w.maxSelCount, kMaxChoiceItems);
  out.I32(vm.engine.choices.shownChoiceCount);
  out.U16(w.msgWndNo);
  out.U16(w.selWndNo);
  out.U8(w.selCount);
  out.I32(choice.selMaskIndex);
  out.U8(choice.selReadMode);
  for (std::size_t i = 0; i < items; ++i) out.F32(choice.selItemX[i]);
  for (std::size_t i = 0; i < items; ++i) out.F32(choice.selItemY[i]);
  for (std::size_t i = 0; i < items; ++i) out.I32(choice.selItemWidth[i]);
  out.I32(choice.selMaxWidth);
  out.U16(choice.selSeenNo);
  return true;
}

std::unique_ptr<StagedBlock> ReadChoicesBlock(ScriptVm& vm, SaveReader& in) {
  StagedChoices c;
  // The cap keeps the loops inside the fixed arrays when maxSelCount is larger than they are. With
  // 8 items the three columns take 3 * 8 * 4 = 96 bytes.
  const std::size_t items = std::min<std::size_t>(vm.msgWnd.maxSelCount, kMaxChoiceItems);
  c.shownChoiceCount = in.I32();
  c.msgWndNo = in.U16();
  c.selWndNo = in.U16();
  c.selCount = in.U8();
  c.selMaskIndex = in.I32();
  c.selReadMode = in.U8();
  for (std::size_t i = 0; i < items; ++i) c.selItemX[i] = in.F32();
  for (std::size_t i = 0; i < items; ++i) c.selItemY[i] = in.F32();
  for (std::size_t i = 0; i < items; ++i) c.selItemWidth[i] = in.I32();
  c.selMaxWidth = in.I32();
  c.selSeenNo = in.U16();
  // The window numbers must be below the template count, while the two choice counts may equal the
  // number of items: with 4 items, 4 passes and 5 fails. shownChoiceCount is tested for a negative
  // value before its cast, which would turn -1 into a huge number.
  if (c.msgWndNo >= kWindowTemplateCount || c.selWndNo >= kWindowTemplateCount ||
      c.selCount > items || c.shownChoiceCount < 0 ||
      static_cast<std::size_t>(c.shownChoiceCount) > items || c.selMaskIndex < 0) {
    in.Fail();
  }
  for (std::size_t i = 0; i < items; ++i) {
    // Any four bytes can arrive as a float. A NaN or an infinity would carry over into whatever is
    // computed from the position, so either one rejects the block.
    if (!std::isfinite(c.selItemX[i]) || !std::isfinite(c.selItemY[i])) in.Fail();
  }
  return Staged(in, c, ApplyChoices);
}

namespace {

// Items 26 to 36. The cursor file is kept once the cursor commands exist; until then it is written
// empty and a stored name is read and dropped.
struct StagedMessageWindow {
  std::uint16_t msgFontNo = 0, msgLineHeight = 0;
  std::string fontFace;
  std::uint8_t nameKind = 0;
  BgrColor bgColor;
  std::uint8_t bgAlpha = 0, textColorOn = 0;
  BgrColor baseTextColor, speakerColor, currentTextColor;
  std::uint8_t lockColorOn = 0;
  BgrColor lockColor;
  std::uint8_t inputEnabled = 0;
  Rect clickWaitRect;
  std::string speakerName, pageText;
  std::array<InsStrSlot, kInsStrSlotCount> insStrSlots{};
  std::array<std::uint8_t, 3> screenColor{};
};

void ApplyMessageWindow(ScriptVm& vm, StagedMessageWindow& s) {
  MessageWindowContext& w = vm.msgWnd;
  vm.msgFontNo = s.msgFontNo;
  vm.msgLineHeight = s.msgLineHeight;
  // The active face is a fixed char array, and strnlen keeps the compare inside it even without a
  // terminator. An unchanged face skips the call to SetFontTypeFace.
  if (s.fontFace != std::string_view(vm.activeFontFace.data(),
                                     strnlen(vm.activeFontFace.data(), vm.activeFontFace.size()))) {
    SetFontTypeFace(vm, s.fontFace);
  }
  w.nameKind = s.nameKind;
  w.bgColor = s.bgColor;
  w.bgAlpha = s.bgAlpha;
  w.textColorOn = s.textColorOn;
  w.baseTextColor = s.baseTextColor;
  w.speakerColor = s.speakerColor;
  w.currentTextColor = s.currentTextColor;
  w.lockColorOn = s.lockColorOn;
  w.lockColor = s.lockColor;
  vm.inputEnabled = s.inputEnabled;
  w.clickWaitRect = s.clickWaitRect;
  vm.engine.msgWnd.speakerName = s.speakerName;
  vm.engine.msgWnd.pageText = s.pageText;
  vm.insStrSlots = s.insStrSlots;
  // A different screen colour is applied as SetColorBG applies it.
  DisplayManager& m = vm.engine.displayManager;
  if (s.screenColor != m.bgColor) {
    // The array holds the components in the reverse of the argument order: stored bytes 10, 20, 30
    // are passed as 30, 20, 10.
    SetBackgroundColor(m, s.screenColor[2], s.screenColor[1], s.screenColor[0]);
  }
}

}  // namespace

bool WriteMessageWindowBlock(ScriptVm& vm, SaveWriter& out) {
  const MessageWindowContext& w = vm.msgWnd;
  out.U16(vm.msgFontNo);
  out.U16(vm.msgLineHeight);
  // The field widths 260, 256, 512 and 260 are repeated as literals in ReadMessageWindowBlock; a
  // change on one side alone would shift all that follows.
  out.Text(std::string_view(vm.activeFontFace.data(),
                            strnlen(vm.activeFontFace.data(), vm.activeFontFace.size())),
           260);
  out.U8(w.nameKind);
  WriteColor(out, w.bgColor);
  out.U8(w.bgAlpha);
  out.U8(w.textColorOn);
  WriteColor(out, w.baseTextColor);
  WriteColor(out, w.speakerColor);
  WriteColor(out, w.currentTextColor);
  out.U8(w.lockColorOn);
  WriteColor(out, w.lockColor);
  out.U8(vm.inputEnabled);
  WriteRect(out, w.clickWaitRect);
  out.Text(vm.engine.msgWnd.speakerName, 256);
  out.Text(vm.engine.msgWnd.pageText, 512);
  out.Text("", 260);  // cursorFile
  for (const InsStrSlot& slot : vm.insStrSlots) {
    // Zeroed afresh for each slot, so bytes that StoreInsStrSlot does not set go out as zeros and
    // not as leftovers of the slot before.
    std::array<std::uint8_t, kInsStrSlotStoredSize> stored{};
    StoreInsStrSlot(slot, stored);
    out.Bytes(stored);
  }
  out.Bytes(vm.engine.displayManager.bgColor);
  return true;
}

std::unique_ptr<StagedBlock> ReadMessageWindowBlock(ScriptVm&, SaveReader& in) {
  StagedMessageWindow s;
  s.msgFontNo = in.U16();
  s.msgLineHeight = in.U16();
  s.fontFace = in.Text(260);
  s.nameKind = in.U8();
  s.bgColor = ReadColor(in);
  s.bgAlpha = in.U8();
  s.textColorOn = in.U8();
  s.baseTextColor = ReadColor(in);
  s.speakerColor = ReadColor(in);
  s.currentTextColor = ReadColor(in);
  s.lockColorOn = in.U8();
  s.lockColor = ReadColor(in);
  s.inputEnabled = in.U8();
  s.clickWaitRect = ReadRect(in);
  s.speakerName = in.Text(256);
  s.pageText = in.Text(512);
  // The result is unused, but the call is needed to move past the 260 bytes to the slots.
  in.Text(260);  // cursorFile
  for (InsStrSlot& slot : s.insStrSlots) {
    const auto stored = in.Take(kInsStrSlotStoredSize);
    // first<N>() below requires a span of at least N bytes, so an empty one must not reach it.
    if (stored.empty()) break;
    slot = LoadInsStrSlot(stored.first<kInsStrSlotStoredSize>());
  }
  for (auto& c : s.screenColor) c = in.U8();
  return Staged(in, std::move(s), ApplyMessageWindow);
}

// These nine bytes pass the test in ReadBacklogBlock for any configured count, 0 included.
bool WriteBacklogBlock(ScriptVm&, SaveWriter& out) {
  // Items 37 to 40: no backlog is kept yet: an empty ring that records.
  out.U32(0);  // bakLogCur
  out.U32(0);  // bakLogUsed
  out.U8(1);   // bakLogRecording
  return true;
}

std::unique_ptr<StagedBlock> ReadBacklogBlock(ScriptVm& vm, SaveReader& in) {
  const std::uint32_t cur = in.U32();
  const std::uint32_t used = in.U32();
  in.U8();  // bakLogRecording
  const std::uint32_t count = vm.engine.config.systemConfig.bakLogCount;
  // Position and fill must both be below the configured count: with 100 entries, 99 passes and 100
  // fails. With a count of 0 only the pair 0, 0 is accepted. The limit on `used` also bounds the
  // loop below.
  if ((count != 0 || cur != 0 || used != 0) && (cur >= count || used >= count)) in.Fail();
  for (std::uint32_t i = 0; i < used && in.Ok(); ++i) {
    const auto entry = in.Take(kBacklogEntryStoredSize);
    if (entry.empty()) break;
    // A non-zero voice-file field: the name follows with its length and terminator.
    if (entry[16] | entry[17] | entry[18] | entry[19]) {
      // The length includes the terminator, so "abc" is stored as 4 and then four bytes. Take(0)
      // does not fail by itself, which is why a zero length is tested separately.
      const std::uint8_t length = in.U8();
      const auto name = in.Take(length);
      if (length == 0 || (!name.empty() && name.back() != 0)) in.Fail();
    }
  }
  // There is nothing to apply, so a dummy int and an empty function stand in. The entries are
  // walked to check them and to bring the reader to the next block.
  return Staged(in, 0, [](ScriptVm&, int&) {});
}

namespace {

// Items 41 to 51: where the message window waits, the click-wait indicator and the voice-repeat
// button.
struct StagedIndicators {
  std::uint8_t msgWaitKind = 0;
  std::uint16_t clickObjNo = 0;
  std::uint8_t clickObjSeparate = 0;
  std::int32_t clickObjX = 0, clickObjY = 0;
  std::uint8_t clickObjShown = 0;
  std::int32_t koeRepeatObjNo = kNoKoeRepeat, koeRepeatButtonNo = kNoKoeRepeat;
  std::uint16_t koeRepeatChar = 0;
  std::string koeRepeatFile;
  std::uint8_t koeRepeatAvailable = 0;
};

void ApplyIndicators(ScriptVm& vm, StagedIndicators& s) {
  IndicatorState& i = vm.engine.indicators;
  vm.msgWnd.msgWaitKind = s.msgWaitKind;
  i.clickObjNo = s.clickObjNo;
  i.clickObjSeparate = s.clickObjSeparate;
  i.clickObjX = s.clickObjX;
  i.clickObjY = s.clickObjY;
  i.clickObjShown = s.clickObjShown;
  i.koeRepeatObjNo = s.koeRepeatObjNo;
  i.koeRepeatButtonNo = s.koeRepeatButtonNo;
  vm.koeRepeatChar = s.koeRepeatChar;
  vm.koeRepeatFile = s.koeRepeatFile;
  i.koeRepeatAvailable = s.koeRepeatAvailable;
}

}  // namespace

bool WriteIndicatorsBlock(ScriptVm& vm, SaveWriter& out) {
  const IndicatorState& i = vm.engine.indicators;
  out.U8(vm.msgWnd.msgWaitKind);
  out.U16(i.clickObjNo);
  out.U8(i.clickObjSeparate);
  out.I32(i.clickObjX);
  out.I32(i.clickObjY);
  out.U8(i.clickObjShown);
  out.I32(i.koeRepeatObjNo);
  out.I32(i.koeRepeatButtonNo);
  out.U16(vm.koeRepeatChar);
  out.Text(vm.koeRepeatFile, 260);
  out.U8(i.koeRepeatAvailable);
  return true;
}

std::unique_ptr<StagedBlock> ReadIndicatorsBlock(ScriptVm& vm, SaveReader& in) {
  StagedIndicators s;
  s.msgWaitKind = in.U8();
  s.clickObjNo = in.U16();
  s.clickObjSeparate = in.U8();
  s.clickObjX = in.I32();
  s.clickObjY = in.I32();
  s.clickObjShown = in.U8();
  s.koeRepeatObjNo = in.I32();
  s.koeRepeatButtonNo = in.I32();
  s.koeRepeatChar = in.U16();
  s.koeRepeatFile = in.Text(260);
  s.koeRepeatAvailable = in.U8();
  // The objects and the button named lie inside the configuration.
  const std::int32_t objCount = vm.engine.displayManager.objCount;
  // Widened to a signed type so that a negative button number compares as negative; against an
  // unsigned count it could turn into a huge value.
  const auto buttonCount = static_cast<std::int64_t>(vm.engine.config.systemConfig.buttonCount);
  // kNoKoeRepeat is the lowest number accepted, so a save without a repeat button passes; real
  // numbers must stay below the configured counts.
  if (s.koeRepeatObjNo < kNoKoeRepeat || s.koeRepeatObjNo >= objCount ||
      s.koeRepeatButtonNo < kNoKoeRepeat || s.koeRepeatButtonNo >= buttonCount) {
    in.Fail();
  }
  return Staged(in, std::move(s), ApplyIndicators);
}

namespace {

struct StagedAllCounter {
  std::uint8_t state = 0;
  double total = 0, rate = 1;
};

}  // namespace

bool WriteAllCounterBlock(ScriptVm& vm, SaveWriter& out) {
  out.U8(vm.allCountState);
  // The clock's reading at the time of saving is stored, and loading hands it to
  // SetScaledClockValue, so the total goes on from there.
  out.F64(ReadScaledClock(vm.allCountClock));
  out.F64(vm.allCountClock.Rate());
  return true;
}

std::unique_ptr<StagedBlock> ReadAllCounterBlock(ScriptVm&, SaveReader& in) {
  StagedAllCounter c;
  c.state = in.U8();
  c.total = in.F64();
  c.rate = in.F64();
  return Staged(in, c, [](ScriptVm& vm, StagedAllCounter& c) {
    vm.allCountState = c.state;
    SetScaledClockValue(vm.allCountClock, c.total);
    // Total and rate are both in place before the clock may be started below.
    SetClockRate(vm.allCountClock, c.rate);
    // A clock that runs already goes on.
    if (c.state == kCountRunning && !vm.allCountClock.Running()) StartScaledClock(vm.allCountClock);
  });
}

// After the stack count, the fields from buttonsStopped to selActiveCount add up to 32 bytes,
// which kButtonStateBlockStoredSize must match. Two tables follow, holding one record and four
// bytes per configured button.
bool WriteButtonsBlock(ScriptVm& vm, SaveWriter& out) {
  // Items 55 to 59: no button stack, and the live state with its tables as defaults until the
  // buttons keep them.
  const std::size_t buttonCount = vm.engine.config.systemConfig.buttonCount;
  out.I32(0);  // buttonStackCount
  out.U8(0);   // buttonsStopped
  out.Zeros(3);
  out.I32(0);  // buttonActiveCount
  out.I32(vm.engine.buttons.buttonChainCount);
  out.U32(0);   // buttonTable
  out.U32(0);   // buttonChain
  out.I32(-1);  // hoveredButton
  out.I32(-1);  // prevHoveredButton
  out.I32(vm.engine.choices.selActiveCount);
  out.Zeros(buttonCount * kButtonRecordStoredSize);
  out.Zeros(buttonCount * 4);
  return true;
}

std::unique_ptr<StagedBlock> ReadButtonsBlock(ScriptVm& vm, SaveReader& in) {
  const std::size_t buttonCount = vm.engine.config.systemConfig.buttonCount;
  // A stacked node has the same shape as the live state: the state block, then both tables. One
  // size therefore serves to skip the whole stack.
  const std::size_t nodeSize =
      kButtonStateBlockStoredSize + buttonCount * (kButtonRecordStoredSize + 4);
  const std::uint32_t depth = ReadCount(in, nodeSize);
  // The product cannot wrap, because ReadCount has found that it fits into the remaining bytes.
  in.Skip(std::size_t{depth} * nodeSize);
  const auto live = in.Take(kButtonStateBlockStoredSize);
  in.Skip(buttonCount * (kButtonRecordStoredSize + 4));
  std::int32_t chainCount = 0;
  if (!live.empty()) {
    SaveReader block(live);
    // The chain count lies behind the stopped flag, its three padding bytes and the active count:
    // 1 + 3 + 4 = 8.
    block.Skip(8);
    chainCount = block.I32();
    if (chainCount < 0 || static_cast<std::size_t>(chainCount) > buttonCount) in.Fail();
  }
  // No button is kept yet: the restored game starts without buttons.
  return Staged(in, chainCount, [](ScriptVm& vm, std::int32_t&) {
    // The chain count was read only to check the file. Zero is set whatever it was, and -1 marks
    // that no button is hovered.
    vm.engine.buttons.buttonChainCount = 0;
    vm.engine.buttons.hoveredButton = -1;
  });
}

}  // namespace ruvo
