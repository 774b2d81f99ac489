// Object drawing of a frame. A group is an object and the following objects linked to it (during a
// full-screen transition every object stands alone). A group whose change is drawn through the work
// surface (a new back state, a tween, an object effect, a fade-out) composes the new picture there
// and blends it onto the frame by the head's effect.
#include "graphics/blit.h"
#include "graphics/compositor.h"
#include "platform/frame_pixels.h"

namespace ruvo {
namespace {

using platform::IntersectRects;
using platform::IsEmptyRect;
using platform::Rect;
using platform::UniteRects;

// One state of an object with the clips the frame draws it through.
struct StateView {
  ObjState& state;
  Rect& clip;
  Rect& sourceClip;
};
StateView Front(DisplayObject& o) { return {o.front, o.frontClip, o.frontSourceClip}; }
StateView Back(DisplayObject& o) { return {o.back, o.backClip, o.backSourceClip}; }

Rect Draw(ImageSurface& target, const StateView& v) {
  return DrawObjState(target, v.state, v.clip, v.sourceClip);
}

bool HasEffectOrFrontTweens(const DisplayObject& o) {
  return o.effect.kind != EF_KIND_NONE || o.front.tween.runningTweens != 0;
}

// The front being tweened is drawn into the work surface with the back.
bool FrontTweened(const DisplayObject& o) {
  return o.front.tween.runningTweens != 0 && o.effect.kind == EF_KIND_NONE && HoldsPicture(o.front);
}

// The back takes the front's place; the back is left empty.
void CommitBack(DisplayObject& o) { MoveObjState(o.front, o.back); }

// Where a state meets the dirty rectangle: the clip on the screen and the part of the picture.
bool ClipState(const DisplayManager& m, const StateView& v) {
  v.clip = v.sourceClip = {};
  if (!HoldsPicture(v.state)) return false;
  Rect covered;
  GetObjScreenRect(covered, v.state);
  if (IsEmptyRect(IntersectRects(covered, m.dirtyRect))) return false;
  const ObjState& s = v.state;
  v.clip = IntersectRects(m.dirtyRect, s.drawDest);
  const std::int64_t dx = std::int64_t{s.drawScr.left} - s.drawDest.left;
  const std::int64_t dy = std::int64_t{s.drawScr.top} - s.drawDest.top;
  v.sourceClip =
      ClampedRect(v.clip.left + dx, v.clip.top + dy, v.clip.right + dx, v.clip.bottom + dy);
  return true;
}

void UnlinkFollowers(DisplayManager& m, int head, int last, bool settleVisibility) {
  for (int k = head + 1; k <= last; ++k) {
    DisplayObject& o = m.objArray[k];
    o.groupLinked = 0;
    if (settleVisibility) o.visibleBefore = o.visibleNow;
  }
}

void CopyArea(ImageSurface& to, const ImageSurface& from, const Rect& area) {
  if (!IsEmptyRect(area)) BlitCopyRect(to, area.left, area.top, from, area);
}

// A group of one object, or any object during a transition.
void DrawSingle(DisplayManager& m, DisplayObject& o, bool transition, bool active) {
  ImageSurface& frame = *m.frameSurface;
  ImageSurface& work = *m.workSurface;
  o.inTransition = 1;
  bool commitAsActive = false;
  if (!HoldsPicture(o.back) && HasEffectOrFrontTweens(o) && o.visibleNow && !o.visibleBefore) {
    // Appearing through its effect: the picture is drawn as the new one.
    MoveObjState(o.back, o.front);
    o.backClip = o.frontClip;
    o.backSourceClip = o.frontSourceClip;
    commitAsActive = active;
  }

  bool frontInWork = false;
  bool toCommit = transition;
  if (HoldsPicture(o.back) && o.visibleNow) {
    m.groupUsesWork = 1;
    if (!transition) {
      // The work surface starts with what lies below.
      m.groupRect = UniteRects(o.frontClip, o.backClip);
      CopyArea(work, frame, m.groupRect);
    }
    if (FrontTweened(o)) {
      m.frameDrawnRect = UniteRects(m.frameDrawnRect, Draw(work, Front(o)));
      frontInWork = true;
    }
    m.groupRect = Draw(work, Back(o));
    m.frameDrawnRect = UniteRects(m.frameDrawnRect, m.groupRect);
  } else if (transition && HoldsPicture(o.front) && o.visibleNow) {
    m.groupRect = Draw(work, Front(o));
    m.frameDrawnRect = UniteRects(m.frameDrawnRect, m.groupRect);
  }

  if (!transition) {
    if (HoldsPicture(o.front) && !frontInWork) {
      if (!o.visibleNow) {
        // Fading out: the work surface gets what lies below the picture.
        CopyArea(work, frame, o.frontClip);
        m.groupUsesWork = 1;
      }
      const Rect drawn = Draw(frame, Front(o));
      m.groupFrontRect = UniteRects(m.groupFrontRect, drawn);
      m.frameDrawnRect = UniteRects(m.frameDrawnRect, drawn);
    }
    toCommit = m.groupUsesWork != 0;
  }
  const bool backDue = HoldsPicture(o.back) && !HasEffectOrFrontTweens(o);
  if (toCommit && (backDue || commitAsActive)) CommitBack(o);
}

// An active group of several objects, outside transitions.
void DrawSeveral(DisplayManager& m, int head, int last) {
  ImageSurface& frame = *m.frameSurface;
  ImageSurface& work = *m.workSurface;
  const bool headChanging = HasEffectOrFrontTweens(m.objArray[head]);
  m.groupUsesWork = 1;
  CopyWholeImage(work, frame);
  std::vector<std::uint8_t> appearing(static_cast<std::size_t>(last - head + 1), 0);
  for (int k = head; k <= last; ++k) {
    DisplayObject& o = m.objArray[k];
    if (!o.drawnThisFrame) continue;
    o.inTransition = 1;
    if (HoldsPicture(o.front) && !HoldsPicture(o.back) && headChanging && o.visibleNow) {
      if (o.visibleBefore) {
        CloneObjState(o.back, o.front);
      } else {
        MoveObjState(o.back, o.front);
        appearing[k - head] = 1;
      }
      o.backClip = o.frontClip;
      o.backSourceClip = o.frontSourceClip;
    }
    if (HoldsPicture(o.back) && o.visibleNow) {
      if (o.front.tween.runningTweens != 0 && HoldsPicture(o.front)) {
        m.frameDrawnRect = UniteRects(m.frameDrawnRect, Draw(work, Front(o)));
      }
      const Rect drawn = Draw(work, Back(o));
      m.frameDrawnRect = UniteRects(m.frameDrawnRect, drawn);
      m.groupRect = UniteRects(m.groupRect, drawn);
    }
  }
  for (int k = head; k <= last; ++k) {
    DisplayObject& o = m.objArray[k];
    if (!o.drawnThisFrame || !HoldsPicture(o.front)) continue;
    const Rect drawn = Draw(frame, Front(o));
    m.frameDrawnRect = UniteRects(m.frameDrawnRect, drawn);
    m.groupFrontRect = UniteRects(m.groupFrontRect, drawn);
  }
  // Members that appeared through the head's effect go back to the front at once, as a single
  // object does; the others wait for the effect to end.
  for (int k = head; k <= last; ++k) {
    DisplayObject& o = m.objArray[k];
    if (!o.drawnThisFrame) continue;
    if ((HoldsPicture(o.back) && !headChanging) || appearing[k - head]) CommitBack(o);
  }
}

// A blit that reports every pixel replaced (or nothing left to draw) ends the head's effect.
void CompleteWhenReplaced(DisplayManager& m, int head, int last) {
  if (m.blitStatus != blit_status::kReplaced && m.blitStatus != blit_status::kEmptyArea) return;
  m.objArray[head].effect.progress = 255;
  UnlinkFollowers(m, head, last, false);
}

// Blends what the group composed in the work surface onto the frame, by the head's effect.
void BlitGroup(DisplayManager& m, int head, int last) {
  m.groupUsesWork = 0;
  m.groupRect = UniteRects(m.groupRect, m.groupFrontRect);
  const Rect r = m.groupRect;
  DisplayObject& h = m.objArray[head];
  ImageSurface& frame = *m.frameSurface;
  const ImageSurface& work = *m.workSurface;
  const BlitReport report{nullptr, &m.blitStatus};
  const ObjEffectState& e = h.effect;
  const MaskTransition byMask{&MaskOfSlot(m, e.maskNo), e.maskX, e.maskY, e.maskSharpness,
                              e.progress};
  switch (e.kind) {
    case EF_KIND_ALPHA:
      BlitAlpha(frame, r.left, r.top, work, r, e.progress, report);
      CompleteWhenReplaced(m, head, last);
      m.effectBlitDrawn = 1;
      break;
    case EF_KIND_MSK:
      BlitMask(frame, r.left, r.top, work, r, byMask, report);
      CompleteWhenReplaced(m, head, last);
      m.effectBlitDrawn = 1;
      break;
    case EF_KIND_PROG:
      if (e.maskNo >= 0 && e.maskNo < m.mskCount && IsLoaded(m.maskSlots[e.maskNo].maskImage)) {
        BlitMask(frame, r.left, r.top, work, r, byMask, report);
      } else {
        BlitAlpha(frame, r.left, r.top, work, r, e.progress, report);
      }
      m.effectBlitDrawn = 1;
      break;
    default:
      CopyArea(frame, work, r);
      h.visibleBefore = h.visibleNow;
      UnlinkFollowers(m, head, last, true);
      break;
  }
}

// A group with nothing to show: its members leave the change they took part in.
void SettleInactive(DisplayManager& m, int head, int last, bool transition) {
  for (int k = head; k <= last; ++k) {
    DisplayObject& o = m.objArray[k];
    if (!o.inTransition) continue;
    o.visibleBefore = 0;
    o.inTransition = 0;
    if (HoldsPicture(o.back)) CommitBack(o);
    if (transition) m.frameDrawnRect = UniteRects(m.frameDrawnRect, o.frontClip);
  }
}

void DrawGroup(DisplayManager& m, int head, int last, bool transition) {
  bool active = false;
  bool met = false;
  for (int k = head; k <= last; ++k) {
    DisplayObject& o = m.objArray[k];
    if (o.visibleNow || (o.inTransition && HasEffectOrFrontTweens(o))) active = true;
    o.drawnThisFrame = 0;
    o.frontClip = o.frontSourceClip = o.backClip = o.backSourceClip = {};
    if (!o.visibleNow && !o.inTransition) continue;
    const bool front = ClipState(m, Front(o));
    const bool back = ClipState(m, Back(o));
    if (front || back) o.drawnThisFrame = 1, met = true;
  }
  if (!met) return;
  m.groupFrontRect = m.groupRect = {};
  if (transition || (active && head == last)) {
    DrawSingle(m, m.objArray[head], transition, active);
  } else if (active) {
    DrawSeveral(m, head, last);
  }
  if (!transition && m.groupUsesWork) BlitGroup(m, head, last);
  if (!active) SettleInactive(m, head, last, transition);
  DisplayObject& tail = m.objArray[last];
  if (tail.effect.runningEffects == 0) tail.visibleBefore = tail.visibleNow;
}

}  // namespace

Rect DrawObjState(ImageSurface& target, const ObjState& s, const Rect& clip,
                  const Rect& sourceClip) {
  Rect drawn;
  if (!HoldsPicture(s) || IsEmptyRect(clip)) return drawn;
  const ImageSurface& picture = *s.image;
  const BlitReport report{&drawn, nullptr};
  const bool neutral = HasNeutralTone(s);
  const Tone tone = ToneOf(s);
  Rect covered;
  if (GetObjScreenRect(covered, s)) {
    if (s.smoothZoom && !neutral) {
      BlitSmoothTone(target, s.drawDest, picture, s.drawScr, s.alpha, tone, ToneStage::Source,
                     &clip, report);
    } else if (s.smoothZoom) {
      BlitSmooth(target, s.drawDest, picture, s.drawScr, s.alpha, &clip, report);
    } else if (!neutral) {
      BlitScaledTone(target, s.drawDest, picture, s.drawScr, s.alpha, tone, ToneStage::Source,
                     &clip, report);
    } else {
      BlitScaled(target, s.drawDest, picture, s.drawScr, s.alpha, &clip, report);
    }
  } else if (neutral && !HasMask(picture) && s.alpha == 255) {
    BlitCopyRect(target, clip.left, clip.top, picture, sourceClip, report);
  } else if (neutral) {
    BlitAlpha(target, clip.left, clip.top, picture, sourceClip, s.alpha, report);
  } else {
    BlitTone(target, clip.left, clip.top, picture, sourceClip, s.alpha, tone, ToneStage::Source,
             report);
  }
  return drawn;
}

const MaskImage& MaskOfSlot(const DisplayManager& m, int maskNo) {
  static const MaskImage none;
  if (maskNo < 0 || maskNo >= m.mskCount || m.maskSlots == nullptr) return none;
  return m.maskSlots[maskNo].maskImage;
}

void DrawObjectGroups(DisplayManager& m) {
  const bool transition = m.transitionKind != kNoTransition;
  const int top = std::min(m.topObj, m.objCount - 1);
  for (int head = 0; head <= top;) {
    int last = head;
    while (!transition && last < top && m.objArray[last + 1].groupLinked) ++last;
    DrawGroup(m, head, last, transition);
    head = last + 1;
  }
}

}  // namespace ruvo
