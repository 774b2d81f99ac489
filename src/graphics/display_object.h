// Display objects (the script's OBJ, the messages' layers): each has a `front` state, which is
// drawn, and a `back` state, which commands edit; the compositor commits the back over the front.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "graphics/animation_state.h"
#include "graphics/effects.h"
#include "graphics/image_surface.h"
#include "graphics/rect.h"
#include "graphics/tone.h"
#include "graphics/tween_state.h"

namespace ruvo {

// Owners of a state's picture (`imageLink`, `sourceLink`).
constexpr std::int16_t kOwnPicture = -1;  // the state owns its picture
constexpr std::int16_t kOwnChangedPicture =
    -2;  // the state owns a picture changed after it was made
// 0 and above: the pixels belong to that CG buffer and are only borrowed.

// Everything a state holds but the storage of the pictures it owns; copying it copies the
// properties and the picture pointers, never the pictures.
struct ObjStateFields {
  PatternAnimationState pattern;
  FrameAnimationState frameAnimation;
  std::int32_t transformSrcX = 0, transformSrcY = 0, transformSrcW = 0, transformSrcH = 0;
  double transformAngle = 0;
  std::uint8_t transformInterpolation = 2;
  std::uint16_t transformChanged = 0;
  std::uint8_t framePresented = 0;
  std::array<char, 260> fileName{};
  std::uint8_t isFramePack = 0;
  // The unrotated or untransformed picture `image` was rendered from; null when there is none.
  ImageSurface* sourceImage = nullptr;
  // The picture that is drawn: the state's own or a CG buffer's; the state holds a picture when it
  // points at a loaded surface.
  ImageSurface* image = nullptr;
  std::int16_t imageLink = kOwnPicture;
  std::int16_t sourceLink = kOwnPicture;
  platform::Rect destRect;  // where the picture is drawn on the screen
  platform::Rect srcRect;   // which part of it; another size than destRect scales
  std::uint8_t smoothZoom = 0;
  std::uint8_t alpha = 255;
  double spinAngle = 0;
  std::int16_t lightR = 0, lightG = 0, lightB = 0;
  std::int16_t valueR = 0, valueG = 0, valueB = 0;
  std::int16_t saiR = 100, saiG = 100, saiB = 100;
  ObjTweenState tween;
  platform::Rect drawDest;  // compositor scratch: destRect and srcRect widened by the overhang
  platform::Rect drawScr;
  std::uint8_t spinRenderPending = 0;
};

struct ObjState : ObjStateFields {
  // The storage of the pictures the state owns; `image` and `sourceImage` point into it then.
  std::unique_ptr<ImageSurface> ownedImage;
  std::unique_ptr<ImageSurface> ownedSource;
};

struct DisplayObject {
  std::uint8_t dirty = 0;
  std::uint8_t visibleNow = 0;
  std::uint8_t visibleRequested = 0;
  std::uint8_t visibleBefore = 0;
  std::uint8_t inTransition = 0;
  std::uint8_t groupLinked = 0;  // forms a group with the object before it
  std::uint8_t aniSkippable = 0;
  ObjState front;
  ObjState back;
  ObjEffectState effect;  // its clock is built with the object and stopped when it goes
  std::uint8_t drawnThisFrame = 0;
  platform::Rect backSourceClip, backClip, frontSourceClip, frontClip;
};

inline bool HoldsPicture(const ObjStateFields& s) {
  return s.image != nullptr && IsLoaded(*s.image);
}
inline bool HoldsSourcePicture(const ObjStateFields& s) {
  return s.sourceImage != nullptr && IsLoaded(*s.sourceImage);
}

Tone ToneOf(const ObjStateFields& s);
// Neutral: light and value 0, sai 100.
bool HasNeutralTone(const ObjStateFields& s);

// The right edges of both rectangles at their left edges + width (held inside the int range: a
// script may have put the left edge anywhere).
inline void SetStateWidth(ObjStateFields& s, int width) {
  s.destRect.right = ClampToInt(std::int64_t{s.destRect.left} + width);
  s.srcRect.right = ClampToInt(std::int64_t{s.srcRect.left} + width);
}

// Gives the state a picture of its own (replacing what it held), or borrows CG buffer `cgbNo`'s.
void SetOwnedImage(ObjState& s, std::unique_ptr<ImageSurface> picture);
void SetOwnedSourceImage(ObjState& s, std::unique_ptr<ImageSurface> picture);
void BorrowImage(ObjState& s, ImageSurface& cgbPicture, std::int16_t cgbNo);

// Empties a state: its own pictures are released, borrowed ones forgotten; the generations of its
// tweens and animations move on so that their workers end.
void ClearObjState(ObjState& s);
// The same release, for the pattern animation between two patterns: its own fields and generation
// stay.
void ClearObjStateImage(ObjState& s);
// Forgets the state's pictures after they were handed to the other state.
void DetachObjState(ObjState& s);
// `to` takes over `from` with its pictures; `from` is then detached.
void MoveObjState(ObjState& to, ObjState& from);
// `to` becomes a copy of `from` with independent copies of its pictures.
void CloneObjState(ObjState& to, const ObjState& from);

// How far a picture's overhang reaches on the screen when src is drawn at dest: overhang x
// (dest / src), integer division, the overhang itself for an empty src.
int OverhangOnScreen(std::int32_t overhang, std::int64_t destLength, std::int64_t srcLength);

// The screen rectangle a state's picture covers, grown by its overhang and one pixel; true when the
// picture is drawn scaled or rotated. Empty (and false) without a picture.
bool GetObjScreenRect(platform::Rect& rect, const ObjStateFields& s);

}  // namespace ruvo
