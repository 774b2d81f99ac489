// The requests worker threads send to the main window: the windows and the pointer belong to the
// user-interface thread, so the worker hands the change over and waits until it is done. Each
// returns false when the window could not take it (none exists, or its loop has ended).
#pragma once

#include "shell/text_box_list.h"

namespace ruvo {

bool RequestTextBoxOpen(const TextBoxRequest& request);        // REQ_TEXTBOX_OPEN
bool RequestRichTextBoxOpen(const TextBoxRequest& request);    // REQ_RICH_TEXTBOX_OPEN
bool RequestTextBoxClose(int slot);                            // REQ_TEXTBOX_CLOSE
bool RequestFontDialogOpen(const FontDialogRequest& request);  // REQ_FONT_DIALOG_OPEN
bool RequestFontDialogClose();                                 // REQ_FONT_DIALOG_CLOSE
bool RequestVideoOpen();                                       // REQ_VIDEO_OPEN
bool RequestVideoClose();                                      // REQ_VIDEO_CLOSE
bool RequestTitleBarShown(bool shown);  // REQ_TITLEBAR_SHOW, REQ_TITLEBAR_HIDE
// Nested: the capture ends with the release that matches the first capture.
bool RequestCaptureMouse();  // REQ_CAPTURE_MOUSE
bool RequestReleaseMouse();  // REQ_RELEASE_MOUSE
// One step of the system's cursor show count each.
bool RequestHideCursor();  // REQ_HIDE_CURSOR
bool RequestShowCursor();  // REQ_SHOW_CURSOR

}  // namespace ruvo
