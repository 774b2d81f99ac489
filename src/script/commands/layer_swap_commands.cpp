// EffectLS_Trans, EffectLS_TransReSize, EffectLS_AniMoveTrans, StopEffectLS: the transform an
// object's picture is rendered with moves to its targets over time (a pan and zoom inside the
// picture, the whole picture moved, scaled and turned, or the transform of a playing frame
// animation), and stops on request.
#include <memory>
#include <string>
#include <utility>

#include "base/field_text.h"
#include "graphics/display_manager.h"
#include "graphics/effect_worker.h"
#include "graphics/layer_swap.h"
#include "script/cg_folder_picture.h"
#include "script/command_registry.h"
#include "script/commands/command_families.h"
#include "script/commands/picture_command_support.h"
#include "script/engine.h"
#include "script/operands.h"

namespace ruvo {
namespace {

enum class LayerSwapCommand : std::uint8_t { Trans, TransReSize, AniMoveTrans };

// The state the transform applies to: the back when it holds a picture, else the front.
ObjState& TransformedState(DisplayObject& o) { return HoldsPicture(o.back) ? o.back : o.front; }

bool PlaysFrameAnimation(const DisplayObject& o) {
  for (const ObjState* s : {&o.back, &o.front}) {
    if (HoldsPicture(*s) && s->isFramePack != 0 && s->frameAnimation.aniMode != 0) return true;
  }
  return false;
}

bool ShowsFramePack(const DisplayObject& o) {
  for (const ObjState* s : {&o.back, &o.front}) {
    if (HoldsPicture(*s) && s->isFramePack != 0) return true;
  }
  return false;
}

template <LayerSwapCommand kCommand>
void LayerSwap(ScriptVm& vm) {
  const std::uint16_t obj = FetchNumber16(vm);
  EffectParams targets;
  targets.durationMs = FetchInt(vm);
  targets.transformX = FetchInt(vm);
  targets.transformY = FetchInt(vm);
  targets.transformW = FetchInt(vm);
  targets.transformH = FetchInt(vm);
  targets.transformAngle = FetchInt(vm);
  const auto interpolation = static_cast<std::uint8_t>(FetchInt(vm));
  targets.accelMode = static_cast<std::uint8_t>(FetchInt(vm));
  DisplayManager& m = vm.engine.displayManager;
  if (ScriptErrorText error = CheckObjNumber(m, obj); !error.empty()) {
    ReportScriptError(vm, error);
    return;
  }
  if (kCommand != LayerSwapCommand::AniMoveTrans) {
    if (targets.transformW <= 0) targets.transformW = 1;
    if (targets.transformH <= 0) targets.transformH = 1;
  }
  DisplayObject& o = m.objArray[obj];
  LayerSwapKind kind = LayerSwapKind::Image;
  std::string fileName;
  bool stillFrame = false;
  std::int32_t frame = 0;
  {
    CountedLockHold hold(m.drawLock);
    if (kCommand == LayerSwapCommand::TransReSize) {
      kind = LayerSwapKind::ReSize;
    } else if (kCommand == LayerSwapCommand::AniMoveTrans || PlaysFrameAnimation(o)) {
      kind = LayerSwapKind::Animation;
    }
    // A still frame of a frame pack is rendered from that frame of its pack.
    stillFrame = kind == LayerSwapKind::Image && ShowsFramePack(o);
    if (kind != LayerSwapKind::Animation) {
      const ObjState& s = TransformedState(o);
      fileName = std::string(FieldText(s.fileName));
      frame = s.frameAnimation.aniFrame;
    }
  }
  auto source = std::make_unique<ImageSurface>();
  const bool loaded = !fileName.empty() &&
                      (stillFrame ? LoadAnimationFolderFrame(vm.engine, fileName, frame, *source)
                                  : LoadCgFolderPicture(vm.engine, fileName, *source));
  if (!loaded) source.reset();

  CountedLockHold hold(m.drawLock);
  ObjState& s = TransformedState(o);
  s.imageLink = kOwnChangedPicture;
  s.transformInterpolation = interpolation;
  if (vm.engine.input.skipActive != 0 && vm.currentProc == 0) {
    MarkObjectChanged(m, obj);
    ApplyLayerSwapEnd(m, s, kind, targets, source.get());
    return;
  }
  o.effect.layerSwapStop = 0;
  ArmEffectWorker(
      m,
      [&](EffectParams& p) {
        p.starterProc = vm.currentProc;
        p.durationMs = targets.durationMs;
        p.accelMode = targets.accelMode;
        p.transformX = targets.transformX;
        p.transformY = targets.transformY;
        p.transformW = targets.transformW;
        p.transformH = targets.transformH;
        p.transformAngle = targets.transformAngle;
      },
      MakeLayerSwapWorker(m, obj, kind, std::move(source)));
}

// The layer swaps, the object shake and the tweens of the object end at their next step without
// their end values.
void StopEffectLs(ScriptVm& vm) {
  const std::uint16_t obj = FetchNumber16(vm);
  DisplayManager& m = vm.engine.displayManager;
  if (ScriptErrorText error = CheckObjNumber(m, obj); !error.empty()) {
    ReportScriptError(vm, error);
    return;
  }
  {
    CountedLockHold hold(m.drawLock);
    m.objArray[obj].effect.layerSwapStop = 1;
  }
  m.effectThreads.Notify();
}

}  // namespace

void RegisterLayerSwapCommands(CommandRegistry& r) {
  r.Family(CommandFamily::LayerSwap,
           {
               {"StopEffectLS", StopEffectLs},
               {"EffectLS_AniMoveTrans", LayerSwap<LayerSwapCommand::AniMoveTrans>},
               {"EffectLS_Trans", LayerSwap<LayerSwapCommand::Trans>},
               {"EffectLS_TransReSize", LayerSwap<LayerSwapCommand::TransReSize>},
           });
}

}  // namespace ruvo
