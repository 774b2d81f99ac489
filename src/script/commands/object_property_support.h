// The changes of the property setters, shared by the one-object commands and the range commands:
// each takes the state to edit and the command's value operands in order.
#pragma once

#include <array>
#include <cstdint>

#include "graphics/display_manager.h"
#include "graphics/display_object.h"

namespace ruvo {

// The value operands after the object number (or the range mask), in order.
using PropertyValues = std::array<std::int32_t, 9>;

// What every drawing command sets, drawLock held: script changes are waiting, an untaken frame
// request is cancelled until the commit.
void MarkDrawChange(DisplayManager& m);

// Whether object n lies in a range the mask selects: bit k selects objRanges[k].
bool InObjRanges(const DisplayManager& m, std::uint16_t mask, int n);

struct Engine;

// The frame-pack restart after a change of object n (drawLock may be held): when the back state
// (or, without a picture there, the front) shows a frame of a pack whose playback is not stopped,
// a frame thread plays it again on the object, ending the one that ran. With `patterns`, a running
// pattern animation is started again too (contents that came from another object carry their
// animation without a thread of this object).
void RestartObjectAnimations(Engine& engine, int n, bool patterns);

namespace property_change {
void PosDest(ObjState& s, const PropertyValues& v);
void PosDestOffset(ObjState& s, const PropertyValues& v);
void PosScr(ObjState& s, const PropertyValues& v);
void PosScrOffset(ObjState& s, const PropertyValues& v);
void SizDest(ObjState& s, const PropertyValues& v);
void SizDestOffset(ObjState& s, const PropertyValues& v);
void SizScr(ObjState& s, const PropertyValues& v);
void SizScrOffset(ObjState& s, const PropertyValues& v);
void Siz(ObjState& s, const PropertyValues& v);
void SizOffset(ObjState& s, const PropertyValues& v);
void RectDest(ObjState& s, const PropertyValues& v);
void RectDestOffset(ObjState& s, const PropertyValues& v);
void RectScr(ObjState& s, const PropertyValues& v);
void RectScrOffset(ObjState& s, const PropertyValues& v);
void RectBoth(ObjState& s, const PropertyValues& v);
void RectOffsetBoth(ObjState& s, const PropertyValues& v);
void ZoomMode(ObjState& s, const PropertyValues& v);
void Alpha(ObjState& s, const PropertyValues& v);
void Color(ObjState& s, const PropertyValues& v);
void Value(ObjState& s, const PropertyValues& v);
void Light(ObjState& s, const PropertyValues& v);
void Sai(ObjState& s, const PropertyValues& v);
}  // namespace property_change

}  // namespace ruvo
