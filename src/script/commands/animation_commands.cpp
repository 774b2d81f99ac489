// The animation commands: pattern tables of CG buffers and their playback, single frames of frame
// packs, frame animations alone, through a transform or as playlists, and the commands that steer,
// wait for and ask about them. The animations themselves are the threads of animation_threads.h;
// these commands fill the records they read and wake them.
//
// Two rules pick the state a command works on: the pattern commands take the front when only the
// front holds a picture, otherwise the back; the other commands take the back when it holds a
// picture, otherwise the front. Commands that load a picture choose their state with
// SelectLoadState.
#include <algorithm>
#include <optional>
#include <string>
#include <thread>

#include "base/field_text.h"
#include "graphics/animation_playlist.h"
#include "graphics/animation_threads.h"
#include "graphics/frame_pack.h"
#include "graphics/load_state.h"
#include "graphics/transformed_picture.h"
#include "platform/codepage.h"
#include "script/command_registry.h"
#include "script/commands/command_families.h"
#include "script/commands/picture_command_support.h"
#include "script/engine.h"
#include "script/operands.h"

namespace ruvo {
namespace {

ObjState& PatternState(DisplayObject& o) {
  return !HoldsPicture(o.back) && HoldsPicture(o.front) ? o.front : o.back;
}
ObjState& AnimationState(DisplayObject& o) { return HoldsPicture(o.back) ? o.back : o.front; }

ScriptErrorText Quoted(std::string_view before, std::string_view gameText,
                       std::string_view after = "』") {
  return platform::FromUtf8(before) + std::string(gameText) + platform::FromUtf8(after);
}
ScriptErrorText PackUnreadableText(std::string_view name) {
  return Quoted("アニメーションファイルが読み込めません　『", name);
}
ScriptErrorText FrameUnreadableText(std::string_view name, std::int32_t frame) {
  return Quoted("アニメデータファイルor指定フレームが読み込めません　『", name,
                "』(Frame:" + std::to_string(frame) + ")");
}
ScriptErrorText PatternIndexText(const ScriptVm& vm, std::int64_t index) {
  return platform::FromUtf8("アニメパターン番号「" + std::to_string(index) + "」が範囲外です　『" +
                            std::string(vm.commandName) + "』");
}

// Checks the object number, then runs `change` on the object under drawLock; its error is shown
// once the lock is left.
template <class Change>
void OnObject(ScriptVm& vm, std::uint16_t n, Change&& change) {
  DisplayManager& m = vm.engine.displayManager;
  UnderDrawLock(vm, [&]() -> ScriptErrorText {
    if (ScriptErrorText error = CheckObjNumber(m, n); !error.empty()) return error;
    return change(m.objArray[n]);
  });
}

std::optional<FramePackLocation> ResolvePack(Engine& engine, std::string_view name) {
  const AnimationServices& services = engine.displayManager.animation.services;
  return services.resolvePack ? services.resolvePack(name) : std::nullopt;
}

// ---- Pattern tables ----

void StorePattern(ScriptVm& vm, bool atIndex) {
  const std::uint16_t obj = FetchNumber16(vm);
  const std::uint16_t index = atIndex ? static_cast<std::uint16_t>(FetchInt(vm)) : 0;
  const std::uint16_t cgb = FetchNumber16(vm);
  const std::int32_t durationMs = FetchInt(vm);
  const auto firstPassOnly = static_cast<std::uint8_t>(FetchInt(vm));
  DisplayManager& m = vm.engine.displayManager;
  OnObject(vm, obj, [&](DisplayObject& o) {
    if (ScriptErrorText error = CheckCgbNumber(m, cgb); !error.empty()) return error;
    PatternAnimationState& p = PatternState(o).pattern;
    const std::size_t at = atIndex ? index : p.patCount;
    if (at >= kMaxPatterns) return PatternIndexText(vm, static_cast<std::int64_t>(at));
    p.patEntries[at] = {static_cast<std::uint32_t>(durationMs), static_cast<std::int16_t>(cgb),
                        firstPassOnly};
    p.patCount = static_cast<std::uint16_t>(std::min<std::size_t>(p.patCount + 1u, kMaxPatterns));
    return ScriptErrorText();
  });
}

void SetAniPat(ScriptVm& vm) { StorePattern(vm, false); }
void SetAniPatEx(ScriptVm& vm) { StorePattern(vm, true); }

void ReleaseAniPat(ScriptVm& vm) {
  OnObject(vm, FetchNumber16(vm), [&](DisplayObject& o) {
    PatternAnimationState& p = PatternState(o).pattern;
    p.patMode = 0;
    p.patCount = 0;
    p.patCurrent = 0;
    p.patWrapped = 0;
    NotifyAnimationChange(vm.engine.displayManager);
    return ScriptErrorText();
  });
}

// The first pattern is shown at once.
void InitAni(ScriptVm& vm) {
  const std::uint16_t obj = FetchNumber16(vm);
  DisplayManager& m = vm.engine.displayManager;
  OnObject(vm, obj, [&](DisplayObject& o) {
    ObjState& s = PatternState(o);
    s.pattern.patCurrent = 0;
    s.pattern.patWrapped = 0;
    if (s.pattern.patCount == 0) return ScriptErrorText();
    MarkObjectChanged(m, obj);
    const bool firstPicture = &s == &o.back && !HoldsPicture(o.back);
    LinkFirstPattern(m, s, firstPicture);
    NotifyAnimationChange(m);
    return ScriptErrorText();
  });
}

void SetAniPlay(ScriptVm& vm) {
  const std::uint16_t obj = FetchNumber16(vm);
  const auto mode = static_cast<std::uint8_t>(FetchInt(vm));
  DisplayManager& m = vm.engine.displayManager;
  OnObject(vm, obj, [&](DisplayObject& o) {
    MarkObjectChanged(m, obj);
    if (!HoldsPicture(o.front) && !HoldsPicture(o.back) && o.back.pattern.patCount != 0)
      LinkFirstPattern(m, o.back, true);
    ObjState& target = HoldsPicture(o.back) ? o.back : o.front;
    if (target.pattern.patMode != 0 || mode == 0) {
      // A running thread goes on with the new mode, or ends on 0.
      target.pattern.patMode = mode;
    } else {
      target.frameAnimation.aniMode = 0;
      target.pattern.patMode = mode;
      StartPatternAnimation(m, obj);
    }
    NotifyAnimationChange(m);
    return ScriptErrorText();
  });
  std::this_thread::yield();
}

// ---- Single frames ----

enum class FrameForm { Plain, Rendered, RenderedFromRect };

void LoadAniFrame(ScriptVm& vm, FrameForm form) {
  const std::uint16_t obj = FetchNumber16(vm);
  StrBuffer file;
  FetchStr(vm, file);
  const std::string name(BufferText(file));
  const std::int32_t frame = FetchInt(vm);
  TransformOperands t;
  if (form != FrameForm::Plain) {
    std::int32_t v[8];
    for (std::int32_t& value : v) value = FetchInt(vm);
    const auto end = [](std::int32_t at, std::int32_t length) {
      return static_cast<std::int32_t>(
          std::clamp<std::int64_t>(std::int64_t{at} + length, INT32_MIN, INT32_MAX));
    };
    const platform::Rect source =
        form == FrameForm::Rendered ? platform::Rect{v[2], v[3], v[4], v[5]}
                                    : platform::Rect{v[2], v[3], end(v[2], v[4]), end(v[3], v[5])};
    t = MakeTransformOperands(v[0], v[1], source, v[6], static_cast<std::uint8_t>(v[7]));
  }
  Engine& engine = vm.engine;
  if (ScriptErrorText error = CheckObjNumber(engine.displayManager, obj); !error.empty()) {
    ReportScriptError(vm, error);
    return;
  }
  ImageSurface picture;
  const std::optional<FramePackLocation> pack = ResolvePack(engine, name);
  const bool loaded = pack && LoadPackedFrame(engine.imageManager, picture, *pack,
                                              static_cast<std::uint32_t>(frame));
  int width = loaded ? picture.header->width : 0;
  int height = loaded ? picture.header->height : 0;
  if (loaded && form != FrameForm::Plain) {
    // A size this program cannot render fails as a failed rendering does: no picture.
    const ImageSurface whole = std::move(picture);
    picture = ImageSurface();
    if (t.renderable) RenderTransformedPicture(whole, t.transform, picture, width, height);
  }
  OnObject(vm, obj, [&](DisplayObject& o) {
    MarkObjectChanged(engine.displayManager, obj);
    o.aniSkippable = 0;
    ObjState& s = SelectLoadState(engine.displayManager, o, false);
    if (!loaded) return FrameUnreadableText(name, frame);
    // A rendering that failed leaves the state empty.
    if (!IsLoaded(picture)) return ScriptErrorText();
    SetOwnedImage(s, std::make_unique<ImageSurface>(std::move(picture)));
    platform::CopyToField(s.fileName.data(), s.fileName.size(), name);
    s.isFramePack = 1;
    s.imageLink = kOwnChangedPicture;
    ResetLoadedState(s, width, height, form == FrameForm::Plain ? nullptr : &t.transform);
    s.frameAnimation.aniFrame = frame;
    return ScriptErrorText();
  });
}

void LoadObjAniFrame(ScriptVm& vm) { LoadAniFrame(vm, FrameForm::Plain); }
void LoadObjAniFrameTrans(ScriptVm& vm) { LoadAniFrame(vm, FrameForm::Rendered); }
void LoadObjAniFrameTransEx(ScriptVm& vm) { LoadAniFrame(vm, FrameForm::RenderedFromRect); }

// ---- Playing packs ----

// The source rectangle, angle and interpolation of the transform forms.
struct PlayTransform {
  std::int32_t x = 0, y = 0, w = 0, h = 0, angle = 0;
  std::uint8_t interpolation = 2;
};

PlayTransform FetchPlayTransform(ScriptVm& vm) {
  PlayTransform t;
  t.x = FetchInt(vm);
  t.y = FetchInt(vm);
  t.w = FetchInt(vm);
  t.h = FetchInt(vm);
  t.angle = FetchInt(vm);
  t.interpolation = static_cast<std::uint8_t>(FetchInt(vm));
  return t;
}

struct PlayOperands {
  std::uint16_t obj = 0;
  std::uint8_t mode = 0;
  std::string file;  // the first entry's for the list forms
  std::optional<PlayTransform> transform;
  bool list = false;
  std::uint8_t order = 0;
  FrameAnimationState playlist;  // its list counts and names
};

// Up to ten pairs of passes and a pack name; more are read and dropped, with the message.
void FetchPlaylist(ScriptVm& vm, PlayOperands& p) {
  p.list = true;
  FrameAnimationState& a = p.playlist;
  std::size_t count = 0;
  while (!vm.halted && HasMoreArgs(vm)) {
    const std::int32_t passes = FetchInt(vm);
    StrBuffer name;
    FetchStr(vm, name);
    if (count < kPlayListLength) {
      a.aniListCounts[count] = static_cast<std::uint32_t>(passes);
      // A longer name is cut to its field; such a pack is then not found.
      platform::CopyToField(a.aniListNames[count].data(), kPlayListNameSize, BufferText(name));
    }
    ++count;
  }
  p.file = std::string(FieldText(a.aniListNames[0]));
  if (count > kPlayListLength)
    ReportScriptError(vm,
                      Quoted("連結アニメーションファイルの登録数がオーバーしました　『", p.file));
}

// Frame 0 of the pack as the chosen state's new picture, and its animation thread.
void PlayPack(ScriptVm& vm, PlayOperands& p) {
  Engine& engine = vm.engine;
  DisplayManager& m = engine.displayManager;
  if (ScriptErrorText error = CheckObjNumber(m, p.obj); !error.empty()) {
    ReportScriptError(vm, error);
    return;
  }
  if (p.mode == 0) {
    // Stops on the frame shown; the files are not looked at.
    CountedLockHold hold(engine.drawLock);
    DisplayObject& o = m.objArray[p.obj];
    MarkObjectChanged(m, p.obj);
    o.aniSkippable = 0;
    ObjState& s = AnimationState(o);
    s.imageLink = kOwnChangedPicture;
    s.frameAnimation.aniMode = 0;
    NotifyAnimationChange(m);
    return;
  }
  const std::optional<FramePackLocation> pack = ResolvePack(engine, p.file);
  ImageSurface picture;
  const bool loaded = pack && LoadPackedFrame(engine.imageManager, picture, *pack, 0);
  int width = loaded ? picture.header->width : 0;
  int height = loaded ? picture.header->height : 0;
  SurfaceTransform applied{width, height, 0, 0, width, height, 0, 2};
  if (loaded && p.transform) {
    const PlayTransform& t = *p.transform;
    applied = {width, height, t.x, t.y, t.w, t.h, double(t.angle), t.interpolation};
    const bool whole = t.x == 0 && t.y == 0 && t.w == width && t.h == height;
    if (!whole && IsDecodedSurface(picture)) {
      const ImageSurface frame = std::move(picture);
      RenderTransformedPicture(frame, applied, picture, width, height);
    }
  }
  bool start = false;
  OnObject(vm, p.obj, [&](DisplayObject& o) {
    MarkObjectChanged(m, p.obj);
    o.aniSkippable = 0;
    ObjState& s = SelectLoadState(m, o, false);
    if (!loaded) return PackUnreadableText(p.file);
    // A rendering that failed leaves the state empty, with nothing to play.
    if (!IsLoaded(picture)) return ScriptErrorText();
    SetOwnedImage(s, std::make_unique<ImageSurface>(std::move(picture)));
    ResetLoadedState(s, width, height, &applied);
    s.isFramePack = 1;
    platform::CopyToField(s.fileName.data(), s.fileName.size(), p.file);
    s.imageLink = p.transform ? kOwnChangedPicture : kOwnPicture;
    FrameAnimationState& a = s.frameAnimation;
    a.aniMode = p.mode;
    a.aniListEntry = 0;
    a.aniListOrder = p.order;
    a.aniListCounts = p.playlist.aniListCounts;
    a.aniListNames = p.playlist.aniListNames;
    const bool shuffled =
        p.order == playlist_order::kShuffled || p.order == playlist_order::kShuffledRest;
    if (p.list && shuffled && PlaylistLength(a) >= 2) ShufflePlaylistAfterFirst(a);
    start = true;
    return ScriptErrorText();
  });
  if (!start) return;
  StartFrameAnimation(m, p.obj, *pack);
  CountedLockHold hold(engine.drawLock);
}

// AniMovePlay and AniMovePlayTrans: the object, the pack, the mode, the transform of the Trans
// form.
template <bool Transformed>
void AniMovePlayForm(ScriptVm& vm) {
  PlayOperands p;
  p.obj = FetchNumber16(vm);
  StrBuffer file;
  FetchStr(vm, file);
  p.file = std::string(BufferText(file));
  p.mode = static_cast<std::uint8_t>(FetchInt(vm));
  if constexpr (Transformed) p.transform = FetchPlayTransform(vm);
  PlayPack(vm, p);
}

// AniMoveListPlay and AniMoveListPlayTrans: the object, the mode, the transform of the Trans form,
// the order, the playlist.
template <bool Transformed>
void AniMoveListPlayForm(ScriptVm& vm) {
  PlayOperands p;
  p.obj = FetchNumber16(vm);
  p.mode = static_cast<std::uint8_t>(FetchInt(vm));
  if constexpr (Transformed) p.transform = FetchPlayTransform(vm);
  p.order = static_cast<std::uint8_t>(FetchInt(vm));
  FetchPlaylist(vm, p);
  PlayPack(vm, p);
}

// Stops a pack's animation (on its frame, or back on frame 0) or plays it again, on the back.
void AniMovePlayControl(ScriptVm& vm) {
  const std::uint16_t obj = FetchNumber16(vm);
  const bool keepPosition = static_cast<std::uint8_t>(FetchInt(vm)) != 0;
  const auto mode = static_cast<std::uint8_t>(FetchInt(vm));
  Engine& engine = vm.engine;
  DisplayManager& m = engine.displayManager;
  std::optional<FramePackLocation> restart;
  OnObject(vm, obj, [&](DisplayObject& o) {
    const auto packFrame = [](const ObjState& s) { return HoldsPicture(s) && s.isFramePack != 0; };
    if (!packFrame(o.front) && !packFrame(o.back)) return ScriptErrorText();
    MarkObjectChanged(m, obj);
    MoveFrontToBack(m, obj);
    InvalidateStatePicture(m, o.back);
    ObjState& s = o.back;
    FrameAnimationState& a = s.frameAnimation;
    const std::optional<FramePackLocation> pack = ResolvePack(engine, FieldText(s.fileName));
    if (mode != 0) {
      if (!keepPosition) a.aniFrame = 0;
      a.aniMode = mode == 1 ? 1 : 2;
      restart = pack;
      return ScriptErrorText();
    }
    s.imageLink = kOwnChangedPicture;
    a.aniMode = 0;
    NotifyAnimationChange(m);
    if (keepPosition) return ScriptErrorText();
    a.aniFrame = 0;
    ImageSurface frame;
    if (!pack || !LoadPackedFrame(engine.imageManager, frame, *pack, 0)) return ScriptErrorText();
    const SurfaceTransform t{frame.header->width, frame.header->height,    s.transformSrcX,
                             s.transformSrcY,     s.transformSrcW,         s.transformSrcH,
                             s.transformAngle,    s.transformInterpolation};
    auto rendered = std::make_unique<ImageSurface>();
    int width = 0, height = 0;
    RenderTransformedPicture(frame, t, *rendered, width, height);
    SetOwnedImage(s, IsLoaded(*rendered) ? std::move(rendered) : nullptr);
    s.imageLink = kOwnChangedPicture;
    return ScriptErrorText();
  });
  if (restart) StartFrameAnimation(m, obj, *restart);
}

// ---- Steering ----

// Changes what a running frame animation reads at its next look, on the state of the animation
// rule; `change` returns an error text or none.
template <class Change>
void Steer(ScriptVm& vm, std::uint16_t obj, Change&& change) {
  OnObject(vm, obj, [&](DisplayObject& o) {
    ScriptErrorText error = change(o, AnimationState(o));
    NotifyAnimationChange(vm.engine.displayManager);
    return error;
  });
}

void AniMoveStop(ScriptVm& vm) {
  Steer(vm, FetchNumber16(vm), [](DisplayObject&, ObjState& s) {
    if (s.frameAnimation.aniMode != 0) {
      s.fileName = {};
      s.imageLink = kOwnChangedPicture;
      s.frameAnimation.aniMode = 0;
    }
    return ScriptErrorText();
  });
}

// A setting that is 1 or 2 (AniMoveLoop's modes), or 0 or 1 (AniMoveSkipONOFF's flag); another
// value is reported with the command's own text and changes nothing.
template <class Set>
void SteerSetting(ScriptVm& vm, std::int32_t lowest, std::string_view rangeText, Set&& set) {
  const std::uint16_t obj = FetchNumber16(vm);
  const std::int32_t value = FetchInt(vm);
  if (value != lowest && value != lowest + 1) {
    ReportScriptErrorUtf8(vm, rangeText);
    return;
  }
  Steer(vm, obj, [&](DisplayObject& o, ObjState& s) {
    set(o, s, static_cast<std::uint8_t>(value));
    return ScriptErrorText();
  });
}

void AniMoveLoop(ScriptVm& vm) {
  SteerSetting(
      vm, 1, "AniMoveLoop で指定されたLoop設定値が範囲外です",
      [](DisplayObject&, ObjState& s, std::uint8_t mode) { s.frameAnimation.aniMode = mode; });
}

void AniMoveSkipOnOff(ScriptVm& vm) {
  SteerSetting(vm, 0, "AniMoveSkipONOFF で指定された設定値が範囲外です",
               [](DisplayObject& o, ObjState&, std::uint8_t flag) { o.aniSkippable = flag; });
}

void AniMoveSpeedPuls(ScriptVm& vm) {
  const std::uint16_t obj = FetchNumber16(vm);
  const std::int32_t offsetMs = FetchInt(vm);
  Steer(vm, obj, [&](DisplayObject&, ObjState& s) {
    s.frameAnimation.aniSpeedOffsetMs = offsetMs;
    return ScriptErrorText();
  });
}

// A factor that is not above 0 (no speed, or time running backwards) is stored as 1.
void AniMoveSpeedXX(ScriptVm& vm) {
  const std::uint16_t obj = FetchNumber16(vm);
  const double factor = FetchInt(vm) / 1000.0;
  Steer(vm, obj, [&](DisplayObject&, ObjState& s) {
    s.frameAnimation.aniSpeedFactor = factor > 0 ? factor : 1.0;
    return ScriptErrorText();
  });
}

// The running frame thread renders the new transform at once; the change flags stay.
void AniMoveTrans(ScriptVm& vm) {
  const std::uint16_t obj = FetchNumber16(vm);
  const PlayTransform t = FetchPlayTransform(vm);
  Steer(vm, obj, [&](DisplayObject&, ObjState& s) {
    s.transformSrcX = t.x;
    s.transformSrcY = t.y;
    s.transformSrcW = t.w;
    s.transformSrcH = t.h;
    s.transformAngle = t.angle;
    s.transformInterpolation = t.interpolation;
    s.transformChanged = 1;
    s.imageLink = kOwnChangedPicture;
    s.tween.transformTarget = {t.x, t.y, t.w, t.h, double(t.angle)};
    return ScriptErrorText();
  });
}

// ---- Waits and the query ----

struct AnimationWaitForm {
  bool endsOnSkip;
  bool endsOnInput;
};

void WaitForAnimation(ScriptVm& vm, AnimationWaitForm form) {
  const std::uint16_t obj = FetchNumber16(vm);
  bool playing = false;
  OnObject(vm, obj, [&](DisplayObject& o) {
    playing = AnimationState(o).frameAnimation.aniMode != 0;
    return ScriptErrorText();
  });
  const InputState& input = vm.engine.input;
  const bool ends = !playing || (form.endsOnSkip && input.skipActive != 0) ||
                    (form.endsOnInput && input.decideInput != 0);
  if (!ends) {
    WaitForNextPass(vm);
    return;
  }
  if (vm.currentProc == 0) vm.engine.sched.mainProcWaiting = false;
}

void AniMoveWait(ScriptVm& vm) { WaitForAnimation(vm, {true, false}); }
void AniMoveWaitNotSkip(ScriptVm& vm) { WaitForAnimation(vm, {false, false}); }
void AniMoveWaitInput(ScriptVm& vm) { WaitForAnimation(vm, {true, true}); }
void AniMoveWaitInputNotSkip(ScriptVm& vm) { WaitForAnimation(vm, {false, true}); }

// The mode of the animation shown (the back's when it holds a picture); 3 for a loop that has
// restarted at least once; 0 without a picture.
void AniMovePlayCheck(ScriptVm& vm) {
  const std::uint16_t obj = FetchNumber16(vm);
  std::int32_t& result = FetchIntRef(vm);
  OnObject(vm, obj, [&](DisplayObject& o) {
    const ObjState& s = AnimationState(o);
    const FrameAnimationState& a = s.frameAnimation;
    result = !HoldsPicture(s) ? 0 : a.aniMode == 2 && a.aniWrapped == 1 ? 3 : a.aniMode;
    return ScriptErrorText();
  });
}

}  // namespace

void RegisterAnimationCommands(CommandRegistry& r) {
  r.Family(CommandFamily::Animation, {{"SetAniPat", SetAniPat},
                                      {"SetAniPatEx", SetAniPatEx},
                                      {"ReleaseAniPat", ReleaseAniPat},
                                      {"InitAni", InitAni},
                                      {"SetAniPlay", SetAniPlay},
                                      {"LoadOBJAniFrame", LoadObjAniFrame},
                                      {"LoadOBJAniFrameTrans", LoadObjAniFrameTrans},
                                      {"LoadOBJAniFrameTransEx", LoadObjAniFrameTransEx},
                                      {"AniMovePlay", AniMovePlayForm<false>},
                                      {"AniMovePlayTrans", AniMovePlayForm<true>},
                                      {"AniMoveListPlay", AniMoveListPlayForm<false>},
                                      {"AniMoveListPlayTrans", AniMoveListPlayForm<true>},
                                      {"D_AniMovePlayControl", AniMovePlayControl},
                                      {"AniMoveStop", AniMoveStop},
                                      {"AniMoveLoop", AniMoveLoop},
                                      {"AniMoveSkipONOFF", AniMoveSkipOnOff},
                                      {"AniMoveSpeedPuls", AniMoveSpeedPuls},
                                      {"AniMoveSpeedXX", AniMoveSpeedXX},
                                      {"AniMoveTrans", AniMoveTrans},
                                      {"AniMoveWait", AniMoveWait},
                                      {"AniMoveWaitNotSkip", AniMoveWaitNotSkip},
                                      {"AniMoveWaitInput", AniMoveWaitInput},
                                      {"AniMoveWaitInputNotSkip", AniMoveWaitInputNotSkip},
                                      {"AniMovePlayCheck", AniMovePlayCheck}});
}

}  // namespace ruvo
