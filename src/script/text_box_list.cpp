/*
 * Keeps the text boxes and the font list shown over the game window, and carries what the player
 * enters into script variables. Opening fills a record under the list's lock and then hands the
 * window a callback; the callback stores the text in the record and marks it pending.
 * CopyTextBoxTexts later writes pending texts to their target cells, so input reaches the
 * variables only when that copy runs. Calls that open or close something in the window are made
 * with the lock released, because the callbacks take it themselves. CreateTextBoxSlots has to run
 * before a box can open, and ForgetTextBoxTargets before the target cells go away.
 */
#include "script/text_box_list.h"

#include <algorithm>
#include <cctype>

#include "platform/codepage.h"

namespace ruvo {

namespace {

// Screen pixels per inch, points and twips per inch: the sizes scripts give are in points (a
// dialog's font) or twips (a rich box's character format).
constexpr std::int64_t kPixelsPerInch = 96;
constexpr std::int64_t kPointsPerInch = 72;
constexpr std::int64_t kTwipsPerInch = 1440;
constexpr std::int64_t kLargestFontPixels = 1000;
// Face names whose code-page bytes hold one above this read as Japanese (half-width katakana).
constexpr std::uint8_t kLastNonJapaneseByte = 165;

// Adding half the divisor rounds to the nearest pixel: 11 points give (11 * 96 + 36) / 72 = 15.
// The 64-bit product cannot overflow, and a zero or negative size ends as 1 pixel.
int PixelsOf(std::int32_t size, std::int64_t unitsPerInch) {
  const std::int64_t pixels =
      (std::int64_t{size} * kPixelsPerInch + unitsPerInch / 2) / unitsPerInch;
  return static_cast<int>(std::clamp<std::int64_t>(pixels, 1, kLargestFontPixels));
}

// Coordinates beyond a window's reach are brought to its edge, so that the window's sizes of the
// rectangle cannot overflow.
constexpr int kFarthestCoordinate = 1 << 15;

platform::Rect WithinReach(const platform::Rect& rect) {
  const auto clamp = [](int v) { return std::clamp(v, -kFarthestCoordinate, kFarthestCoordinate); };
  return {clamp(rect.left), clamp(rect.top), clamp(rect.right), clamp(rect.bottom)};
}

// Needs list.lock. The vector holds one element more than slotCount, so with a count of 4 the
// slots 0 to 3 pass and the fifth element is refused.
bool SlotExists(const TextBoxList& list, int slot) {
  return slot >= 0 && static_cast<std::uint32_t>(slot) < list.slotCount &&
         static_cast<std::size_t>(slot) < list.slots.size();
}

// A text the player typed into the box of `slotNo`: refused when it holds a TAB (a TAB cannot be
// typed into a box); otherwise kept, as far as its variable takes it, for the next copy.
bool TakeBoxText(TextBoxList& list, int slotNo, std::string_view text) {
  const CountedLockHold hold(list.lock);
  if (!SlotExists(list, slotNo)) return false;
  TextBoxSlot& slot = list.slots[static_cast<std::size_t>(slotNo)];
  if (!slot.open || text.find('\t') != std::string_view::npos) return false;
  slot.text = std::string(text.substr(0, TextBoxCopyLength(text, slot.kind, slot.maxLength)));
  slot.pending = true;
  // Set under the lock together with the slot's own flag; CopyTextBoxTexts looks at this one
  // first, so a slot marked pending without it would wait unnoticed.
  list.textsPending = true;
  return true;
}

// The entry is an index into dialog.entries; a choice that arrives after the dialog closed, or an
// index outside the list, changes nothing.
void TakeFontChoice(TextBoxList& list, int entry) {
  const CountedLockHold hold(list.lock);
  FontDialog& dialog = list.fontDialog;
  if (!dialog.open || entry < 0 || static_cast<std::size_t>(entry) >= dialog.entries.size()) return;
  const std::string& face = dialog.entries[static_cast<std::size_t>(entry)];
  dialog.text = face.substr(0, platform::PrefixAtCharBoundary(face, kTextBoxCopyLimit));
  dialog.pending = true;
  list.textsPending = true;
}

// Both kinds of box: the slot is filled and the window shows the box.
bool OpenBox(TextBoxList& list, platform::WindowSystem& window, const TextBoxRequest& request,
             TextBoxKind kind) {
  {
    const CountedLockHold hold(list.lock);
    if (!SlotExists(list, request.slot)) return false;
  }
  // An open box in this slot goes first, which also takes it out of openCount before the new one
  // is added.
  const bool replaced = CloseTextBox(list, window, request.slot);
  platform::TextEntryBox box;
  box.rect = WithinReach(request.rect);
  box.bold = request.bold != 0;
  box.text = request.text;
  if (kind == TextBoxKind::Rich) {
    box.fontPixels = PixelsOf(request.pointSize, kTwipsPerInch);
    box.face =
        request.face.substr(0, platform::PrefixAtCharBoundary(request.face, kTextBoxFaceBytes));
    box.textColor = request.textColor;
    box.backgroundColor = request.backgroundColor;
    box.characterLimit = kRichTextBoxCharacters;
  } else {
    box.fontPixels = PixelsOf(request.pointSize, kPointsPerInch);
    box.characterLimit = kPlainTextBoxCharacters;
  }
  {
    const CountedLockHold hold(list.lock);
    // The lock was free since the first check, so the slots may have been created anew with a
    // smaller count.
    if (!SlotExists(list, request.slot)) return false;
    TextBoxSlot& slot = list.slots[static_cast<std::size_t>(request.slot)];
    slot.open = true;
    // The record keeps the rectangle as requested; only the window gets the clamped one.
    slot.rect = request.rect;
    slot.kind = kind;
    slot.maxLength = kind == TextBoxKind::Rich ? request.maxLength : kTextBoxCopyLimit;
    slot.target = request.target;
    slot.text = request.text;
    // A text the previous box left uncopied is dropped here, so it cannot land in the new target.
    slot.pending = false;
    list.openCount += 1;
  }
  const int slotNo = request.slot;
  // The callback outlives this call: it holds the slot number by value, as the request may be gone
  // by then, and the list by reference, so the list must outlive the box.
  window.OpenTextEntry(slotNo, box, [&list, slotNo](std::string_view text) {
    return TakeBoxText(list, slotNo, text);
  });
  // False means either that the slot does not exist or that an open box was replaced; in the
  // second case the new box is open all the same.
  return !replaced;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (prefix.size() > text.size()) return false;
  return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
  });
}

bool ReadsAsJapanese(std::string_view gameText) {
  return std::any_of(gameText.begin(), gameText.end(), [](char c) {
    const auto byte = static_cast<std::uint8_t>(c);
    return platform::IsLeadByte(byte) || byte > kLastNonJapaneseByte;
  });
}

}  // namespace

// Resets the records without telling the window. Boxes still open must be closed beforehand, since
// CloseTextBox ignores a slot whose record is not open.
void CreateTextBoxSlots(TextBoxList& list, std::uint32_t count) {
  const CountedLockHold hold(list.lock);
  list.slotCount = count;
  list.slots.assign(std::size_t{count} + 1, TextBoxSlot{});
  list.openCount = 0;
}

std::size_t TextBoxCopyLength(std::string_view text, TextBoxKind kind, std::int32_t maxLength) {
  std::size_t limit = kTextBoxCopyLimit;
  // Only a rich box can lower the limit: a maxLength of 10 allows 10 bytes, 0 allows none, and a
  // negative one leaves kTextBoxCopyLimit in force.
  if (kind == TextBoxKind::Rich && maxLength >= 0 && maxLength < kTextBoxCopyLimit)
    limit = static_cast<std::size_t>(maxLength);
  // The cut never splits a double-byte character: with a limit of 5, three such characters keep 4
  // bytes.
  return platform::PrefixAtCharBoundary(text, limit);
}

bool OpenTextBox(TextBoxList& list, platform::WindowSystem& window, const TextBoxRequest& request) {
  return OpenBox(list, window, request, TextBoxKind::Plain);
}

bool OpenRichTextBox(TextBoxList& list, platform::WindowSystem& window,
                     const TextBoxRequest& request) {
  return OpenBox(list, window, request, TextBoxKind::Rich);
}

bool CloseTextBox(TextBoxList& list, platform::WindowSystem& window, int slotNo) {
  {
    const CountedLockHold hold(list.lock);
    if (!SlotExists(list, slotNo)) return false;
    TextBoxSlot& slot = list.slots[static_cast<std::size_t>(slotNo)];
    if (!slot.open) return false;
    // The last text stays pending: the release copies it into the variable.
    slot.open = false;
    list.openCount = std::max(0, list.openCount - 1);
  }
  // The record is already closed at this point, so TakeBoxText refuses a text the window still
  // reports while closing.
  window.CloseTextEntry(slotNo);
  return true;
}

bool OpenFontDialog(TextBoxList& list, platform::WindowSystem& window,
                    const FontDialogRequest& request) {
  const bool replaced = CloseFontDialog(list, window);
  const std::vector<FontListEntry> entries =
      FontListEntries(platform::ListJapaneseFixedPitchFamilies());
  platform::ListBoxSpec spec;
  spec.rect = WithinReach(request.rect);
  spec.fontPixels = PixelsOf(request.pointSize, kPointsPerInch);
  spec.bold = request.bold != 0;
  for (const FontListEntry& entry : entries) spec.entries.push_back(entry.face);
  spec.selected = PreselectedFontEntry(entries, request.face);
  {
    const CountedLockHold hold(list.lock);
    FontDialog& dialog = list.fontDialog;
    dialog.open = true;
    dialog.rect = request.rect;
    dialog.target = request.target;
    // Same order as the list box shows, because the callback reports a choice only by its index.
    dialog.entries = spec.entries;
    dialog.pending = false;
  }
  // The dialog's target follows the selection from the start.
  if (spec.selected >= 0) TakeFontChoice(list, spec.selected);
  window.OpenListBox(spec, [&list](int entry) { TakeFontChoice(list, entry); });
  return !replaced;
}

bool CloseFontDialog(TextBoxList& list, platform::WindowSystem& window) {
  {
    const CountedLockHold hold(list.lock);
    if (!list.fontDialog.open) return false;
    list.fontDialog.open = false;
  }
  window.CloseListBox();
  return true;
}

void CloseAllTextBoxes(TextBoxList& list, platform::WindowSystem& window) {
  std::size_t count = 0;
  {
    const CountedLockHold hold(list.lock);
    count = list.slots.size();
  }
  for (std::size_t slot = 0; slot < count; ++slot)
    CloseTextBox(list, window, static_cast<int>(slot));
  CloseFontDialog(list, window);
}

void CopyTextBoxTexts(TextBoxList& list) {
  // The check without the lock keeps the idle case cheap.
  if (!list.textsPending.load()) return;
  const CountedLockHold hold(list.lock);
  // Cleared while the lock is held: a text arriving during the copy waits for the lock and sets
  // the flag again, so none is lost.
  list.textsPending = false;
  for (TextBoxSlot& slot : list.slots) {
    if (slot.pending && slot.target != nullptr) SetCellText(*slot.target, slot.text);
    slot.pending = false;
  }
  FontDialog& dialog = list.fontDialog;
  if (dialog.pending && dialog.target != nullptr) SetCellText(*dialog.target, dialog.text);
  dialog.pending = false;
}

// Open boxes stay open. What is typed into them afterwards still becomes pending, but the copy
// drops it for lack of a target.
void ForgetTextBoxTargets(TextBoxList& list) {
  const CountedLockHold hold(list.lock);
  for (TextBoxSlot& slot : list.slots) {
    slot.target = nullptr;
    slot.pending = false;
  }
  list.fontDialog.target = nullptr;
  list.fontDialog.pending = false;
}

std::vector<FontListEntry> FontListEntries(const std::vector<platform::FontFamilyNames>& families) {
  std::vector<FontListEntry> entries;
  for (const platform::FontFamilyNames& family : families) {
    for (const std::string& name : family.names) {
      const std::string face = platform::FromUtf8(name);
      // A name that does not survive the round trip through the game's code page could not be
      // stored in a variable and found again; a leading '@' marks the vertical variant of a face
      // on Windows.
      if (face.empty() || face.front() == '@' || platform::ToUtf8(face) != name ||
          !ReadsAsJapanese(face)) {
        continue;
      }
      const bool listed = std::any_of(entries.begin(), entries.end(),
                                      [&face](const FontListEntry& e) { return e.face == face; });
      if (!listed) entries.push_back({face, family.names});
      // Each family adds at most one entry, under its first usable name; its other names stay in
      // the entry for the alias search.
      break;
    }
  }
  std::sort(entries.begin(), entries.end(),
            [](const FontListEntry& a, const FontListEntry& b) { return a.face < b.face; });
  return entries;
}

// A prefix match wins, in sorted order, so a partial name picks the first face that begins with
// it. Otherwise the alias of the name is looked up among all names of each family; -1 means no
// selection.
int PreselectedFontEntry(const std::vector<FontListEntry>& entries, std::string_view face) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (StartsWithIgnoringCase(entries[i].face, face)) return static_cast<int>(i);
  }
  const std::string utf8 = platform::ToUtf8(face);
  const std::string_view family = platform::AliasedFaceName(utf8);
  if (family == utf8) return -1;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::vector<std::string>& names = entries[i].names;
    if (std::find(names.begin(), names.end(), family) != names.end()) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace ruvo
