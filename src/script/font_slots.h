// The script VM's fonts: one face for every configured slot, and the slot of the message text.
#pragma once

#include <cstdint>
#include <string_view>

namespace ruvo {

struct ScriptVm;

// The configured face becomes `activeFontFace`; every used slot gets its font; the message text
// takes the default slot and its height as line pitch.
void CreateScriptFonts(ScriptVm& vm);
void DeleteScriptFonts(ScriptVm& vm);
// `activeFontFace` = face (cut to the field at a character boundary); every used slot's font is
// made again with it, also when it is the face in use.
void SetFontTypeFace(ScriptVm& vm, std::string_view face);
// The message text takes slot n; false (nothing changes) when n names no slot with a font.
bool SetFontNo(ScriptVm& vm, std::int64_t slotNo);

}  // namespace ruvo
