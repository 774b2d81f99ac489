// The object-loading commands: a picture into a display object from an image file (also rendered
// through a source rectangle, a scale and a turn), from another object's picture rendered the same
// way, from a CG buffer by link, by copy or rendered; and emptying an object.
//
// Each command checks its operands and prepares the new picture first (a file is decoded before
// drawLock is taken); then, under drawLock, it marks the object changed, empties the state that
// SelectLoadState picks and fills it. Errors are shown once the lock is left.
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

// Marks object n changed and empties the state its new picture goes to.
ObjState& BeginLoad(ScriptVm& vm, std::uint16_t n) {
  DisplayObject& o = vm.engine.displayManager.objArray[n];
  MarkObjectChanged(vm.engine.displayManager, n);
  o.aniSkippable = 0;
  return SelectLoadState(vm.engine.displayManager, o, false);
}

// A picture of a state's own, with its origin, name and the transform it was rendered with.
struct OwnedPicture {
  ImageSurface picture;
  std::int16_t link = kOwnPicture;
  std::string fileName;
  int width = 0;
  int height = 0;
  const SurfaceTransform* rendered = nullptr;
};

void FillState(ObjState& s, OwnedPicture&& p) {
  SetOwnedImage(s, std::make_unique<ImageSurface>(std::move(p.picture)));
  s.imageLink = p.link;
  platform::CopyToField(s.fileName.data(), s.fileName.size(), p.fileName);
  s.isFramePack = 0;
  ResetLoadedState(s, p.width, p.height, p.rendered);
}

// The rendering of a state's or a buffer's picture for the chosen state: empty when it failed.
OwnedPicture Rendered(const ImageSurface* source, std::string fileName,
                      const TransformOperands& t) {
  OwnedPicture p{{}, kOwnChangedPicture, std::move(fileName), 0, 0, &t.transform};
  if (t.renderable && source != nullptr && IsLoaded(*source))
    RenderTransformedPicture(*source, t.transform, p.picture, p.width, p.height);
  return p;
}

// The rendered picture goes into the state; a failed rendering leaves it empty.
void FillRendered(ObjState& s, OwnedPicture&& p) {
  if (IsLoaded(p.picture)) FillState(s, std::move(p));
}

void LoadObj(ScriptVm& vm) {
  const std::uint16_t obj = FetchNumber16(vm);
  StrBuffer file;
  FetchStr(vm, file);
  const std::string_view name = BufferText(file);
  if (ScriptErrorText error = CheckObjNumber(vm.engine.displayManager, obj); !error.empty()) {
    ReportScriptError(vm, error);
    return;
  }
  OwnedPicture p{{}, kOwnPicture, std::string(name)};
  const bool loaded = LoadCgFolderPicture(vm.engine, name, p.picture);
  UnderDrawLock(vm, [&] {
    ObjState& s = BeginLoad(vm, obj);
    // A file that cannot be read leaves the chosen state empty.
    if (!loaded) return UnreadableImageText(name);
    p.width = p.picture.header->width;
    p.height = p.picture.header->height;
    FillState(s, std::move(p));
    return ScriptErrorText();
  });
}

void LoadObjTrans(ScriptVm& vm) {
  const std::uint16_t obj = FetchNumber16(vm);
  StrBuffer file;
  FetchStr(vm, file);
  const std::string_view name = BufferText(file);
  const TransformOperands t = FetchTransformOperands(vm);
  if (ScriptErrorText error = CheckObjNumber(vm.engine.displayManager, obj); !error.empty()) {
    ReportScriptError(vm, error);
    return;
  }
  ImageSurface loaded;
  const bool readable = LoadCgFolderPicture(vm.engine, name, loaded);
  OwnedPicture p = Rendered(&loaded, std::string(name), t);
  ReleaseSurface(loaded);
  UnderDrawLock(vm, [&] {
    FillRendered(BeginLoad(vm, obj), std::move(p));
    return readable ? ScriptErrorText() : UnreadableImageText(name);
  });
}

// Object src's front picture when the chosen state of obj is its front, else src's back picture, or
// its front while its back holds none (a shown picture lives in the front until it is changed).
void ObjTransCopy(ScriptVm& vm) {
  const std::uint16_t obj = FetchNumber16(vm);
  const std::uint16_t src = FetchNumber16(vm);
  const TransformOperands t = FetchTransformOperands(vm);
  UnderDrawLock(vm, [&] {
    ScriptErrorText error = FirstError({CheckObjNumber(vm.engine.displayManager, obj),
                                        CheckObjNumber(vm.engine.displayManager, src)});
    if (!error.empty()) return error;
    const DisplayObject& from = vm.engine.displayManager.objArray[src];
    if (!HoldsDecodedPicture(from.front)) return EmptyOrUnsupportedObjectText(src);
    // Rendered before the chosen state is emptied: obj and src may be the same object.
    const bool intoFront =
        ChooseLoadState(vm.engine.displayManager.objArray[obj]) == LoadTarget::Front;
    const ObjState& source = intoFront || !HoldsPicture(from.back) ? from.front : from.back;
    OwnedPicture p = Rendered(source.image, std::string(FieldText(source.fileName)), t);
    FillRendered(BeginLoad(vm, obj), std::move(p));
    return error;
  });
}

// Under drawLock, once the object and buffer numbers are checked and the buffer holds a picture,
// `load` (returning a ScriptErrorText) fills object obj from buffer cgb.
template <class Load>
void LoadFromCgb(ScriptVm& vm, std::uint16_t obj, std::uint16_t cgb, Load&& load) {
  UnderDrawLock(vm, [&] {
    ScriptErrorText error = FirstError({CheckObjNumber(vm.engine.displayManager, obj),
                                        CheckCgbNumber(vm.engine.displayManager, cgb)});
    if (!error.empty()) return error;
    CgBuffer& buffer = CgBufferAt(vm.engine.displayManager, cgb);
    if (!IsLoaded(buffer.image)) return EmptyCgbText(cgb);
    return load(buffer);
  });
}

// The chosen state shows CG buffer cgb's picture, whatever picture the buffer holds from now on.
void CgbLink(ScriptVm& vm) {
  const std::uint16_t obj = FetchNumber16(vm);
  const std::uint16_t cgb = FetchNumber16(vm);
  LoadFromCgb(vm, obj, cgb, [&](CgBuffer& buffer) {
    ImageSurface& picture = buffer.image;
    ObjState& s = BeginLoad(vm, obj);
    BorrowImage(s, picture, static_cast<std::int16_t>(cgb));
    s.isFramePack = 0;
    ResetLoadedState(s, picture.header->width, picture.header->height, nullptr);
    return ScriptErrorText();
  });
}

// A copy of the buffer's picture; it counts as the file's own picture when the buffer names one.
void CgbCopy(ScriptVm& vm) {
  const std::uint16_t obj = FetchNumber16(vm);
  const std::uint16_t cgb = FetchNumber16(vm);
  LoadFromCgb(vm, obj, cgb, [&](const CgBuffer& b) {
    const std::string_view name = FieldText(b.name);
    OwnedPicture p{{},
                   name.empty() ? kOwnChangedPicture : kOwnPicture,
                   std::string(name),
                   b.image.header->width,
                   b.image.header->height};
    CloneSurface(p.picture, b.image);
    FillState(BeginLoad(vm, obj), std::move(p));
    return ScriptErrorText();
  });
}

void CgbCopyTrans(ScriptVm& vm) {
  const std::uint16_t obj = FetchNumber16(vm);
  const std::uint16_t cgb = FetchNumber16(vm);
  const TransformOperands t = FetchTransformOperands(vm);
  LoadFromCgb(vm, obj, cgb, [&](const CgBuffer& buffer) {
    const ImageSurface& picture = buffer.image;
    if (!IsDecodedSurface(picture)) return EmptyOrUnsupportedCgbText(cgb);
    OwnedPicture p = Rendered(&picture, picture.name, t);
    FillRendered(BeginLoad(vm, obj), std::move(p));
    return ScriptErrorText();
  });
}

// Empties both states; a shown object disappears with the next frame.
void ReleaseObj(ScriptVm& vm) {
  const std::uint16_t obj = FetchNumber16(vm);
  UnderDrawLock(vm, [&] {
    ScriptErrorText error = CheckObjNumber(vm.engine.displayManager, obj);
    if (!error.empty()) return error;
    DisplayObject& o = vm.engine.displayManager.objArray[obj];
    if (o.visibleNow) {
      MarkObjectChanged(vm.engine.displayManager, obj);
      InvalidateStatePicture(vm.engine.displayManager, o.back);
      InvalidateStatePicture(vm.engine.displayManager, o.front);
      o.visibleRequested = o.visibleNow = o.visibleBefore = o.inTransition = 0;
    }
    o.aniSkippable = 0;
    ClearObjState(o.front);
    ClearObjState(o.back);
    return error;
  });
}

}  // namespace

void RegisterObjectLoadCommands(CommandRegistry& r) {
  r.Family(CommandFamily::ObjectLoad, {{"LoadOBJ", LoadObj},
                                       {"CGBLink", CgbLink},
                                       {"CGBCopy", CgbCopy},
                                       {"ReleaseOBJ", ReleaseObj},
                                       {"LoadOBJTrans", LoadObjTrans},
                                       {"CGBCopyTrans", CgbCopyTrans},
                                       {"OBJTransCopy", ObjTransCopy}});
}

}  // namespace ruvo
