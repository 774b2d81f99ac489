/*
 * Applies the operands of property commands to one object state and sets an object's animations
 * going again afterwards. A setter command fetches its values, enters drawLock, hands the back
 * state to one of the change functions below and, once the lock is left, calls
 * RestartObjectAnimations. The change functions neither lock, check the object number nor mark the
 * object changed, so their caller has to do all three.
 */
#include "script/commands/object_property_support.h"

#include <optional>

#include "base/field_text.h"
#include "graphics/animation_threads.h"
#include "graphics/tween_values.h"
#include "script/engine.h"

namespace ruvo {

void MarkDrawChange(DisplayManager& m) {
  SetFrameFlags(m, frame_flag::kDrawPending);
  ClearFrameFlags(m, frame_flag::kFrameRequested);
  m.frame.drawChangePending = 1;
}

// Each range is half-open: with first 10 and end 20, object 10 matches and 20 does not. Mask 5
// tests objRanges[0] and objRanges[2]; mask 0 matches nothing.
bool InObjRanges(const DisplayManager& m, std::uint16_t mask, int n) {
  for (std::size_t k = 0; k < m.objRanges.size(); ++k) {
    const ObjRange& r = m.objRanges[k];
    if ((mask & (1u << k)) != 0 && n >= r.first && n < r.end) return true;
  }
  return false;
}

// Works in two steps: what to restart is read under the lock, then the pack is resolved and the
// threads are started after this function's own hold ends. The file name is copied because the
// state may change in between.
void RestartObjectAnimations(Engine& engine, int n, bool patterns) {
  DisplayManager& m = engine.displayManager;
  std::string file;
  bool pattern = false;
  {
    CountedLockHold hold(m.drawLock);
    if (n < 0 || n >= m.objCount) return;
    const DisplayObject& o = m.objArray[n];
    // The back also wins when neither state holds a picture, which is why the next test asks
    // HoldsPicture again.
    const ObjState& s = HoldsPicture(o.back) || !HoldsPicture(o.front) ? o.back : o.front;
    if (HoldsPicture(s) && s.isFramePack != 0 && s.frameAnimation.aniMode != 0)
      file = std::string(FieldText(s.fileName));
    pattern = patterns && s.pattern.patMode != 0 && s.pattern.patCount != 0;
  }
  const AnimationServices& services = m.animation.services;
  if (!file.empty() && services.resolvePack) {
    // A pack that cannot be resolved starts no frame thread and reports nothing; the pattern
    // restart below still runs.
    if (const std::optional<FramePackLocation> pack = services.resolvePack(file))
      StartFrameAnimation(m, n, *pack);
  }
  if (pattern) StartPatternAnimation(m, n);
}

}  // namespace ruvo

namespace ruvo::property_change {
namespace {

using K = ObjRectKind;

// The four values are edges in the order left, top, right, bottom, not a position and a size.
platform::Rect RectOf4(const PropertyValues& v) { return {v[0], v[1], v[2], v[3]}; }
// Keeps the low 16 bits instead of clamping: 70000 becomes 4464.
std::int16_t I16(std::int32_t v) { return static_cast<std::int16_t>(v); }

}  // namespace

void PosDest(ObjState& s, const PropertyValues& v) { MoveObjRectTo(s, K::Dest, v[0], v[1]); }
void PosDestOffset(ObjState& s, const PropertyValues& v) { OffsetObjRect(s, K::Dest, v[0], v[1]); }
void PosScr(ObjState& s, const PropertyValues& v) { MoveObjRectTo(s, K::Scr, v[0], v[1]); }
void PosScrOffset(ObjState& s, const PropertyValues& v) { OffsetObjRect(s, K::Scr, v[0], v[1]); }
void SizDest(ObjState& s, const PropertyValues& v) { SizeObjRect(s, K::Dest, v[0], v[1]); }
void SizDestOffset(ObjState& s, const PropertyValues& v) { GrowObjRect(s, K::Dest, v[0], v[1]); }
void SizScr(ObjState& s, const PropertyValues& v) { SizeObjRect(s, K::Scr, v[0], v[1]); }
void SizScrOffset(ObjState& s, const PropertyValues& v) { GrowObjRect(s, K::Scr, v[0], v[1]); }
// One width and height pair goes to both rectangles.
void Siz(ObjState& s, const PropertyValues& v) {
  SizDest(s, v);
  SizScr(s, v);
}
void SizOffset(ObjState& s, const PropertyValues& v) {
  SizDestOffset(s, v);
  SizScrOffset(s, v);
}
void RectDest(ObjState& s, const PropertyValues& v) { SetObjRect(s, K::Dest, RectOf4(v)); }
void RectDestOffset(ObjState& s, const PropertyValues& v) {
  OffsetObjRectEdges(s, K::Dest, RectOf4(v));
}
void RectScr(ObjState& s, const PropertyValues& v) { SetObjRect(s, K::Scr, RectOf4(v)); }
void RectScrOffset(ObjState& s, const PropertyValues& v) {
  OffsetObjRectEdges(s, K::Scr, RectOf4(v));
}
void RectBoth(ObjState& s, const PropertyValues& v) {
  RectDest(s, v);
  RectScr(s, v);
}
void RectOffsetBoth(ObjState& s, const PropertyValues& v) {
  RectDestOffset(s, v);
  RectScrOffset(s, v);
}
void ZoomMode(ObjState& s, const PropertyValues& v) {
  s.smoothZoom = static_cast<std::uint8_t>(v[0]);
}
// Only the low 8 bits count: 256 gives 0 and -1 gives 255.
void Alpha(ObjState& s, const PropertyValues& v) {
  SetObjAlpha(s, static_cast<std::uint8_t>(v[0]));
}
void Color(ObjState& s, const PropertyValues& v) {
  SetObjTone(s, {I16(v[0]), I16(v[1]), I16(v[2]), I16(v[3]), I16(v[4]), I16(v[5]), I16(v[6]),
                 I16(v[7]), I16(v[8])});
}
void Value(ObjState& s, const PropertyValues& v) {
  SetObjToneTriple(s, ToneTriple::Value, I16(v[0]), I16(v[1]), I16(v[2]));
}
void Light(ObjState& s, const PropertyValues& v) {
  SetObjToneTriple(s, ToneTriple::Light, I16(v[0]), I16(v[1]), I16(v[2]));
}
void Sai(ObjState& s, const PropertyValues& v) {
  SetObjToneTriple(s, ToneTriple::Sai, I16(v[0]), I16(v[1]), I16(v[2]));
}

}  // namespace ruvo::property_change
