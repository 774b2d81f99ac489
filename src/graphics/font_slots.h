// The fonts of the configured font slots.
#pragma once

namespace ruvo {

struct ScriptVm;

// The configured font face and the font of every used slot; the default message font.
void CreateScriptFonts(ScriptVm& vm);
void DeleteScriptFonts(ScriptVm& vm);

}  // namespace ruvo
