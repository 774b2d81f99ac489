// The object property commands: where an object's picture is drawn and which part of it, the
// scaling mode, opacity, tone, a solid recolouring, a transformed rendering of the picture's file,
// a rotation, and reading the position back. Each setter fetches its operands, checks the object
// number, marks the object changed, moves a front-only picture to the back and edits the back with
// its target copy; the next commit shows it.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "base/field_text.h"
#include "graphics/cg_header.h"
#include "graphics/display_manager.h"
#include "graphics/surface_transform.h"
#include "graphics/transformed_picture.h"
#include "graphics/tween_values.h"
#include "platform/codepage.h"
#include "script/cg_folder_picture.h"
#include "script/command_registry.h"
#include "script/commands/command_families.h"
#include "script/commands/effect_command_support.h"
#include "script/commands/object_property_support.h"
#include "script/commands/picture_command_support.h"
#include "script/operands.h"

namespace ruvo {
namespace {

using platform::Rect;

// The setter commands: the object number, then N value operands handed to `Change` with the back
// state.
template <std::size_t N, void (*Change)(ObjState&, const PropertyValues&)>
void Setter(ScriptVm& vm) {
  const std::uint16_t n = FetchNumber16(vm);
  PropertyValues v{};
  for (std::size_t i = 0; i < N; ++i) v[i] = FetchInt(vm);
  UnderDrawLock(vm, [&] {
    ScriptErrorText error = CheckObjNumber(vm.engine.displayManager, n);
    if (!error.empty()) return error;
    Change(*BeginObjectChange(vm.engine.displayManager, n), v);
    return error;
  });
  if (n < vm.engine.displayManager.objCount) RestartObjectAnimations(vm.engine, n, false);
}

// ObjReColor: the part of the picture inside srcRect painted one colour, the mask kept. A picture
// borrowed from a CG buffer is copied first: the buffer and other objects showing it keep theirs.
void ObjReColor(ScriptVm& vm) {
  const std::uint16_t n = FetchNumber16(vm);
  const std::uint32_t r = static_cast<std::uint8_t>(FetchInt(vm));
  const std::uint32_t g = static_cast<std::uint8_t>(FetchInt(vm));
  const std::uint32_t b = static_cast<std::uint8_t>(FetchInt(vm));
  UnderDrawLock(vm, [&] {
    DisplayManager& m = vm.engine.displayManager;
    ScriptErrorText error = CheckObjNumber(m, n);
    if (!error.empty()) return error;
    MarkObjectChanged(m, n);
    MoveFrontToBack(m, n);
    ObjState& s = m.objArray[n].back;
    if (!MakePictureOwn(s)) return error;
    FillSurfaceRect(*s.image, s.srcRect, (r << 16) | (g << 8) | b);
    s.imageLink = kOwnChangedPicture;
    return error;
  });
}

// The state ObjTrans and ObjTransReSize render anew: the back when it holds a picture (or will,
// once the front's moves over), else the front.
const ObjState& SourceStateOf(const DisplayObject& o) {
  return HoldsPicture(o.back) || !HoldsPicture(o.front) ? o.back : o.front;
}

struct RenderSource {
  bool loaded = false;
  // The object plays a frame pack: its playback starts again after the rendering, rendering
  // every frame it shows through the new transform.
  bool playsFramePack = false;
};

// Loads the picture a rendering starts from, before drawLock is taken: the state's current frame
// when the object shows a frame pack, else its image file (always the image file with
// `imageFileOnly`).
RenderSource LoadRenderSource(ScriptVm& vm, std::uint16_t n, ImageSurface& out,
                              bool imageFileOnly) {
  std::string file;
  std::int32_t frame = 0;
  bool framePack = false, playing = false;
  {
    CountedLockHold hold(vm.engine.drawLock);
    const DisplayObject& o = vm.engine.displayManager.objArray[n];
    const ObjState& s = SourceStateOf(o);
    file = std::string(FieldText(s.fileName));
    frame = s.frameAnimation.aniFrame;
    for (const ObjState* state : {&o.back, &o.front}) {
      if (!HoldsPicture(*state)) continue;
      framePack = framePack || state->isFramePack != 0;
      playing = playing || state->frameAnimation.aniMode != 0;
    }
  }
  framePack = framePack && !imageFileOnly;
  RenderSource r;
  r.playsFramePack = framePack && playing;
  if (file.empty()) return r;
  r.loaded = framePack ? LoadAnimationFolderFrame(vm.engine, file, frame, out)
                       : LoadCgFolderPicture(vm.engine, file, out);
  return r;
}

bool SideFits(std::int64_t side) { return side >= 1 && side <= kMaxPictureSide; }

// Renders `source` by `t` into the state's picture; the picture is kept when that fails.
bool RenderInto(ObjState& s, const ImageSurface& source, const SurfaceTransform& t) {
  const RotatedSize turned = RotatedSizeOf(t.width, t.height, t.angleDegrees);
  if (!SideFits(turned.width) || !SideFits(turned.height)) return false;
  auto rendered = std::make_unique<ImageSurface>();
  int w = 0, h = 0;
  if (!RenderTransformedPicture(source, t, *rendered, w, h)) return false;
  SetOwnedImage(s, std::move(rendered));
  s.imageLink = kOwnChangedPicture;
  return true;
}

// The transform a rendering command asks for: its fields, written into the state before the
// rendering.
struct RenderRequest {
  TransformTarget fields;
  std::uint8_t mode = 0;
};

// What the rendering commands share: the number checked (reported outside the objects), the
// picture's file loaded before drawLock, then under the lock the object marked changed, its
// screen area invalidated, the transform fields written and `render` run with the back and the
// loaded file picture (null when it did not load).
template <class Render>
void RenderFromFile(ScriptVm& vm, std::uint16_t n, const RenderRequest& r, bool imageFileOnly,
                    Render&& render) {
  if (ScriptErrorText error = CheckObjNumber(vm.engine.displayManager, n); !error.empty()) {
    ReportScriptError(vm, error);
    return;
  }
  ImageSurface source;
  const RenderSource from = LoadRenderSource(vm, n, source, imageFileOnly);
  {
    CountedLockHold hold(vm.engine.drawLock);
    DisplayManager& m = vm.engine.displayManager;
    ObjState& s = *BeginObjectChange(m, n);
    InvalidateObjState(m, s);
    const TransformTarget& f = r.fields;
    s.transformSrcX = f.x, s.transformSrcY = f.y, s.transformSrcW = f.w, s.transformSrcH = f.h;
    s.transformAngle = f.angle;
    s.transformInterpolation = r.mode;
    s.tween.transformTarget = f;
    s.imageLink = kOwnChangedPicture;
    render(s, from.loaded ? &source : nullptr);
  }
  // Whether or not the frame loaded: the playback renders its frames through the transform.
  if (from.playsFramePack) RestartObjectAnimations(vm.engine, n, false);
}

// ObjTrans: the picture rendered anew from its file (or the current frame of its frame pack)
// through (x, y, w, h), at that picture's own size, turned by the angle. srcRect and destRect
// stay.
void ObjTrans(ScriptVm& vm) {
  const std::uint16_t n = FetchNumber16(vm);
  RenderRequest r;
  r.fields.x = FetchInt(vm);
  r.fields.y = FetchInt(vm);
  r.fields.w = std::max(FetchInt(vm), 1);
  r.fields.h = std::max(FetchInt(vm), 1);
  r.fields.angle = FetchInt(vm);
  r.mode = static_cast<std::uint8_t>(FetchInt(vm));
  RenderFromFile(vm, n, r, false, [&](ObjState& s, const ImageSurface* source) {
    if (source == nullptr) return;
    const TransformTarget& f = r.fields;
    RenderInto(
        s, *source,
        {source->header->width, source->header->height, f.x, f.y, f.w, f.h, f.angle, r.mode});
  });
}

// ObjTransReSize: the whole file picture rendered at w x h and turned; both rectangles take the
// new size, destRect keeping its top-left.
void ObjTransReSize(ScriptVm& vm) {
  const std::uint16_t n = FetchNumber16(vm);
  RenderRequest r;
  const std::int32_t w = r.fields.w = std::max(FetchInt(vm), 1);
  const std::int32_t h = r.fields.h = std::max(FetchInt(vm), 1);
  r.fields.angle = FetchInt(vm);
  r.mode = static_cast<std::uint8_t>(FetchInt(vm));
  RenderFromFile(vm, n, r, true, [&](ObjState& s, const ImageSurface* source) {
    if (source == nullptr || !SideFits(w) || !SideFits(h)) return;
    const SurfaceTransform t{w,
                             h,
                             0,
                             0,
                             static_cast<int>(source->header->width),
                             static_cast<int>(source->header->height),
                             r.fields.angle,
                             r.mode};
    if (!RenderInto(s, *source, t)) return;
    SetObjRect(s, ObjRectKind::Scr, {0, 0, w, h});
    SetObjRect(s, ObjRectKind::Dest,
               {s.destRect.left, s.destRect.top, AddWrapped(s.destRect.left, w),
                AddWrapped(s.destRect.top, h)});
  });
}

ScriptErrorText SpinWithoutPictureText(std::uint16_t n) {
  return platform::FromUtf8("画像の設定されていないレイヤー「" + std::to_string(n) +
                            "」に対して回転処理を実行しました");
}

// ObjSpin: the picture turned to the angle from its unrotated picture; 0 brings that back.
void ObjSpin(ScriptVm& vm) {
  const std::uint16_t n = FetchNumber16(vm);
  const std::int32_t angle = FetchInt(vm);
  UnderDrawLock(vm, [&] {
    DisplayManager& m = vm.engine.displayManager;
    ScriptErrorText error = CheckObjNumber(m, n);
    if (!error.empty()) return error;
    ObjState& s = *BeginObjectChange(m, n);
    if (!HoldsPicture(s) && !HoldsSourcePicture(s)) return SpinWithoutPictureText(n);
    InvalidateObjState(m, s);
    RenderObjSpin(s, angle);
    s.tween.spinTarget = angle;
    return error;
  });
}

// The position the object is drawn at: the front's while only the front holds a picture.
void GetObjPos(ScriptVm& vm) {
  const std::uint16_t n = FetchNumber16(vm);
  std::int32_t& x = FetchIntRef(vm);
  std::int32_t& y = FetchIntRef(vm);
  UnderDrawLock(vm, [&] {
    ScriptErrorText error = CheckObjNumber(vm.engine.displayManager, n);
    if (!error.empty()) return error;
    const DisplayObject& o = vm.engine.displayManager.objArray[n];
    const ObjState& s = !HoldsPicture(o.back) && HoldsPicture(o.front) ? o.front : o.back;
    x = s.destRect.left;
    y = s.destRect.top;
    return error;
  });
}

}  // namespace

void RegisterObjectPropertyCommands(CommandRegistry& r) {
  using namespace property_change;
  r.Family(CommandFamily::ObjectProperty, {{"ObjPosDest", Setter<2, PosDest>},
                                           {"ObjPosDestOffset", Setter<2, PosDestOffset>},
                                           {"ObjPosScr", Setter<2, PosScr>},
                                           {"ObjPosScrOffset", Setter<2, PosScrOffset>},
                                           {"ObjSizDest", Setter<2, SizDest>},
                                           {"ObjSizDestOffset", Setter<2, SizDestOffset>},
                                           {"ObjSizScr", Setter<2, SizScr>},
                                           {"ObjSizScrOffset", Setter<2, SizScrOffset>},
                                           {"ObjSiz", Setter<2, Siz>},
                                           {"ObjSizOffset", Setter<2, SizOffset>},
                                           {"ObjRectDest", Setter<4, RectDest>},
                                           {"ObjRectDestOffset", Setter<4, RectDestOffset>},
                                           {"ObjRectScr", Setter<4, RectScr>},
                                           {"ObjRectScrOffset", Setter<4, RectScrOffset>},
                                           {"ObjRect", Setter<4, RectBoth>},
                                           {"ObjRectOffset", Setter<4, RectOffsetBoth>},
                                           {"ObjZoomMode", Setter<1, ZoomMode>},
                                           {"ObjAlpha", Setter<1, Alpha>},
                                           {"ObjColor", Setter<9, Color>},
                                           {"ObjValue", Setter<3, Value>},
                                           {"ObjLight", Setter<3, Light>},
                                           {"ObjSai", Setter<3, Sai>},
                                           {"ObjSpin", ObjSpin},
                                           {"GetObjPos", GetObjPos},
                                           {"ObjReColor", ObjReColor},
                                           {"ObjTrans", ObjTrans},
                                           {"ObjTransReSize", ObjTransReSize}});
}

}  // namespace ruvo
