/*
 * Changes the rectangles, opacity, tone and rotated picture of a display-object state. The setters
 * write the target copy together with the value, so the two agree after a direct change, while
 * RectOf gives a running tween the value alone. The setters don't invalidate the screen: a caller
 * moving a drawn rectangle calls InvalidateObjState first, while the old position is still in the
 * state.
 */
#include "graphics/tween_values.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "graphics/surface_transform.h"

namespace ruvo {

using platform::Rect;

void InvalidateObjState(DisplayManager& m, const ObjStateFields& s) {
  Rect covered;
  GetObjScreenRect(covered, s);
  InvalidateScreenRect(m, covered);
}

Rect& RectOf(ObjStateFields& s, ObjRectKind which) {
  return which == ObjRectKind::Dest ? s.destRect : s.srcRect;
}
Rect& TargetOf(ObjStateFields& s, ObjRectKind which) {
  return which == ObjRectKind::Dest ? s.tween.destTarget : s.tween.srcTarget;
}

// Width and height are carried over: {10, 20, 110, 70} moved to (0, 5) becomes {0, 5, 100, 55}.
// The 64-bit subtraction can't overflow.
Rect RectMovedTo(const Rect& r, std::int32_t x, std::int32_t y) {
  const std::int32_t w = Wrapped(std::int64_t{r.right} - r.left);
  const std::int32_t h = Wrapped(std::int64_t{r.bottom} - r.top);
  return {x, y, AddWrapped(x, w), AddWrapped(y, h)};
}

Rect RectOffset(const Rect& r, std::int32_t dx, std::int32_t dy) {
  return {AddWrapped(r.left, dx), AddWrapped(r.top, dy), AddWrapped(r.right, dx),
          AddWrapped(r.bottom, dy)};
}

void SetObjRect(ObjStateFields& s, ObjRectKind which, const Rect& r) {
  RectOf(s, which) = r;
  TargetOf(s, which) = r;
}

void MoveObjRectTo(ObjStateFields& s, ObjRectKind which, std::int32_t x, std::int32_t y) {
  SetObjRect(s, which, RectMovedTo(RectOf(s, which), x, y));
}

void OffsetObjRect(ObjStateFields& s, ObjRectKind which, std::int32_t dx, std::int32_t dy) {
  SetObjRect(s, which, RectOffset(RectOf(s, which), dx, dy));
}

void SizeObjRect(ObjStateFields& s, ObjRectKind which, std::int32_t w, std::int32_t h) {
  Rect r = RectOf(s, which);
  r.right = AddWrapped(r.left, w);
  r.bottom = AddWrapped(r.top, h);
  SetObjRect(s, which, r);
}

void GrowObjRect(ObjStateFields& s, ObjRectKind which, std::int32_t dw, std::int32_t dh) {
  Rect r = RectOf(s, which);
  // The lower limit is coordinate 0, not the left edge: a right edge of 50 grown by -80 ends at 0.
  r.right = std::max(AddWrapped(r.right, dw), 0);
  r.bottom = std::max(AddWrapped(r.bottom, dh), 0);
  SetObjRect(s, which, r);
}

void OffsetObjRectEdges(ObjStateFields& s, ObjRectKind which, const Rect& d) {
  Rect r = RectOf(s, which);
  r = {AddWrapped(r.left, d.left), AddWrapped(r.top, d.top), AddWrapped(r.right, d.right),
       AddWrapped(r.bottom, d.bottom)};
  // Edges that cross collapse to an empty rectangle: with left 10 and right 50, moving left by 60
  // puts both at 70.
  r.right = std::max(r.right, r.left);
  r.bottom = std::max(r.bottom, r.top);
  SetObjRect(s, which, r);
}

void SetObjAlpha(ObjStateFields& s, std::uint8_t alpha) {
  s.alpha = alpha;
  s.tween.alphaTarget = alpha;
}

void SetObjTone(ObjStateFields& s, const Tone& t) {
  s.lightR = t.lightR, s.lightG = t.lightG, s.lightB = t.lightB;
  s.valueR = t.valueR, s.valueG = t.valueG, s.valueB = t.valueB;
  s.saiR = t.saiR, s.saiG = t.saiG, s.saiB = t.saiB;
  s.tween.toneTarget = {t.lightR, t.lightG, t.lightB, t.valueR, t.valueG,
                        t.valueB, t.saiR,   t.saiG,   t.saiB};
}

void SetObjToneTriple(ObjStateFields& s, ToneTriple which, std::int16_t r, std::int16_t g,
                      std::int16_t b) {
  Tone t = ToneOf(s);
  switch (which) {
    case ToneTriple::Light:
      t.lightR = r, t.lightG = g, t.lightB = b;
      break;
    case ToneTriple::Value:
      t.valueR = r, t.valueG = g, t.valueB = b;
      break;
    case ToneTriple::Sai:
      t.saiR = r, t.saiG = g, t.saiB = b;
      break;
  }
  // The target copy keeps the other six values it heads for.
  const std::array<std::int16_t, 9> kept = s.tween.toneTarget;
  SetObjTone(s, t);
  // Counts on the triples being numbered in the array's order: number 1 gives first = 3, so
  // entries 3 to 5 take the new values and the other six come back from kept.
  const std::size_t first = static_cast<std::size_t>(which) * 3;
  for (std::size_t i = 0; i < 9; ++i) {
    if (i < first || i >= first + 3) s.tween.toneTarget[i] = kept[i];
  }
}

bool MakePictureOwn(ObjState& s) {
  if (!HoldsPicture(s)) return false;
  if (s.image == s.ownedImage.get()) return true;
  auto copy = std::make_unique<ImageSurface>();
  CloneSurface(*copy, *s.image);
  // A failed copy leaves the state as it was, still on the picture it doesn't own.
  if (!IsLoaded(*copy)) return false;
  const std::int16_t link = s.imageLink;
  SetOwnedImage(s, std::move(copy));
  s.imageLink = link;
  return true;
}

void RenderObjSpin(ObjState& s, double angle) {
  if (!HoldsPicture(s) && !HoldsSourcePicture(s)) {
    // Nothing to turn (a tween of an object without a picture): only the angle is kept.
    s.spinAngle = angle;
    return;
  }
  if (angle != 0) {
    if (!HoldsSourcePicture(s)) {
      // The unrotated picture is kept, with its owner, as the source of every rotation.
      s.ownedSource = std::move(s.ownedImage);
      s.sourceImage = s.image;
      s.sourceLink = s.imageLink;
      s.image = nullptr;
      s.imageLink = kOwnChangedPicture;
    }
    auto turned = std::make_unique<ImageSurface>();
    const double whole = std::trunc(angle);
    // The whole degrees are reduced to less than one turn with the sign kept: -725.9 becomes -725,
    // then -5. spinAngle below still gets the full angle.
    const int degrees = static_cast<int>(std::fmod(whole, 360.0));
    if (RotateSurface(*s.sourceImage, *turned, degrees)) {
      SetOwnedImage(s, std::move(turned));
    } else {
      // A failed rotation leaves no picture to draw, but the source stays, so a later angle can
      // still be rendered.
      s.ownedImage.reset();
      s.image = nullptr;
    }
    s.imageLink = kOwnChangedPicture;
  } else if (HoldsSourcePicture(s)) {
    // Back at angle 0 the kept original returns with its owner and link, so no quality is lost to
    // rotating back.
    s.ownedImage = std::move(s.ownedSource);
    s.image = s.sourceImage;
    s.imageLink = s.sourceLink;
    s.sourceImage = nullptr;
    s.sourceLink = kOwnPicture;
  }
  s.spinAngle = angle;
}

OrbitShift OrbitShiftOf(std::int32_t x0, std::int32_t y0, std::int32_t cx, std::int32_t cy,
                        std::int32_t degrees) {
  // The minus sign makes positive degrees turn counter-clockwise where y grows downward: (100, 0)
  // about (0, 0) by 90 shifts by (-100, -100) and lands on (0, -100).
  const float theta = static_cast<float>(-static_cast<double>(degrees)) * 3.1415927f / 180.0f;
  const double c = std::cos(theta);
  const double sn = std::sin(theta);
  const double rx = double(x0) - cx;
  const double ry = double(y0) - cy;
  const double dx = std::trunc(c * rx - sn * ry + cx - x0);
  const double dy = std::trunc(sn * rx + c * ry + cy - y0);
  // Far outside any picture; kept inside 32 bits.
  constexpr double kLimit = 2147483647.0;
  return {static_cast<std::int32_t>(std::clamp(dx, -kLimit, kLimit)),
          static_cast<std::int32_t>(std::clamp(dy, -kLimit, kLimit))};
}

}  // namespace ruvo
