#include "shell/program_messages.h"

#include "platform/codepage.h"
#include "shell/system_config.h"

namespace ruvo {

std::string InConfiguredLanguage(std::string_view japanese, std::string_view english) {
  return platform::FromUtf8(systemConfig.language == 0 ? japanese : english);
}

std::string GameTitle() { return systemConfig.gameTitle; }  // fields always end with a NUL

platform::MessageBoxAnswer Ask(platform::WindowSystem& window, const std::string& text,
                               platform::MessageBoxAnswer defaultAnswer) {
  return window.ShowMessageBox(text, GameTitle(), platform::MessageBoxButtons::YesNo,
                               defaultAnswer);
}

void Tell(platform::WindowSystem& window, const std::string& text) {
  window.ShowMessageBox(text, GameTitle(), platform::MessageBoxButtons::Ok,
                        platform::MessageBoxAnswer::Ok);
}

void TellPresenterFailed(platform::WindowSystem& window) {
  Tell(
      window,
      InConfiguredLanguage(
          "DirectXの必要機能が使用できない環境です。（DirectXによる画像処理をOFFにして実行します）",
          "Functions requiring DirectX cannot be launched. (Please set DirectX image processing to "
          "OFF.)"));
}

}  // namespace ruvo
