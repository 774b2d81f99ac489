// The text-entry boxes that scripts open over the picture, and the font dialog: for each, where it
// stands, the script string variable it fills and what the player has typed or chosen. The boxes
// themselves are the window's (text-entry boxes and a list box over the picture); they hand every
// edit to this list on the user-interface thread, and the thread that runs the script copies the
// texts into their variables before each instruction, so that no other thread writes a variable.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/counted_lock.h"
#include "platform/fonts.h"
#include "platform/window.h"
#include "script/variables.h"

namespace ruvo {

enum class TextBoxKind : std::uint8_t { Plain = 0, Rich = 1 };

// A box copies at most this many bytes into its variable: a string cell less its terminator.
inline constexpr std::int32_t kTextBoxCopyLimit = static_cast<std::int32_t>(kStrCellSize) - 1;
// The characters a box takes: a rich box's limit, and what one read of a plain box's text sees.
inline constexpr int kRichTextBoxCharacters = 130;
inline constexpr int kPlainTextBoxCharacters = 259;
// A rich box's face name keeps at most this many bytes.
inline constexpr std::size_t kTextBoxFaceBytes = 31;

struct TextBoxSlot {
  bool open = false;
  platform::Rect rect{};                       // as the script gave it, client coordinates
  std::int32_t maxLength = kTextBoxCopyLimit;  // bytes copied (rich boxes), 0..kTextBoxCopyLimit
  StrCell* target = nullptr;                   // a cell of the script VM's variables
  TextBoxKind kind = TextBoxKind::Plain;
  std::string text;      // what the box holds, cut to what is copied
  bool pending = false;  // `text` is not in `target` yet
};

struct FontDialog {
  bool open = false;
  platform::Rect rect{};
  StrCell* target = nullptr;
  std::vector<std::string> entries;  // the face names listed, game code page
  std::string text;                  // the entry selected
  bool pending = false;              // `text` is not in `target` yet
};

struct TextBoxList {
  CountedLock lock;  // guards every field below but textsPending; taken after drawLock
  std::vector<TextBoxSlot> slots;  // slotCount + 1
  std::uint32_t slotCount = 0;
  std::int32_t openCount = 0;
  FontDialog fontDialog;
  // Some text waits for its variable (read without the lock before every instruction).
  std::atomic<bool> textsPending{false};
};

// What a script asks of a text-entry box; the rich box's fields last.
struct TextBoxRequest {
  std::int32_t slot = 0;
  platform::Rect rect{};
  std::int32_t pointSize = 0;  // the plain box's font in points; the rich box's text in twips
  std::int32_t bold = 0;
  StrCell* target = nullptr;
  std::string text{};                        // the variable's text as the request was made
  std::uint32_t textColor = 0x000000;        // 0x00BBGGRR
  std::uint32_t backgroundColor = 0xFFFFFF;  // 0x00BBGGRR
  std::string face{};
  std::int32_t maxLength = kTextBoxCopyLimit;
};

// What a script asks of the font dialog.
struct FontDialogRequest {
  platform::Rect rect{};
  std::int32_t pointSize = 0;
  std::int32_t bold = 0;
  std::string face{};  // the face to select at first: the script's font face
  StrCell* target = nullptr;
};

// The configured number of slots, all closed (when the script VM is built).
void CreateTextBoxSlots(TextBoxList& list, std::uint32_t count);

// On the user-interface thread. The opens are true when one more box or dialog is open (false
// when it replaced an open one or the slot does not exist); the closes when one was closed.
bool OpenTextBox(TextBoxList& list, platform::WindowSystem& window, const TextBoxRequest& request);
bool OpenRichTextBox(TextBoxList& list, platform::WindowSystem& window,
                     const TextBoxRequest& request);
bool CloseTextBox(TextBoxList& list, platform::WindowSystem& window, int slot);
bool OpenFontDialog(TextBoxList& list, platform::WindowSystem& window,
                    const FontDialogRequest& request);
bool CloseFontDialog(TextBoxList& list, platform::WindowSystem& window);
// Every box and the dialog (the program ends).
void CloseAllTextBoxes(TextBoxList& list, platform::WindowSystem& window);

// On the thread that runs the script: what the boxes and the dialog took since the last copy goes
// into their variables.
void CopyTextBoxTexts(TextBoxList& list);
// The script VM goes: no text goes into its variables any more.
void ForgetTextBoxTargets(TextBoxList& list);

// The bytes of a box's text that its variable gets: a rich box's maximum (a negative or oversized
// one stands for a whole cell), never more than a cell holds, ending at a character boundary.
std::size_t TextBoxCopyLength(std::string_view text, TextBoxKind kind, std::int32_t maxLength);

// The font list: of each installed family the first name that converts to the game code page and
// reads as Japanese there (it holds a lead byte or a byte above 165); no vertical (`@`) faces.
struct FontListEntry {
  std::string face;                // game code page
  std::vector<std::string> names;  // the family's names, UTF-8
};
std::vector<FontListEntry> FontListEntries(const std::vector<platform::FontFamilyNames>& families);
// The entry selected at first: the first that begins with `face` (letters compared without case),
// else the family the face stands for on this system; -1 when none.
int PreselectedFontEntry(const std::vector<FontListEntry>& entries, std::string_view face);

}  // namespace ruvo
