// The message window, the name plate and the choice objects: the system objects of the second
// object range built from the selected message-window and choice templates, their pictures, their
// visibility, and the renderers that draw the message text and the speaker name into them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "base/bgr_color.h"
#include "graphics/display_object.h"
#include "graphics/font_manager.h"
#include "graphics/image_surface.h"

namespace ruvo {

struct DisplayManager;
struct Engine;
struct ScriptVm;
struct MsgWndTemplate;

// Start-up, in this order: the message-window, name-plate and choice objects from template 0 of
// each kind (a picture file that cannot be loaded is a script error), and the choice capacity.
void SetUpMessageWindowObjects(ScriptVm& vm);
// The renderer roles, the canvases and the message defaults from the configuration.
void SetUpMessageText(ScriptVm& vm);
// The configured page-change and per-glyph fade switches, applied to the text renderers.
void ApplyTextFadeSettings(ScriptVm& vm);
// Releases the pictures of the message-window and choice templates.
void ReleaseTemplatePictures(ScriptVm& vm);

// The seven text renderers of the script VM context: the roles of the message pairs (the second
// of each draws without shadow), and their canvases released.
void CreateScriptTextRenderers(ScriptVm& vm);
void DestroyScriptTextRenderers(ScriptVm& vm);

// SelectMsgWnd and SelectSelWnd with the template number's low byte; false (nothing changes)
// for a number that names no template.
bool SelectMsgWnd(ScriptVm& vm, std::int32_t n);
bool SelectSelWnd(ScriptVm& vm, std::int32_t n);

// The system objects of the message window, as object numbers; -1 for one outside the objects.
struct MessageWindowObjects {
  int background = -1;
  int frame = -1;
  int text = -1;
  int nameBackground = -1;
  int plate = -1;
  int nameText = -1;
  int firstChoice = -1;  // the first object of the choice items (unchecked)
  int choiceEnd = -1;
};
MessageWindowObjects MessageWindowObjectNumbers(const Engine& engine);
// The object, or none for -1. Under drawLock.
DisplayObject* SystemObject(Engine& engine, int objectNo);

// Whether object `objectNo` of the message-window range stays hidden while the window is shown:
// a choice object of no shown item or the fourth object of an item, the name plate while no name
// is displayed or the plate is off, any other object while the plate is off. Under drawLock.
bool StaysHiddenWithMessageWindow(const Engine& engine, int objectNo);
// SetMsgWndMode, MsgWndShow and MsgWndObjShow: requests every object of the range that holds a
// picture to be shown or hidden by the window's state; the change shows at the next Disp.
void ApplyMessageWindowVisibility(ScriptVm& vm);

// Widens `source` into `destination` by repeating column `column` `extra` times (or dropping
// -`extra` columns after it, at column + extra or, with `halve`, column + extra / 2); columns
// after the widened source become transparent. Returns the destination's width + extra, or none
// when the destination is narrower than the widened source (nothing is drawn).
std::optional<int> StretchFrameImage(ImageSurface& destination, const ImageSurface& source,
                                     int column, int extra, bool halve);

// A colour of the message window as the renderers take it, 0x00RRGGBB.
constexpr std::uint32_t RgbOf(BgrColor c) {
  return std::uint32_t{c.red} << 16 | std::uint32_t{c.green} << 8 | c.blue;
}
// The font of a configured slot; none past the slots.
FontRecord MessageFont(const Engine& engine, std::uint16_t slotNo);
// Script drawing changes are pending until the next Disp (an untaken frame request waits for it).
// Under drawLock.
void MarkDrawingPending(DisplayManager& m);
// The name text, plate and name background objects of the template, as object numbers.
std::array<int, 3> NameObjectNumbers(const Engine& engine);
// Marks object n changed and asks for a frame at once (the change is not waiting for a Disp).
// Under drawLock.
void RequestObjectFrame(Engine& engine, int n);

}  // namespace ruvo
