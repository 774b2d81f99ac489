// The CG-buffer commands: loading pictures into the script's numbered CG buffers, copying the
// pictures of objects and of other buffers into them (also scaled, cropped and turned), releasing
// them.
//
// A state linked to a CG buffer borrows the buffer's picture record, not its pixels: it always
// shows what the buffer holds now. Loading or copying another picture into the buffer re-links it
// to the new picture (drawn at the state's rectangles as they are), emptying the buffer leaves it
// without a picture; it never points at freed pixels.
#include "base/field_text.h"
#include "graphics/display_manager.h"
#include "graphics/load_state.h"
#include "graphics/transformed_picture.h"
#include "platform/codepage.h"
#include "script/cg_folder_picture.h"
#include "script/command_registry.h"
#include "script/commands/command_families.h"
#include "script/commands/picture_command_support.h"
#include "script/operands.h"

namespace ruvo {
namespace {

// Buffer n takes `picture` (replacing and freeing what it held) and the name that goes with it.
void StoreInBuffer(DisplayManager& m, std::uint16_t n, ImageSurface&& picture,
                   std::string_view name) {
  UnlinkCgBuffer(m, n);
  CgBuffer& b = CgBufferAt(m, n);
  b.image = std::move(picture);
  platform::CopyToField(b.name.data(), b.name.size(), name);
}

// The states linked to buffer n are emptied (a shown object also hides at the next commit), then
// the buffer.
void ReleaseBuffer(DisplayManager& m, std::uint16_t n) {
  CgBuffer& b = CgBufferAt(m, n);
  if (IsLoaded(b.image)) {
    for (int i = 0; i < m.objCount; ++i) {
      DisplayObject& o = m.objArray[i];
      for (ObjState* s : {&o.front, &o.back}) {
        if (s->imageLink != n) continue;
        if (o.visibleNow) {
          MarkObjectChanged(m, i);
          InvalidateStatePicture(m, *s);
          o.visibleRequested = 0;
        }
        ClearObjState(*s);
      }
    }
  }
  ReleaseSurface(b.image);
  b.name = {};
}

void LoadCgb(ScriptVm& vm) {
  const std::uint16_t n = FetchNumber16(vm);
  StrBuffer file;
  FetchStr(vm, file);
  const std::string_view name = BufferText(file);
  if (ScriptErrorText error = CheckCgbNumber(vm.engine.displayManager, n); !error.empty()) {
    ReportScriptError(vm, error);
    return;
  }
  // Decoded before drawLock is taken: the paint thread goes on meanwhile.
  ImageSurface picture;
  const bool loaded = LoadCgFolderPicture(vm.engine, name, picture);
  UnderDrawLock(vm, [&] {
    if (!loaded) {
      // The buffer is left empty and keeps its old name.
      UnlinkCgBuffer(vm.engine.displayManager, n);
      ReleaseSurface(CgBufferAt(vm.engine.displayManager, n).image);
      return UnreadableImageText(name);
    }
    StoreInBuffer(vm.engine.displayManager, n, std::move(picture), name);
    return ScriptErrorText();
  });
}

// The back's picture when the back holds one, else the front's, with its file name.
void ObjCopyToCgb(ScriptVm& vm) {
  const std::uint16_t n = FetchNumber16(vm);
  const std::uint16_t obj = FetchNumber16(vm);
  UnderDrawLock(vm, [&] {
    ScriptErrorText error = FirstError({CheckCgbNumber(vm.engine.displayManager, n),
                                        CheckObjNumber(vm.engine.displayManager, obj)});
    if (!error.empty()) return error;
    const DisplayObject& o = vm.engine.displayManager.objArray[obj];
    UnlinkCgBuffer(vm.engine.displayManager, n);
    const ObjState* s = HoldsPicture(o.back) ? &o.back : HoldsPicture(o.front) ? &o.front : nullptr;
    if (s == nullptr) return error;
    // A copy first: the state may show this very buffer's picture.
    ImageSurface copy;
    CloneSurface(copy, *s->image);
    StoreInBuffer(vm.engine.displayManager, n, std::move(copy), FieldText(s->fileName));
    return error;
  });
}

// Renders the back's decoded picture (else the front's) into the buffer; the state remembers the
// transform and its frame animation stops.
void ObjCopyToCgbTransformed(ScriptVm& vm) {
  const std::uint16_t n = FetchNumber16(vm);
  const std::uint16_t obj = FetchNumber16(vm);
  const TransformOperands t = FetchTransformOperands(vm);
  UnderDrawLock(vm, [&] {
    ScriptErrorText error = FirstError({CheckCgbNumber(vm.engine.displayManager, n),
                                        CheckObjNumber(vm.engine.displayManager, obj)});
    if (!error.empty()) return error;
    DisplayObject& o = vm.engine.displayManager.objArray[obj];
    ObjState* s = HoldsDecodedPicture(o.back)    ? &o.back
                  : HoldsDecodedPicture(o.front) ? &o.front
                                                 : nullptr;
    if (s == nullptr) return EmptyOrUnsupportedObjectText(obj);
    UnlinkCgBuffer(vm.engine.displayManager, n);
    ImageSurface rendered;
    int width = 0, height = 0;
    if (!t.renderable ||
        !RenderTransformedPicture(*s->image, t.transform, rendered, width, height)) {
      ReleaseSurface(CgBufferAt(vm.engine.displayManager, n).image);
      return error;
    }
    const std::string pictureName = s->image->name;
    StoreInBuffer(vm.engine.displayManager, n, std::move(rendered), pictureName);
    FrameAnimationState& ani = s->frameAnimation;
    ani.aniMode = 0;
    ani.aniFrame = 0;
    ani.aniWrapped = 0;
    ani.aniSpeedOffsetMs = 0;
    ani.aniSpeedFactor = 1.0;
    s->transformSrcX = t.transform.srcX;
    s->transformSrcY = t.transform.srcY;
    s->transformSrcW = t.transform.srcWidth;
    s->transformSrcH = t.transform.srcHeight;
    s->transformAngle = t.transform.angleDegrees;
    s->transformInterpolation = static_cast<std::uint8_t>(t.transform.interpolation);
    s->transformChanged = 0;
    s->framePresented = 0;
    return error;
  });
}

void CgbCopyToCgb(ScriptVm& vm) {
  const std::uint16_t d = FetchNumber16(vm);
  const std::uint16_t s = FetchNumber16(vm);
  UnderDrawLock(vm, [&] {
    ScriptErrorText error = FirstError(
        {CheckCgbNumber(vm.engine.displayManager, d), CheckCgbNumber(vm.engine.displayManager, s)});
    if (!error.empty()) return error;
    if (!IsLoaded(CgBufferAt(vm.engine.displayManager, s).image)) return EmptyCgbText(s);
    ImageSurface copy;
    CloneSurface(copy, CgBufferAt(vm.engine.displayManager, s).image);
    const std::array<char, 260> name = CgBufferAt(vm.engine.displayManager, s).name;
    StoreInBuffer(vm.engine.displayManager, d, std::move(copy), FieldText(name));
    return error;
  });
}

void CgbCopyToCgbTransformed(ScriptVm& vm) {
  const std::uint16_t d = FetchNumber16(vm);
  const std::uint16_t s = FetchNumber16(vm);
  const TransformOperands t = FetchTransformOperands(vm);
  UnderDrawLock(vm, [&] {
    ScriptErrorText error = FirstError(
        {CheckCgbNumber(vm.engine.displayManager, d), CheckCgbNumber(vm.engine.displayManager, s)});
    if (!error.empty()) return error;
    const ImageSurface& source = CgBufferAt(vm.engine.displayManager, s).image;
    if (!IsLoaded(source) || !IsDecodedSurface(source)) return EmptyOrUnsupportedCgbText(s);
    UnlinkCgBuffer(vm.engine.displayManager, d);
    ImageSurface rendered;
    int width = 0, height = 0;
    if (!t.renderable || !RenderTransformedPicture(source, t.transform, rendered, width, height)) {
      ReleaseSurface(CgBufferAt(vm.engine.displayManager, d).image);
      return error;
    }
    const std::array<char, 260> name = CgBufferAt(vm.engine.displayManager, s).name;
    StoreInBuffer(vm.engine.displayManager, d, std::move(rendered), FieldText(name));
    return error;
  });
}

void ReleaseCgb(ScriptVm& vm) {
  const std::uint16_t n = FetchNumber16(vm);
  UnderDrawLock(vm, [&] {
    ScriptErrorText error = CheckCgbNumber(vm.engine.displayManager, n);
    if (error.empty()) ReleaseBuffer(vm.engine.displayManager, n);
    return error;
  });
}

// Buffers min(a, b) to max(a, b) - 1.
void ReleaseCgbRange(ScriptVm& vm) {
  const std::uint16_t a = FetchNumber16(vm);
  const std::uint16_t b = FetchNumber16(vm);
  UnderDrawLock(vm, [&] {
    ScriptErrorText error = FirstError(
        {CheckCgbNumber(vm.engine.displayManager, a), CheckCgbNumber(vm.engine.displayManager, b)});
    if (!error.empty()) return error;
    for (std::uint16_t n = std::min(a, b); n < std::max(a, b); ++n)
      ReleaseBuffer(vm.engine.displayManager, n);
    return error;
  });
}

}  // namespace

void RegisterCgBufferCommands(CommandRegistry& r) {
  r.Family(CommandFamily::Display, {{"LoadCGB", LoadCgb},
                                    {"OBJCopyToCGB", ObjCopyToCgb, 0x0D04},
                                    {"CGBCopyToCGB", CgbCopyToCgb, 0x0D05},
                                    {"ReleaseCGB", ReleaseCgb},
                                    {"ReleaseCGBRange", ReleaseCgbRange},
                                    {"OBJCopyToCGB", ObjCopyToCgbTransformed, 0x0D4C},
                                    {"CGBCopyToCGB", CgbCopyToCgbTransformed, 0x0D4D}});
}

}  // namespace ruvo
