// Not built yet: the message window, the name plate and the choice objects; none is ever set up.
#include "script/message_window.h"

namespace ruvo {

void SetUpMessageWindowObjects(ScriptVm&) {}
void SetUpMessageText(ScriptVm&) {}
void ApplyTextFadeSettings(ScriptVm&) {}
void ReleaseTemplatePictures(ScriptVm&) {}
bool StaysHiddenWithMessageWindow(int) { return false; }

}  // namespace ruvo
