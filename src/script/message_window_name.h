// The speaker name: matched against the configured character names for its colour, drawn into the
// name object and its plain twin, with the name plate and the name background widened to it.
#pragma once

#include <string_view>

namespace ruvo {

struct ScriptVm;

// nameKind, the speaker's colour and (unless TxtColorON is in force) the text colour from the
// first configured character name that equals `name` byte for byte; nameDrawColor follows.
void MatchSpeakerName(ScriptVm& vm, std::string_view name);

// Which state of the name objects the name goes into: the back, or the back when it holds a
// picture and else the front.
enum class NameSide { Back, BackOrFront };
// Whether a template's fixed plate keeps its width.
enum class PlateWidening { Always, UnlessFixed };
enum class NameDrawError { None, TooWide, StretchOver };

// Draws `speakerName` in nameDrawColor with the template's name font into the name object (on
// `side`) and into altNameImage, and widens the name background and the plate by the name's
// width. Under drawLock; the caller reports the error once the lock is left.
NameDrawError DrawSpeakerName(ScriptVm& vm, NameSide side, PlateWidening widening);
void ReportNameDrawError(ScriptVm& vm, NameDrawError error);

}  // namespace ruvo
