#include "graphics/display_object.h"

#include <algorithm>

namespace ruvo {
namespace {

void ResetTransform(ObjStateFields& s) {
  s.transformSrcX = s.transformSrcY = s.transformSrcW = s.transformSrcH = 0;
  s.transformAngle = 0;
  s.transformInterpolation = 2;
  s.transformChanged = 0;
}

// Ends the animations and tweens on the state and forgets its animation progress.
void ResetAnimations(ObjStateFields& s) {
  EndStateTweens(s.tween);
  ++s.tween.animationGen;
  s.pattern.patMode = 0;
  s.pattern.patCount = 0;
  s.pattern.patCurrent = 0;
  s.frameAnimation.aniWrapped = 0;
  s.frameAnimation.aniListEntry = 0;
  s.frameAnimation.aniListCounts = {};
  s.frameAnimation.aniListNames = {};
  ResetTransform(s);
}

// Releases the state's own pictures and forgets borrowed ones (and, after a move, the pointers to
// what the other state owns now).
void ReleasePictures(ObjState& s) {
  s.ownedSource.reset();
  s.ownedImage.reset();
  s.sourceImage = nullptr;
  s.image = nullptr;
  s.sourceLink = kOwnPicture;
  s.imageLink = kOwnPicture;
}

std::unique_ptr<ImageSurface> CloneOf(const ImageSurface* picture) {
  if (picture == nullptr || !IsLoaded(*picture)) return nullptr;
  auto clone = std::make_unique<ImageSurface>();
  CloneSurface(*clone, *picture);
  return clone;
}

}  // namespace

int OverhangOnScreen(std::int32_t overhang, std::int64_t destLength, std::int64_t srcLength) {
  const std::int64_t factor = srcLength == 0 ? 1 : destLength / srcLength;
  // Overhangs come from picture files: keep absurd ones from overflowing the rectangles.
  constexpr std::int64_t kLimit = 1 << 24;
  return static_cast<int>(std::clamp<std::int64_t>(overhang * factor, -kLimit, kLimit));
}

Tone ToneOf(const ObjStateFields& s) {
  return {s.lightR, s.lightG, s.lightB, s.valueR, s.valueG, s.valueB, s.saiR, s.saiG, s.saiB};
}

bool HasNeutralTone(const ObjStateFields& s) { return IsNeutralTone(ToneOf(s)); }

void SetOwnedImage(ObjState& s, std::unique_ptr<ImageSurface> picture) {
  s.ownedImage = std::move(picture);
  s.image = s.ownedImage.get();
  s.imageLink = kOwnPicture;
}

void SetOwnedSourceImage(ObjState& s, std::unique_ptr<ImageSurface> picture) {
  s.ownedSource = std::move(picture);
  s.sourceImage = s.ownedSource.get();
  s.sourceLink = kOwnPicture;
}

void BorrowImage(ObjState& s, ImageSurface& cgbPicture, std::int16_t cgbNo) {
  if (s.ownedImage != nullptr) ReleaseSurface(*s.ownedImage);
  s.ownedImage.reset();
  s.image = &cgbPicture;
  s.imageLink = cgbNo;
}

void ClearObjState(ObjState& s) {
  if (HoldsPicture(s)) {
    if (s.sourceImage != nullptr) s.spinAngle = 0;
    ReleasePictures(s);
    ResetAnimations(s);
  }
  ReleasePictures(s);
  s.fileName = {};
}

void ClearObjStateImage(ObjState& s) {
  if (s.sourceImage != nullptr) s.spinAngle = 0;
  ReleasePictures(s);
  BumpPropertyGenerations(s.tween);
  ResetTransform(s);
}

void DetachObjState(ObjState& s) {
  if (HoldsPicture(s)) {
    s.spinAngle = 0;
    ResetAnimations(s);
  }
  ReleasePictures(s);
  s.fileName = {};
}

void MoveObjState(ObjState& to, ObjState& from) {
  ClearObjState(to);
  static_cast<ObjStateFields&>(to) = from;
  to.ownedImage = std::move(from.ownedImage);
  to.ownedSource = std::move(from.ownedSource);
  DetachObjState(from);
}

void CloneObjState(ObjState& to, const ObjState& from) {
  ClearObjState(to);
  static_cast<ObjStateFields&>(to) = from;
  SetOwnedImage(to, CloneOf(from.image));
  SetOwnedSourceImage(to, CloneOf(from.sourceImage));
  // A copy of a CG buffer's picture is the state's own and no file brings it back: a save keeps it
  // with the state.
  if (from.imageLink < 0) {
    to.imageLink = from.imageLink;
  } else {
    to.imageLink = HoldsPicture(to) ? kOwnChangedPicture : kOwnPicture;
  }
}

bool GetObjScreenRect(platform::Rect& rect, const ObjStateFields& s) {
  rect = {};
  if (!HoldsPicture(s)) return false;
  const CgHeader& header = *s.image->header;
  const platform::Rect& dest = s.destRect;
  const platform::Rect& src = s.srcRect;
  const bool oneToOne =
      WideWidth(dest) == WideWidth(src) && WideHeight(dest) == WideHeight(src) && s.spinAngle == 0;
  // In 64 bits, then held inside the int range: the edges of script rectangles may lie anywhere.
  std::int64_t left = dest.left, top = dest.top, right = dest.right, bottom = dest.bottom;
  if (oneToOne) {
    left += header.originX;
    top += header.originY;
    right = left + StoredWidth(*s.image);
    bottom = top + StoredHeight(*s.image);
  }
  const std::int64_t mx = OverhangOnScreen(header.overhangX, WideWidth(dest), WideWidth(src)) + 1;
  const std::int64_t my = OverhangOnScreen(header.overhangY, WideHeight(dest), WideHeight(src)) + 1;
  rect = ClampedRect(left - mx, top - my, right + mx, bottom + my);
  return !oneToOne;
}

}  // namespace ruvo
