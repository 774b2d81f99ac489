/*
 * Joins the trace header, an optional extra text, the voice line and the page into CR LF lines,
 * then hands them to the window's clipboard.
 */
#include "script/debug/message_clipboard.h"

#include "platform/codepage.h"
#include "script/debug/command_trace.h"
#include "script/engine.h"

namespace ruvo {

std::string MessageClipboardText(std::string_view header, std::string_view extra,
                                 std::string_view speakerName, std::string_view pageText) {
  std::string text(header);
  text += "\r\n";
  if (!extra.empty()) {
    text += extra;
    text += "\r\n";
  }
  // No voice is played with the pages yet: the voice line stays empty.
  text += "VoiceNo:   VoiceFile:\r\n";
  if (!speakerName.empty()) {
    // The brackets go through FromUtf8 because the other parts are in the game code page; raw
    // UTF-8 bytes would mix two encodings.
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
  std::string text;
  {
    // The hold ends with this block, so drawLock is free again during the clipboard call.
    const CountedLockHold hold(engine.drawLock);
    text = MessageClipboardText(TraceHeader(), extra, engine.msgWnd.speakerName,
                                engine.msgWnd.pageText);
  }
  return engine.mainWindow->SetClipboardText(text);
}

}  // namespace ruvo
