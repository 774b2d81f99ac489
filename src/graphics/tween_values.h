// The property changes of a display-object state that the property commands, the range commands
// and the tweens share: rectangles moved, sized and offset (script numbers wrap as 32-bit values,
// never overflow), opacity, tone, the rotation kept apart from the unrotated picture, the
// displacement of a rectangle carried along a circle, and the end values a tween leaves at once.
// Each setter also writes the state's target copy of its property. drawLock held for all of them.
#pragma once

#include <cstdint>

#include "graphics/display_manager.h"
#include "graphics/display_object.h"
#include "graphics/tone.h"
#include "platform/window.h"

namespace ruvo {

// a + b as 32-bit values that wrap.
constexpr std::int32_t Wrapped(std::int64_t v) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}
constexpr std::int32_t AddWrapped(std::int32_t a, std::int32_t b) {
  return Wrapped(std::int64_t{a} + b);
}

// Adds the screen area the state's picture covers now to the dirty rectangle.
void InvalidateObjState(DisplayManager& m, const ObjStateFields& s);

// Which rectangle of a state.
enum class ObjRectKind : std::uint8_t { Dest, Scr };
platform::Rect& RectOf(ObjStateFields& s, ObjRectKind which);
platform::Rect& TargetOf(ObjStateFields& s, ObjRectKind which);

// The rectangle moved so that its top-left is (x, y), its size kept.
platform::Rect RectMovedTo(const platform::Rect& r, std::int32_t x, std::int32_t y);
platform::Rect RectOffset(const platform::Rect& r, std::int32_t dx, std::int32_t dy);

// The setters; each writes the rectangle (or value) and its target copy.
void SetObjRect(ObjStateFields& s, ObjRectKind which, const platform::Rect& r);
void MoveObjRectTo(ObjStateFields& s, ObjRectKind which, std::int32_t x, std::int32_t y);
void OffsetObjRect(ObjStateFields& s, ObjRectKind which, std::int32_t dx, std::int32_t dy);
// right = left + w, bottom = top + h.
void SizeObjRect(ObjStateFields& s, ObjRectKind which, std::int32_t w, std::int32_t h);
// right and bottom grow by (dw, dh) and stay at 0 or above.
void GrowObjRect(ObjStateFields& s, ObjRectKind which, std::int32_t dw, std::int32_t dh);
// The four edges move by the offsets; then right stays at left or above, bottom at top or above.
void OffsetObjRectEdges(ObjStateFields& s, ObjRectKind which, const platform::Rect& offsets);
void SetObjAlpha(ObjStateFields& s, std::uint8_t alpha);
void SetObjTone(ObjStateFields& s, const Tone& tone);
// Three of the nine tone values: light, value or sai.
enum class ToneTriple : std::uint8_t { Light, Value, Sai };
void SetObjToneTriple(ObjStateFields& s, ToneTriple which, std::int16_t r, std::int16_t g,
                      std::int16_t b);

// The state's picture becomes one of its own before its pixels are changed: a picture borrowed
// from a CG buffer is copied first, so that the buffer and the objects showing it stay as they
// were. False when the state holds no picture (or its copy could not be made).
bool MakePictureOwn(ObjState& s);

// Turns the state's picture to `angle` degrees (whole degrees; 0 brings the unrotated picture
// back). The rotation always starts from the unrotated picture, kept in `sourceImage`; when the
// picture cannot be turned, `image` is left empty and the unrotated one stays kept. Writes
// spinAngle, not its target copy.
void RenderObjSpin(ObjState& s, double angle);

// The displacement of a rectangle whose top-left (x0, y0) turns `degrees` counter-clockwise on the
// screen about (cx, cy).
struct OrbitShift {
  std::int32_t dx = 0, dy = 0;
};
OrbitShift OrbitShiftOf(std::int32_t x0, std::int32_t y0, std::int32_t cx, std::int32_t cy,
                        std::int32_t degrees);

}  // namespace ruvo
