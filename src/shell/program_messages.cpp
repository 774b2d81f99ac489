/*
 * Shows message boxes titled with the game's name, their program-supplied texts chosen by the
 * configured language and converted from UTF-8. Ask returns the answer to a yes-or-no question,
 * while Tell only informs.
 */
#include "shell/program_messages.h"

#include "platform/codepage.h"
#include "script/system_config.h"
#include "shell/runtime.h"

namespace ruvo {

// Language 0 takes the Japanese text, any other value the English one. Both arguments must be
// UTF-8; the result is in the code page the boxes are given.
std::string InConfiguredLanguage(Runtime& rt, std::string_view japanese, std::string_view english) {
  return platform::FromUtf8(rt.config.systemConfig.language == 0 ? japanese : english);
}

std::string GameTitle(Runtime& rt) {
  return rt.config.systemConfig.gameTitle;
}  // fields always end with a NUL

// `text` goes to the box unchanged, so callers convert it first, for example with
// InConfiguredLanguage.
platform::MessageBoxAnswer Ask(Runtime& rt, platform::WindowSystem& window, const std::string& text,
                               platform::MessageBoxAnswer defaultAnswer) {
  return window.ShowMessageBox(text, GameTitle(rt), platform::MessageBoxButtons::YesNo,
                               defaultAnswer);
}

void Tell(Runtime& rt, platform::WindowSystem& window, const std::string& text) {
  window.ShowMessageBox(text, GameTitle(rt), platform::MessageBoxButtons::Ok,
                        platform::MessageBoxAnswer::Ok);
}

void TellPresenterFailed(Runtime& rt, platform::WindowSystem& window) {
  Tell(
      rt, window,
      InConfiguredLanguage(
          rt,
          "DirectXの必要機能が使用できない環境です。（DirectXによる画像処理をOFFにして実行します）",
          "Functions requiring DirectX cannot be launched. (Please set DirectX image processing to "
          "OFF.)"));
}

}  // namespace ruvo
