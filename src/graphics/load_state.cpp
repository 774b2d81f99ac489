/*
 * Readies one of a display object's two states for a new picture. SelectLoadState lets
 * ChooseLoadState pick the front or the back, marks the area of a picture it removes there as
 * dirty and returns the emptied state. ResetLoadedState then gives a filled state its defaults,
 * while LinkFirstPattern points a state at a CG buffer owned by the manager.
 */
#include "graphics/load_state.h"

namespace ruvo {
void InvalidateStatePicture(DisplayManager& m, const ObjStateFields& s) {
  platform::Rect covered;
  GetObjScreenRect(covered, s);
  InvalidateScreenRect(m, covered);
}

LoadTarget ChooseLoadState(const DisplayObject& o) {
  // Once the back holds a picture this test fails, so a further load goes to the back again and
  // replaces that picture.
  if (o.visibleNow != o.visibleBefore && !HoldsPicture(o.back) && HoldsPicture(o.front)) {
    return LoadTarget::Front;
  }
  return LoadTarget::Back;
}

ObjState& SelectLoadState(DisplayManager& m, DisplayObject& o, bool keepFront) {
  if (ChooseLoadState(o) == LoadTarget::Front) {
    // The rectangle is worked out from the state's own fields, so it must be marked before they
    // are cleared.
    InvalidateStatePicture(m, o.front);
    ClearObjState(o.front);
    return o.front;
  }
  if (HoldsPicture(o.back)) InvalidateStatePicture(m, o.back);
  if (!keepFront && o.visibleBefore == 0) ClearObjState(o.front);
  ClearObjState(o.back);
  return o.back;
}

void ResetLoadedState(ObjState& s, int width, int height, const SurfaceTransform* rendered) {
  s.srcRect = s.destRect = {0, 0, width, height};
  s.pattern.patMode = 0;
  s.pattern.patCount = 0;
  s.pattern.patWrapped = 0;
  s.alpha = 255;
  s.lightR = s.lightG = s.lightB = 0;
  s.valueR = s.valueG = s.valueB = 0;
  s.saiR = s.saiG = s.saiB = 100;
  s.smoothZoom = 0;
  s.tween.effectSpeed = 1.0;
  s.tween.effectPaused = 0;
  FrameAnimationState& ani = s.frameAnimation;
  ani.aniMode = 0;
  ani.aniFrame = 0;
  ani.aniWrapped = 0;
  ani.aniSpeedOffsetMs = 0;
  ani.aniSpeedFactor = 1.0;
  if (rendered != nullptr) {
    s.transformSrcX = rendered->srcX;
    s.transformSrcY = rendered->srcY;
    s.transformSrcW = rendered->srcWidth;
    s.transformSrcH = rendered->srcHeight;
    s.transformAngle = rendered->angleDegrees;
    s.transformInterpolation = static_cast<std::uint8_t>(rendered->interpolation);
  } else {
    s.transformSrcX = s.transformSrcY = 0;
    s.transformSrcW = width;
    s.transformSrcH = height;
    s.transformAngle = 0;
    s.transformInterpolation = 2;
  }
  s.transformChanged = 0;
  s.framePresented = 0;
  // Targets copy the values set above, so this block has to stay last. For a 640 x 480 picture
  // destRect and destTarget both end as {0, 0, 640, 480}, and with all counts 0 no tween is
  // pending.
  ObjTweenState& t = s.tween;
  t.destTarget = s.destRect;
  t.srcTarget = s.srcRect;
  t.alphaTarget = s.alpha;
  t.toneTarget = {s.lightR, s.lightG, s.lightB, s.valueR, s.valueG,
                  s.valueB, s.saiR,   s.saiG,   s.saiB};
  t.transformTarget = {s.transformSrcX, s.transformSrcY, s.transformSrcW, s.transformSrcH,
                       s.transformAngle};
  t.destTweenCount = t.srcTweenCount = t.alphaTweenCount = 0;
  t.toneTweenCount = t.spinTweenCount = t.transformTweenCount = 0;
}

void LinkFirstPattern(DisplayManager& m, ObjState& s, bool setRects) {
  const std::int16_t cgbNo = s.pattern.patEntries[0].cgbNo;
  if (cgbNo < 0 || cgbNo >= m.cgbCount) return;
  ImageSurface& picture = m.cgbArray[cgbNo].image;
  BorrowImage(s, picture, cgbNo);
  // An empty buffer is still borrowed, but the state keeps its former rectangles because there is
  // no header to read a size from.
  if (setRects && IsLoaded(picture))
    s.srcRect = s.destRect = {0, 0, picture.header->width, picture.header->height};
}

}  // namespace ruvo
