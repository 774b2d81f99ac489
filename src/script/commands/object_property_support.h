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
