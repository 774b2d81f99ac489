// The script's audio state: per-character voice volumes, repeatable voice, channel defaults.
#pragma once

#include <cstdint>
#include <string_view>

namespace ruvo {

struct ScriptVm;

// The audio defaults of a new context (when the configuration has audio channels).
void InitScriptAudio(ScriptVm& vm);

// A character's voice volume 0..100; 0 (muted) for a number without an entry.
std::uint8_t KoeVolumeOf(const ScriptVm& vm, std::uint16_t character);
// Looks a voice file up in the voice folder and plays it on the voice channel; false when it fails.
bool PlayVoiceFile(ScriptVm& vm, std::string_view file);
// Whether the debug sound mode asks for a failed voice to be reported.
bool ReportsMissingVoice(const ScriptVm& vm);

}  // namespace ruvo
