// The copy of the message on screen to the clipboard: the trace header, an extra text (the error of
// a script error report), the voice line and the page with its speaker's name.
#pragma once

#include <string>
#include <string_view>

namespace ruvo {

struct Engine;

// The clipboard text; an empty `extra` is left out with its line. Game code page.
std::string MessageClipboardText(std::string_view header, std::string_view extra,
                                 std::string_view speakerName, std::string_view pageText);
// Puts the current message on the clipboard; false when there is no window or the clipboard
// refused the text.
bool CopyMessageToClipboard(Engine& engine, std::string_view extra = {});

}  // namespace ruvo
