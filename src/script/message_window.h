// The message window, the name plate and the choice objects.
#pragma once

namespace ruvo {

struct ScriptVm;

// The message-window, name-plate and choice objects from the current templates, and the choice
// capacity.
void SetUpMessageWindowObjects(ScriptVm& vm);
// The renderer roles, the canvases and the message defaults from the configuration.
void SetUpMessageText(ScriptVm& vm);
// The configured page-change and per-glyph fade switches, applied to the text renderers.
void ApplyTextFadeSettings(ScriptVm& vm);
// Releases the pictures of the message-window and choice templates.
void ReleaseTemplatePictures(ScriptVm& vm);
// Whether object `objectNo` of the message-window range stays hidden when the player shows the
// message window again: a choice item beyond the shown choices or the fourth object of an item, the
// name plate while no name is displayed or the plate is off, the click-wait indicator while it is
// shown separately, the voice-repeat object while no voice can be repeated. Under drawLock.
bool StaysHiddenWithMessageWindow(int objectNo);

}  // namespace ruvo
