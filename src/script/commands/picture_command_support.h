// What the CG-buffer, display and object-loading commands share: their object and CG-buffer number
// operands with the checks and messages for them, the transform operands, and the rule that an
// error found while drawLock is held is shown only after the lock is left, so that the paint thread
// never waits behind an error box.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "graphics/display_manager.h"
#include "graphics/surface_transform.h"
#include "script/script_error.h"
#include "script/script_vm.h"

namespace ruvo {

// A script error text in the game code page; empty for none.
using ScriptErrorText = std::string;

// Runs `change` (returning a ScriptErrorText) under drawLock and reports its error after leaving.
template <class Change>
void UnderDrawLock(ScriptVm& vm, Change&& change) {
  ScriptErrorText error;
  {
    CountedLockHold hold(vm.engine.drawLock);
    error = std::forward<Change>(change)();
  }
  if (!error.empty()) ReportScriptError(vm, error);
}

// A message written in UTF-8 around a part that is already in the game code page.
ScriptErrorText GameTextMessage(std::string_view before, std::string_view gameText,
                                std::string_view after);

// Before buffer n takes another picture, under drawLock: every state linked to it is redrawn, and
// a picture that was rendered from the old one (spin, transform) is dropped.
void UnlinkCgBuffer(DisplayManager& m, std::uint16_t n);

// Object and CG-buffer numbers are integer operands taken as 16-bit unsigned values.
std::uint16_t FetchNumber16(ScriptVm& vm);

// Empty when the number is an object (a CG buffer) of the display manager; else its range message.
ScriptErrorText CheckObjNumber(const DisplayManager& m, std::uint16_t n);
ScriptErrorText CheckCgbNumber(const DisplayManager& m, std::uint16_t n);

// The first error of a list of checks.
ScriptErrorText FirstError(std::initializer_list<ScriptErrorText> errors);

// `name` as the script gave it.
ScriptErrorText UnreadableImageText(std::string_view name);
ScriptErrorText EmptyOrUnsupportedObjectText(std::uint16_t n);
ScriptErrorText EmptyCgbText(std::uint16_t n);
ScriptErrorText EmptyOrUnsupportedCgbText(std::uint16_t n);

inline CgBuffer& CgBufferAt(DisplayManager& m, std::uint16_t n) { return m.cgbArray[n]; }
inline bool HoldsDecodedPicture(const ObjStateFields& s) {
  return HoldsPicture(s) && IsDecodedSurface(*s.image);
}

// The operands outW, outH, left, top, right, bottom, angle, interpolation (its low byte) of the
// rendering commands, as the transform they ask for. `renderable` is false when the output size,
// the source rectangle or the turned size is not a picture this program can make (a side of 0 or
// below, or above the largest picture): the rendering then fails as a failed transform does, and
// its target is left without a picture; nothing is reported.
struct TransformOperands {
  SurfaceTransform transform;
  bool renderable = false;
};
TransformOperands FetchTransformOperands(ScriptVm& vm);
// The same for operands fetched already: the source rectangle as left, top, right, bottom.
TransformOperands MakeTransformOperands(std::int32_t outW, std::int32_t outH,
                                        const platform::Rect& source, std::int32_t angle,
                                        std::uint8_t interpolation);

}  // namespace ruvo
