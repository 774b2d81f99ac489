// The blocks of the local save that keep the scene: the CG buffers, the mask slots, the display
// objects with their pictures, the message text's alternate pictures and the audio channels.
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/field_text.h"
#include "graphics/frame_pack.h"
#include "graphics/mask_image.h"
#include "graphics/surface_transform.h"
#include "graphics/transformed_picture.h"
#include "media/audio_manager.h"
#include "platform/codepage.h"
#include "script/cg_folder_picture.h"
#include "script/commands/object_property_support.h"
#include "script/message_window.h"
#include "script/resource_files.h"
#include "script/save/local_save_blocks.h"
#include "script/save/saved_image.h"
#include "script/script_vm.h"

namespace ruvo {
namespace {

// These values are stored in the file, so renumbering them would make existing saves read wrongly.
constexpr std::uint8_t kCgbEmpty = 0;
constexpr std::uint8_t kCgbFromFile = 1;
constexpr std::uint8_t kCgbGenerated = 2;

// Kind 0 leaves the buffer as it is; kind 1 loads the named file; kind 2 takes the stored picture.
struct StagedCgBuffer {
  std::uint8_t kind = kCgbEmpty;
  std::string name;
  std::unique_ptr<ImageSurface> picture;
};

}  // namespace

// The loaded test comes first, so a buffer that has a name but no picture is stored as empty. A
// named picture costs only its 260-byte name, as it can be loaded again; the pixels are written
// only when there is no name to load from.
bool WriteCgBuffersBlock(ScriptVm& vm, SaveWriter& out) {
  const DisplayManager& m = vm.engine.displayManager;
  for (int i = 0; i < m.cgbCount; ++i) {
    const CgBuffer& b = m.cgbArray[i];
    if (!IsLoaded(b.image)) {
      out.U8(kCgbEmpty);
    } else if (b.name[0] != '\0') {
      out.U8(kCgbFromFile);
      out.Text(FieldText(b.name), 260);
    } else {
      out.U8(kCgbGenerated);
      WriteSavedImageBlock(out, b.image);
    }
  }
  return true;
}

// No count is stored: the number of entries is the current cgbCount, and each entry's kind decides
// how many bytes follow it. One unknown kind makes the position of everything after it
// meaningless, so reading stops there.
std::unique_ptr<StagedBlock> ReadCgBuffersBlock(ScriptVm& vm, SaveReader& in) {
  std::vector<StagedCgBuffer> buffers(static_cast<std::size_t>(vm.engine.displayManager.cgbCount));
  for (StagedCgBuffer& b : buffers) {
    b.kind = in.U8();
    if (b.kind == kCgbFromFile) {
      b.name = in.Text(260);
    } else if (b.kind == kCgbGenerated) {
      b.picture = std::make_unique<ImageSurface>();
      ReadSavedImageBlock(in, *b.picture);
    } else if (b.kind != kCgbEmpty) {
      in.Fail();
    }
    if (!in.Ok()) break;
  }
  return Staged(in, std::move(buffers), [](ScriptVm& vm, std::vector<StagedCgBuffer>& buffers) {
    DisplayManager& m = vm.engine.displayManager;
    for (std::size_t i = 0; i < buffers.size(); ++i) {
      CgBuffer& b = m.cgbArray[i];
      if (buffers[i].kind == kCgbFromFile) {
        // The name is put back along with the picture, so that the next save again stores this
        // buffer by name.
        platform::CopyToField(b.name.data(), b.name.size(), buffers[i].name);
        LoadCgFolderPicture(vm.engine, buffers[i].name, b.image);
      } else if (buffers[i].kind == kCgbGenerated) {
        // Without a name the next save takes the buffer as generated and stores its pixels. A name
        // left from the earlier content would make it store that file instead.
        b.name[0] = '\0';
        b.image = std::move(*buffers[i].picture);
      }
    }
  });
}

// Each slot takes 260 bytes whether it is used or not, with an empty name for an unused one, so
// the reader needs only mskCount to know the block's length.
bool WriteMasksBlock(ScriptVm& vm, SaveWriter& out) {
  const DisplayManager& m = vm.engine.displayManager;
  for (int i = 0; i < m.mskCount; ++i) out.Text(FieldText(m.maskSlots[i].maskName), 260);
  return true;
}

std::unique_ptr<StagedBlock> ReadMasksBlock(ScriptVm& vm, SaveReader& in) {
  std::vector<std::string> names(static_cast<std::size_t>(vm.engine.displayManager.mskCount));
  // The names have a fixed size, so the whole block can be checked at once: 8 slots need 2080
  // bytes. After a failure the loop still runs, but Staged then discards the result.
  if (names.size() * 260 > in.Remaining()) in.Fail();
  for (std::string& name : names) name = in.Text(260);
  return Staged(in, std::move(names), [](ScriptVm& vm, std::vector<std::string>& names) {
    Engine& e = vm.engine;
    for (std::size_t i = 0; i < names.size(); ++i) {
      MaskSlot& slot = e.displayManager.maskSlots[i];
      platform::CopyToField(slot.maskName.data(), slot.maskName.size(), names[i]);
      if (names[i].empty()) continue;  // the slot's picture stays
      const ResolvedResource file = ResolveResourceFile(
          e.resources, ResourceFolder::Msk,
          ResourceFolderName(e.config.systemConfig, ResourceFolder::Msk), names[i]);
      // The old mask goes before the path is tested, so a name that resolves to no file leaves the
      // slot without a picture rather than with the previous one.
      ReleaseMaskImage(slot.maskImage);
      if (!file.path.empty()) LoadMsk0(slot.maskImage, file.path, file.offset, file.size);
    }
  });
}

namespace {

// The ObjSaveRecord's view of one state: its fields as the record stores them and the pictures that
// follow it.
struct ObjRecord {
  std::uint8_t visibleNow = 0, groupLinked = 0, aniSkippable = 0;
  ObjStateFields fields;                 // pictures not set; links as stored
  std::unique_ptr<ImageSurface> image;   // when imageLink is -2
  std::unique_ptr<ImageSurface> source;  // when spinAngle is non-zero and sourceLink is -2
};

// Writes exactly one record, which ReadObject takes as kObjSaveRecordSize bytes, so each field,
// width and run of zeros here must match its reader. A value that a tween is moving is stored as
// the tween's target: an alpha of 100 on its way to 255 is saved as 255, and loading shows the
// finished state. The spin is not handled here, as WriteObject has already settled it in the
// fields passed in.
void WriteObjRecordFields(SaveWriter& out, const DisplayObject& o, const ObjStateFields& s) {
  const std::size_t start = out.Size();
  const ObjTweenState& t = s.tween;
  out.U8(o.visibleNow);
  out.U8(o.groupLinked);
  out.U8(o.aniSkippable);
  out.U8(s.pattern.patMode);
  out.U16(s.pattern.patCurrent);
  out.Zeros(2);
  for (const AniPatEntry& p : s.pattern.patEntries) {
    out.U32(p.durationMs);
    out.I16(p.cgbNo);
    out.U8(p.firstPassOnly);
    out.U8(0);
  }
  out.U16(s.pattern.patCount);
  out.U8(s.pattern.patWrapped);
  out.Text(FieldText(s.fileName), 260);
  out.U8(s.isFramePack);
  out.I16(s.imageLink);
  out.I16(s.sourceLink);
  // Each group has its own tween count, so a moving destination can be stored as its target while
  // a resting source rectangle keeps its current value.
  WriteRect(out, t.destTweenCount != 0 ? t.destTarget : s.destRect);
  WriteRect(out, t.srcTweenCount != 0 ? t.srcTarget : s.srcRect);
  out.U8(s.smoothZoom);
  out.Zeros(3);
  out.F64(s.spinAngle);
  out.U8(t.alphaTweenCount != 0 ? t.alphaTarget : s.alpha);
  out.U8(0);
  // The target array must hold its nine values in the order of the list below, light, value, then
  // sai, each as R, G, B, because the reader puts them into those fields by position.
  if (t.toneTweenCount != 0) {
    for (const std::int16_t v : t.toneTarget) out.I16(v);
  } else {
    for (const std::int16_t v :
         {s.lightR, s.lightG, s.lightB, s.valueR, s.valueG, s.valueB, s.saiR, s.saiG, s.saiB}) {
      out.I16(v);
    }
  }
  const FrameAnimationState& a = s.frameAnimation;
  out.U8(a.aniMode);
  out.Zeros(3);
  out.I32(a.aniFrame);
  out.U8(a.aniWrapped);
  out.Zeros(3);
  for (const std::uint32_t c : a.aniListCounts) out.U32(c);
  for (const auto& name : a.aniListNames) out.Text(FieldText(name), kPlayListNameSize);
  out.U8(a.aniListEntry);
  out.U8(a.aniListOrder);
  out.Zeros(2);
  out.I32(a.aniSpeedOffsetMs);
  out.F64(a.aniSpeedFactor);
  out.F64(t.effectSpeed);
  out.U8(t.effectPaused);
  out.Zeros(3);
  // Both branches write 28 bytes: four 32-bit numbers, four zero bytes and a 64-bit angle. The
  // record's length therefore does not depend on whether a tween runs.
  if (t.transformTweenCount != 0) {
    out.I32(t.transformTarget.x);
    out.I32(t.transformTarget.y);
    out.I32(t.transformTarget.w);
    out.I32(t.transformTarget.h);
    out.Zeros(4);
    out.F64(t.transformTarget.angle);
  } else {
    out.I32(s.transformSrcX);
    out.I32(s.transformSrcY);
    out.I32(s.transformSrcW);
    out.I32(s.transformSrcH);
    out.Zeros(4);
    out.F64(s.transformAngle);
  }
  out.U8(s.transformInterpolation);
  out.Zeros(7);
  (void)start;
}

// The state the record describes: the back state when it holds a picture, else the front; a spin
// in progress as it will leave the state, from copies of its pictures (the state is not changed).
void WriteObject(SaveWriter& out, const DisplayObject& o) {
  const ObjState& state = HoldsPicture(o.back) ? o.back : o.front;
  // This is a copy of the fields only. The links and the angle may be changed in it freely, while
  // its picture pointers still lead to the state's own pictures, which are only read.
  ObjStateFields s = state;
  // Declared at function level because image may point to it until the pictures are written at the
  // end.
  ImageSurface rotated;
  const ImageSurface* image = HoldsPicture(s) ? s.image : nullptr;
  const ImageSurface* source = HoldsSourcePicture(s) ? s.sourceImage : nullptr;
  // The file keeps the end of the spin, not the angle reached. If a state shows buffer 3 without a
  // source and spins to 44.6, the record gets source link 3, image link kOwnChangedPicture and
  // angle 44.6, followed by the picture rotated by the rounded 45.
  if (s.tween.spinTweenCount != 0) {
    s.spinAngle = s.tween.spinTarget;
    if (s.spinAngle != 0) {
      const ImageSurface* unrotated = source != nullptr ? source : image;
      // Without a source, the picture on show is the unrotated one, so its link must move to the
      // source before imageLink is overwritten below.
      if (source == nullptr) s.sourceLink = s.imageLink;
      if (unrotated != nullptr &&
          RotateSurface(*unrotated, rotated, static_cast<int>(std::lround(s.spinAngle)))) {
        source = unrotated;
        image = &rotated;
        s.imageLink = kOwnChangedPicture;
      }
    } else if (source != nullptr) {
      // A spin that ends at 0 leaves the unrotated picture on show, so the source takes the
      // image's place together with its link, and no source remains.
      image = source;
      s.imageLink = s.sourceLink;
      s.sourceLink = kOwnPicture;
      source = nullptr;
    }
  }
  // A picture of the state's own that no file name or pack can bring back is stored with it.
  if (image != nullptr && s.imageLink == kOwnPicture && s.fileName[0] == '\0') {
    s.imageLink = kOwnChangedPicture;
  }
  // The link kOwnChangedPicture promises the reader a picture after the record. With none to
  // write, it is lowered, which also keeps the write below from dereferencing null.
  if (image == nullptr && s.imageLink == kOwnChangedPicture) s.imageLink = kOwnPicture;
  // Unlike the image, a source of the state's own is stored with its pixels even when the state
  // has a file name.
  if (s.spinAngle != 0 && source != nullptr && s.sourceLink == kOwnPicture) {
    s.sourceLink = kOwnChangedPicture;
  }
  // The same rule as for the image: no promise of a source picture when there is none.
  if (s.spinAngle != 0 && source == nullptr && s.sourceLink == kOwnChangedPicture) {
    s.sourceLink = kOwnPicture;
  }
  // The record goes out only after the links are final, since the reader decides from them and
  // from the angle which pictures follow.
  WriteObjRecordFields(out, o, s);
  if (s.imageLink == kOwnChangedPicture) WriteSavedImageBlock(out, *image);
  if (s.spinAngle != 0 && s.sourceLink == kOwnChangedPicture) WriteSavedImageBlock(out, *source);
}

// Reads one record and its pictures; links outside -2 .. cgbCount - 1 fail the stream.
ObjRecord ReadObject(SaveReader& file, int cgbCount) {
  ObjRecord r;
  // The record is cut out and read through a reader of its own, so the file's position after it is
  // right even though the last padding bytes are not read. The pictures that follow are read from
  // the file itself.
  const auto bytes = file.Take(kObjSaveRecordSize);
  SaveReader in(bytes);
  ObjStateFields& s = r.fields;
  r.visibleNow = in.U8();
  r.groupLinked = in.U8();
  r.aniSkippable = in.U8();
  s.pattern.patMode = in.U8();
  s.pattern.patCurrent = in.U16();
  in.Skip(2);
  for (AniPatEntry& p : s.pattern.patEntries) {
    p.durationMs = in.U32();
    p.cgbNo = in.I16();
    p.firstPassOnly = in.U8();
    in.U8();
  }
  s.pattern.patCount = in.U16();
  s.pattern.patWrapped = in.U8();
  platform::CopyToField(s.fileName.data(), s.fileName.size(), in.Text(260));
  s.isFramePack = in.U8();
  s.imageLink = in.I16();
  s.sourceLink = in.I16();
  s.destRect = ReadRect(in);
  s.srcRect = ReadRect(in);
  s.smoothZoom = in.U8();
  in.Skip(3);
  s.spinAngle = in.F64();
  s.alpha = in.U8();
  in.U8();
  for (std::int16_t* v : {&s.lightR, &s.lightG, &s.lightB, &s.valueR, &s.valueG, &s.valueB, &s.saiR,
                          &s.saiG, &s.saiB}) {
    *v = in.I16();
  }
  FrameAnimationState& a = s.frameAnimation;
  a.aniMode = in.U8();
  in.Skip(3);
  a.aniFrame = in.I32();
  a.aniWrapped = in.U8();
  in.Skip(3);
  for (std::uint32_t& c : a.aniListCounts) c = in.U32();
  for (auto& name : a.aniListNames) {
    platform::CopyToField(name.data(), name.size(), in.Text(kPlayListNameSize));
  }
  a.aniListEntry = in.U8();
  a.aniListOrder = in.U8();
  in.Skip(2);
  a.aniSpeedOffsetMs = in.I32();
  a.aniSpeedFactor = in.F64();
  s.tween.effectSpeed = in.F64();
  s.tween.effectPaused = in.U8();
  in.Skip(3);
  s.transformSrcX = in.I32();
  s.transformSrcY = in.I32();
  s.transformSrcW = in.I32();
  s.transformSrcH = in.I32();
  in.Skip(4);
  s.transformAngle = in.F64();
  s.transformInterpolation = in.U8();
  if (!in.Ok()) {
    // A failure of the inner reader does not reach the file's reader by itself, so it is passed on
    // here and the caller's loop stops.
    file.Fail();
    return r;
  }
  // With 10 buffers, links from -2 to 9 pass. The negative ones stand for pictures of the state's
  // own, the others for buffer numbers used as indexes on restoring.
  const auto linkOk = [cgbCount](std::int16_t link) {
    return link >= kOwnChangedPicture && link < cgbCount;
  };
  // The source link is checked only for a non-zero angle, because it is followed only then.
  // Infinities and NaN are refused, as a NaN angle would compare as non-zero and be taken for a
  // spin. patCurrent may equal kMaxPatterns, but aniListEntry must stay below kPlayListLength.
  if (!linkOk(s.imageLink) || (s.spinAngle != 0 && !linkOk(s.sourceLink)) ||
      s.pattern.patCount > kMaxPatterns || s.pattern.patCurrent > kMaxPatterns ||
      a.aniListEntry >= kPlayListLength || !std::isfinite(s.spinAngle) ||
      !std::isfinite(s.transformAngle) || !std::isfinite(a.aniSpeedFactor) ||
      !std::isfinite(s.tween.effectSpeed)) {
    file.Fail();
    return r;
  }
  // Only the entries in use are checked; the test above has already limited patCount. A pattern
  // must name a buffer, so the negative links are not allowed here.
  for (std::uint16_t i = 0; i < s.pattern.patCount; ++i) {
    if (s.pattern.patEntries[i].cgbNo < 0 || s.pattern.patEntries[i].cgbNo >= cgbCount) {
      file.Fail();
      return r;
    }
  }
  // The image comes before the source and under the same conditions as in WriteObject. If the two
  // sides differed, every later object would be read from the wrong place.
  if (s.imageLink == kOwnChangedPicture) {
    r.image = std::make_unique<ImageSurface>();
    ReadSavedImageBlock(file, *r.image);
  }
  if (s.spinAngle != 0 && s.sourceLink == kOwnChangedPicture) {
    r.source = std::make_unique<ImageSurface>();
    ReadSavedImageBlock(file, *r.source);
  }
  return r;
}

// A frame of the state's pack from the animation folder: its last frame (whose index becomes
// `aniFrame`) or frame `aniFrame`, rendered through the state's transform when that is not the
// whole frame (a rendering that fails leaves the frame as it is). Null when the pack or the frame
// cannot be read.
std::unique_ptr<ImageSurface> LoadStatePackFrame(Engine& engine, ObjState& s, bool last) {
  const AnimationServices& services = engine.displayManager.animation.services;
  // The resolver may be unset, in which case the state is treated as having no pack.
  const std::optional<FramePackLocation> pack =
      services.resolvePack ? services.resolvePack(FieldText(s.fileName)) : std::nullopt;
  if (!pack) return nullptr;
  FrameAnimationState& a = s.frameAnimation;
  auto frame = std::make_unique<ImageSurface>();
  // ReadObject does not check the range of aniFrame, so a negative one is refused here before the
  // cast, which would turn -1 into 4294967295.
  const bool loaded =
      last ? LoadLastPackedFrame(engine.imageManager, *frame, *pack, a.aniFrame)
           : a.aniFrame >= 0 && LoadPackedFrame(engine.imageManager, *frame, *pack,
                                                static_cast<std::uint32_t>(a.aniFrame));
  if (!loaded) return nullptr;
  const CgHeader& h = *frame->header;
  // A 640 by 480 frame whose source rectangle is 0, 0, 640, 480 counts as whole and needs no
  // rendering.
  const bool whole = s.transformSrcX == 0 && s.transformSrcY == 0 && s.transformSrcW == h.width &&
                     s.transformSrcH == h.height;
  if (whole || !IsDecodedSurface(*frame)) return frame;
  const SurfaceTransform t{
      h.width,         h.height,        s.transformSrcX,  s.transformSrcY,
      s.transformSrcW, s.transformSrcH, s.transformAngle, s.transformInterpolation};
  auto rendered = std::make_unique<ImageSurface>();
  int width = 0, height = 0;
  if (!RenderTransformedPicture(*frame, t, *rendered, width, height)) return frame;
  return rendered;
}

// The restore of one object into its back state (pictures by link), the front waiting for the
// commit. The animations it had play on: a pack that was to play once shows its last frame, any
// other pack and a pattern table get their threads again.
void RestoreObject(ScriptVm& vm, int n, ObjRecord& r) {
  DisplayManager& m = vm.engine.displayManager;
  DisplayObject& o = m.objArray[n];
  // Only the request is set; visibleNow keeps telling what is on screen until the commit, and the
  // tests further down rely on that difference.
  o.visibleRequested = r.visibleNow;
  o.inTransition = 1;
  o.groupLinked = r.groupLinked;
  o.aniSkippable = r.aniSkippable;
  ObjState& back = o.back;
  ClearObjState(back);
  // Taken after ClearObjState, so that the counters are those it leaves behind, and before the
  // next assignment replaces the whole tween state with the record's.
  const ObjTweenState generations = back.tween;
  // Assigns only the base part, so members that ObjState adds, such as its owned picture, are not
  // touched. The record's pointers are not set, so both are nulled until attach fills them.
  static_cast<ObjStateFields&>(back) = r.fields;
  back.image = nullptr;
  back.sourceImage = nullptr;
  // The workers of the old state stay superseded; no tween runs on the restored one.
  back.tween.runningTweens = 0;
  // Only the generations and counts are put back; the effect speed and the pause flag stay as read
  // from the file.
  back.tween.alphaGen = generations.alphaGen;
  back.tween.srcGen = generations.srcGen;
  back.tween.destGen = generations.destGen;
  back.tween.toneGen = generations.toneGen;
  back.tween.animationGen = generations.animationGen;
  back.tween.spinGen = generations.spinGen;
  back.tween.transformGen = generations.transformGen;
  back.tween.destTweenCount = back.tween.srcTweenCount = back.tween.alphaTweenCount = 0;
  back.tween.toneTweenCount = back.tween.spinTweenCount = back.tween.transformTweenCount = 0;
  // The front keeps its picture, but its pattern table and play list are emptied, leaving the
  // object's animations to the restored back state.
  o.front.pattern = {};
  o.front.frameAnimation.aniMode = 0;
  o.front.frameAnimation.aniWrapped = 0;
  o.front.frameAnimation.aniListCounts = {};
  o.front.frameAnimation.aniListEntry = 0;
  o.front.frameAnimation.aniListOrder = 0;
  o.front.frameAnimation.aniListNames = {};

  // Finds a picture by its link: stored pixels are taken over, a buffer number is borrowed, and an
  // own picture with a file name is loaded again from its pack or from the CG folder. A source is
  // never taken from a pack. When nothing can be loaded from the CG folder, the state is left
  // without that picture.
  const auto attach = [&](std::int16_t link, std::unique_ptr<ImageSurface>& stored, bool source) {
    if (link == kOwnChangedPicture && stored) {
      source ? SetOwnedSourceImage(back, std::move(stored))
             : SetOwnedImage(back, std::move(stored));
    } else if (link >= 0) {
      CgBuffer& buffer = m.cgbArray[link];
      if (source) {
        // Points into the buffer table instead of copying, so the state does not own this picture
        // and must not free it.
        back.sourceImage = &buffer.image;
        back.sourceLink = link;
      } else {
        BorrowImage(back, buffer.image, link);
      }
    } else if (link == kOwnPicture && back.fileName[0] != '\0' && back.isFramePack && !source) {
      FrameAnimationState& a = back.frameAnimation;
      // The mode has to be read before it is cleared: mode 1 asks for the last frame, and once
      // that frame is in place the mode becomes 0 so that the pack is not played again.
      SetOwnedImage(back, LoadStatePackFrame(vm.engine, back, a.aniMode == 1));
      if (a.aniMode == 1) a.aniMode = 0;
    } else if (link == kOwnPicture && back.fileName[0] != '\0' && !back.isFramePack) {
      auto picture = std::make_unique<ImageSurface>();
      if (LoadCgFolderPicture(vm.engine, FieldText(back.fileName), *picture)) {
        source ? SetOwnedSourceImage(back, std::move(picture))
               : SetOwnedImage(back, std::move(picture));
      }
    }
  };
  attach(r.fields.imageLink, r.image, false);
  // Attaching may set a link of its own, so the recorded one is put back afterwards.
  back.imageLink = r.fields.imageLink;
  // At angle 0 there is no separate unrotated picture, so sourceImage stays null.
  if (r.fields.spinAngle != 0) {
    attach(r.fields.sourceLink, r.source, true);
    back.sourceLink = r.fields.sourceLink;
  }
  // An object that is about to appear gets a fully transparent front, so its old front picture
  // does not show while the change is pending.
  if (!o.visibleNow && o.visibleRequested) o.front.alpha = 0;
  // A stored picture of a pack that was to play once: its last frame, as the playback leaves it.
  if (back.isFramePack && back.fileName[0] != '\0' && back.frameAnimation.aniMode == 1) {
    // Reached when the picture came from the file or a buffer, since attach has cleared the mode
    // for a reloaded pack. The link then marks the frame as changed, so the next save stores its
    // pixels. If the pack cannot be read, the picture attached above stays.
    if (std::unique_ptr<ImageSurface> last = LoadStatePackFrame(vm.engine, back, true)) {
      SetOwnedImage(back, std::move(last));
      back.imageLink = kOwnChangedPicture;
    }
    back.frameAnimation.aniMode = 0;
  }
  // Comes last because it starts from the pictures, modes and tables set above. A mode still at 1
  // here would play the pack a second time.
  RestartObjectAnimations(vm.engine, n, true);
  // An object that is hidden both before and after the load needs no redraw.
  if (o.visibleNow || o.visibleRequested) o.dirty = 1;
}

}  // namespace

// Objects are written in number order without a count, so the reader depends on the same objCount.
bool WriteObjectsBlock(ScriptVm& vm, SaveWriter& out) {
  const DisplayManager& m = vm.engine.displayManager;
  for (int n = 0; n < m.objCount; ++n) WriteObject(out, m.objArray[n]);
  return true;
}

std::unique_ptr<StagedBlock> ReadObjectsBlock(ScriptVm& vm, SaveReader& in) {
  const DisplayManager& m = vm.engine.displayManager;
  std::vector<ObjRecord> records;
  // Covers only the fixed records, as the length of the pictures is not known yet. It comes before
  // the reserve, so a file that is too short costs no allocation.
  if (static_cast<std::size_t>(m.objCount) * kObjSaveRecordSize > in.Remaining()) {
    in.Fail();
    return nullptr;
  }
  records.reserve(static_cast<std::size_t>(m.objCount));
  for (int n = 0; n < m.objCount && in.Ok(); ++n) records.push_back(ReadObject(in, m.cgbCount));
  return Staged(in, std::move(records), [](ScriptVm& vm, std::vector<ObjRecord>& records) {
    // The position in the list is the object number.
    for (std::size_t n = 0; n < records.size(); ++n) {
      RestoreObject(vm, static_cast<int>(n), records[n]);
    }
  });
}

namespace {

struct StagedTextPictures {
  std::uint8_t shadowOn = 0;
  ImageSurface altName, altText;
};

}  // namespace

// The shadow setting is stored with the alternate pictures because they belong to it: loading
// under the other setting has to exchange them with the pictures on show.
bool WriteTextPicturesBlock(ScriptVm& vm, SaveWriter& out) {
  out.U8(vm.msgWnd.msgTextRenderer->ShadowOn() ? 1 : 0);
  WriteSizedPackedBlock(out, vm.engine.displayManager.altNameImage);
  WriteSizedPackedBlock(out, vm.engine.displayManager.altTextImage);
  return true;
}

std::unique_ptr<StagedBlock> ReadTextPicturesBlock(ScriptVm&, SaveReader& in) {
  StagedTextPictures p;
  p.shadowOn = in.U8();
  ReadSizedPackedBlock(in, p.altName);
  ReadSizedPackedBlock(in, p.altText);
  return Staged(in, std::move(p), [](ScriptVm& vm, StagedTextPictures& p) {
    DisplayManager& m = vm.engine.displayManager;
    // The alternates are moved into the display manager first, because the swap below works on
    // them there.
    m.altNameImage = std::move(p.altName);
    m.altTextImage = std::move(p.altText);
    // The current shadow setting stays: a save made with the other one has its pictures swapped.
    if ((p.shadowOn != 0) != vm.msgWnd.msgTextRenderer->ShadowOn()) {
      const MessageWindowObjects objects = MessageWindowObjectNumbers(vm.engine);
      const auto swapInto = [&vm](int n, ImageSurface& alternate) {
        // The swap needs the back states already restored, so this block must be applied after the
        // objects. A missing object is skipped and its alternate stays as loaded.
        DisplayObject* o = SystemObject(vm.engine, n);
        if (o == nullptr) return;
        ObjState& back = o->back;
        // Only a picture the state owns is swapped; exchanging a borrowed one would change the
        // buffer for every other user. The contents are swapped, not the pointers, so back.image
        // stays valid.
        if (back.ownedImage && back.image == back.ownedImage.get()) {
          std::swap(*back.ownedImage, alternate);
        }
      };
      swapInto(objects.nameText, m.altNameImage);
      swapInto(objects.text, m.altTextImage);
    }
  });
}

namespace {

// One channel's record in memory, without the padding; the position in the list is the channel
// number.
struct StagedChannel {
  std::uint8_t playing = 0;
  std::string file, displayName;
  std::uint32_t offset = 0, size = 0;
  std::int32_t repeat = 0, fadeInTicks = 0, fadeOutTicks = 0;
  std::uint8_t fadeMode = 0;
  std::int32_t crossFadeInVolume = 0;
};

}  // namespace

bool WriteAudioBlock(ScriptVm& vm, SaveWriter& out) {
  AudioManager& audio = vm.engine.audioManager;
  // Held over all channels, so that the records describe one moment of the audio state.
  CountedLockHold hold(audio.audioLock);
  for (std::uint32_t i = 0; i < audio.channelCount; ++i) {
    const AudioChannel& c = audio.channels[i];
    // A channel counts as silent only when both c.a and c.b are stopping; with one of them still
    // going it is stored as playing.
    out.U8(c.playing && !(c.a.stopping && c.b.stopping) ? 1 : 0);
    // Beside the two names, a record has 32 bytes of numbers and padding. With
    // kAudioChannelSaveRecordSize at 552, that leaves 260 for each name, and a field added here
    // must change that constant too.
    out.Text(FieldText(c.file), kAudioNameSize);
    out.Text(FieldText(c.displayName), kAudioNameSize);
    out.Zeros(3);
    out.U32(c.offset);
    out.U32(c.size);
    out.I32(c.repeat);
    out.I32(c.fadeInTicks);
    out.I32(c.fadeOutTicks);
    out.U8(c.fadeMode);
    out.Zeros(3);
    out.I32(static_cast<std::int32_t>(c.crossFadeInVolume));
  }
  return true;
}

std::unique_ptr<StagedBlock> ReadAudioBlock(ScriptVm& vm, SaveReader& in) {
  std::vector<StagedChannel> channels(vm.engine.audioManager.channelCount);
  // Records have a fixed size, so one test covers the whole block. The loop does not stop early on
  // failure; Staged turns the result into null.
  if (channels.size() * kAudioChannelSaveRecordSize > in.Remaining()) in.Fail();
  for (StagedChannel& c : channels) {
    c.playing = in.U8();
    c.file = in.Text(kAudioNameSize);
    c.displayName = in.Text(kAudioNameSize);
    in.Skip(3);
    c.offset = in.U32();
    c.size = in.U32();
    c.repeat = in.I32();
    c.fadeInTicks = in.I32();
    c.fadeOutTicks = in.I32();
    c.fadeMode = in.U8();
    in.Skip(3);
    c.crossFadeInVolume = in.I32();
  }
  return Staged(in, std::move(channels), [](ScriptVm& vm, std::vector<StagedChannel>& channels) {
    AudioManager& audio = vm.engine.audioManager;
    for (std::size_t i = 0; i < channels.size(); ++i) {
      const StagedChannel& c = channels[i];
      const auto n = static_cast<std::int32_t>(i);
      // The settings come back for silent channels too, and before PlayChannel, whose arguments do
      // not include them. A sound saved while playing with a repeat of 0 gets its settings back
      // but is then stopped.
      SetRepeat(audio, n, c.repeat);
      SetFadeInTime(audio, n, c.fadeInTicks);
      SetFadeOutTime(audio, n, c.fadeOutTicks);
      SetFadeMode(audio, n, c.fadeMode);
      SetCrossFadeInVolume(audio, n, c.crossFadeInVolume);
      // Only endless sounds (music) come back; the others fade out.
      if (c.playing != 0 && c.repeat == -1) {
        PlayChannel(audio, n, c.displayName, c.file, c.offset, c.size, false, true);
      } else {
        StopChannel(audio, n, true);
      }
    }
  });
}

}  // namespace ruvo
