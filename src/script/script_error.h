// The script error report every command uses: a Retry/Cancel box with the error text (in debug mode
// under the command's trace header), shown again on Retry. Execution goes on after it unless the
// caller sets `halted`; holding Esc as the box closes forces an exit.
#pragma once

#include <string_view>

namespace ruvo {

struct ScriptVm;

// `text` is in the game code page.
void ReportScriptError(ScriptVm& vm, std::string_view text);
// The same for a message written in UTF-8 in the source (the game texts are Japanese).
void ReportScriptErrorUtf8(ScriptVm& vm, std::string_view utf8Text);

}  // namespace ruvo
