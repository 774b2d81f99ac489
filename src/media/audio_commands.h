// The script's audio state: per-character voice volumes, repeatable voice, channel defaults.
#pragma once

namespace ruvo {

struct ScriptVm;

// The audio defaults of a new context (when the configuration has audio channels).
void InitScriptAudio(ScriptVm& vm);

}  // namespace ruvo
