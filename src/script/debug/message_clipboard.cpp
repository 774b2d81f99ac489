#include "script/debug/message_clipboard.h"

#include <cstdio>
#include <mutex>

#include "platform/codepage.h"
#include "script/debug/command_trace.h"
#include "script/engine.h"

namespace ruvo {

std::string MessageClipboardText(std::string_view header, std::string_view extra,
                                 std::string_view speakerName, std::string_view pageText,
                                 std::int32_t koeNo, std::string_view koeFile) {
  std::string text(header);
  text += "\r\n";
  if (!extra.empty()) {
    text += extra;
    text += "\r\n";
  }
  if (koeNo == -1) {
    text += "VoiceNo:   VoiceFile:\r\n";
  } else {
    char number[16];
    std::snprintf(number, sizeof number, "%02d", koeNo);
    text += std::string("VoiceNo:") + number + "   VoiceFile:\"";
    text += koeFile;
    text += "\"\r\n";
  }
  if (!speakerName.empty()) {
    text += platform::FromUtf8("【");
    text += speakerName;
    text += platform::FromUtf8("】");
  }
  text += pageText;
  text += "\r\n";
  return text;
}

bool CopyMessageToClipboard(Engine& engine, std::string_view extra) {
  if (engine.mainWindow == nullptr) return false;
  std::int32_t koeNo = -1;
  std::string koeFile;
  {
    const std::lock_guard lock(engine.debug.sounds.mutex);
    koeNo = engine.debug.sounds.currentKoeNo;
    koeFile = engine.debug.sounds.currentKoeFile;
  }
  std::string text;
  {
    const CountedLockHold hold(engine.drawLock);
    text = MessageClipboardText(TraceHeader(), extra, engine.msgWnd.speakerName,
                                engine.msgWnd.pageText, koeNo, koeFile);
  }
  return engine.mainWindow->SetClipboardText(text);
}

}  // namespace ruvo
