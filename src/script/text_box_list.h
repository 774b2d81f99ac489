// The text-entry boxes that scripts open over the picture, and the font dialog.
#pragma once

#include <cstdint>

namespace ruvo {

class TextBoxList {};

// The configured number of text-entry box slots, all closed.
void CreateTextBoxSlots(TextBoxList& list, std::uint32_t count);

// What a script asks of a text-entry box or the font dialog it opens.
struct TextBoxRequest {};
struct FontDialogRequest {};

// On the user-interface thread.
inline void OpenTextBox(TextBoxList&, const TextBoxRequest&) {}
inline void OpenRichTextBox(TextBoxList&, const TextBoxRequest&) {}
inline void CloseTextBox(TextBoxList&, int /*slot*/) {}
inline void OpenFontDialog(TextBoxList&, const FontDialogRequest&) {}
inline void CloseFontDialog(TextBoxList&) {}

}  // namespace ruvo
