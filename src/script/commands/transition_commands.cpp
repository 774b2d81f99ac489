// The full-screen transitions (EFAll...): a command issued after the drawing commands and before
// the commit arms its worker on the screen effect; the commit then captures the old picture (the
// plain forms) or keeps blending into the presented one (the B forms) and releases the worker.
#include "graphics/effect_worker.h"
#include "graphics/transition_workers.h"
#include "script/command_registry.h"
#include "script/commands/command_families.h"
#include "script/commands/effect_command_support.h"
#include "script/operands.h"

namespace ruvo {
namespace {

using W = TransitionWorkerKind;

// The operands of a form, after its duration where it has one first.
enum class Layout : std::uint8_t {
  Duration,      // duration
  DurationTone,  // duration, nine tone values
  Mask,          // mask, duration, x, y, sharpness
  MaskTone,      // the same, then nine tone values
  MaskMove,      // mask, duration, start x, start y, end x, end y, sharpness, easing
  MaskMoveTone,  // the same, then nine tone values
  Zoom,          // duration, left, top, right, bottom, easing: from the rectangle to the screen
  ZoomBack,      // the same operands: from the screen into the rectangle
};

struct TransitionForm {
  W worker;
  std::uint8_t kind;
  std::uint8_t dispKind;  // the commit's snapshot (plain forms) or none (B forms)
  Layout layout;
};

struct TransitionOperands {
  std::int32_t durationMs = 0;
  Tone tone;  // neutral unless the form has a tone
  bool hasMask = false;
  bool moves = false;
  MaskOperands mask;
  platform::Rect rect;
};

TransitionOperands FetchOperands(ScriptVm& vm, Layout layout) {
  TransitionOperands o;
  o.hasMask = layout == Layout::Mask || layout == Layout::MaskTone || layout == Layout::MaskMove ||
              layout == Layout::MaskMoveTone;
  o.moves = layout == Layout::MaskMove || layout == Layout::MaskMoveTone;
  if (o.hasMask) o.mask.maskNo = FetchNumber16(vm);
  o.durationMs = FetchInt(vm);
  switch (layout) {
    case Layout::Duration:
      break;
    case Layout::DurationTone:
      o.tone = FetchTone(vm);
      break;
    case Layout::Mask:
    case Layout::MaskTone:
      FetchMaskPlace(vm, o.mask);
      break;
    case Layout::MaskMove:
    case Layout::MaskMoveTone:
      FetchMaskMove(vm, o.mask);
      break;
    case Layout::Zoom:
    case Layout::ZoomBack:
      o.rect.left = FetchInt(vm);
      o.rect.top = FetchInt(vm);
      o.rect.right = FetchInt(vm);
      o.rect.bottom = FetchInt(vm);
      o.mask.accelMode = static_cast<std::uint8_t>(FetchInt(vm));
      break;
  }
  if (layout == Layout::MaskTone || layout == Layout::MaskMoveTone) o.tone = FetchTone(vm);
  return o;
}

void StartTransition(ScriptVm& vm, const TransitionForm& form) {
  const TransitionOperands o = FetchOperands(vm, form.layout);
  DisplayManager& m = vm.engine.displayManager;
  if (o.hasMask) {
    if (ScriptErrorText error = CheckMaskNumber(m, o.mask.maskNo); !error.empty()) {
      ReportScriptError(vm, error);
      return;
    }
  }
  if (!MayStartEffects(vm)) return;
  const auto fill = [&](EffectParams& p) {
    p.starterProc = vm.currentProc;
    p.durationMs = o.durationMs;
    p.kind = form.kind;
    p.tone = o.tone;
    if (o.hasMask) FillMask(p, o.mask, o.moves);
    if (form.layout == Layout::Zoom || form.layout == Layout::ZoomBack) {
      p.accelMode = o.mask.accelMode;
      const bool grows = form.layout == Layout::Zoom;
      p.zoomFrom = grows ? o.rect : m.screenRect;
      p.zoomTo = grows ? m.screenRect : o.rect;
    }
  };
  // A worker that cannot start leaves the commit without a transition: its picture comes at once.
  if (ArmEffectWorker(m, fill, MakeTransitionWorker(m, form.worker)))
    vm.pendingDispKind = form.dispKind;
}

template <TransitionForm F>
void EfAll(ScriptVm& vm) {
  StartTransition(vm, F);
}

constexpr std::uint8_t kPlain = kSnapshotTransition;
constexpr std::uint8_t kB = kPresentedTransition;

}  // namespace

void RegisterTransitionCommands(CommandRegistry& r) {
  using L = Layout;
  r.Family(
      CommandFamily::Transition,
      {
          {"EFAllAlpha", EfAll<TransitionForm{W::Alpha, EF_KIND_ALPHA, kPlain, L::Duration}>},
          {"EFAllBAlpha", EfAll<TransitionForm{W::Alpha, EF_KIND_ALPHA, kB, L::Duration}>},
          {"EFAllAlphaC",
           EfAll<TransitionForm{W::AlphaColor, EF_KIND_ALPHA, kPlain, L::DurationTone}>},
          {"EFAllBAlphaC",
           EfAll<TransitionForm{W::AlphaColor, EF_KIND_ALPHA, kB, L::DurationTone}>},
          {"EFAllColor", EfAll<TransitionForm{W::Color, EF_KIND_ALPHA, kPlain, L::DurationTone}>},
          {"EFAllBColor", EfAll<TransitionForm{W::Color, EF_KIND_ALPHA, kB, L::DurationTone}>},
          {"EFAllAlphaMsk", EfAll<TransitionForm{W::Alpha, EF_KIND_MSK, kPlain, L::Mask}>},
          {"EFAllAlphaMskB", EfAll<TransitionForm{W::Alpha, EF_KIND_MSK, kB, L::Mask}>},
          {"EFAllAlphaMskC",
           EfAll<TransitionForm{W::Alpha, EF_KIND_MSK_COLOR, kPlain, L::MaskTone}>},
          {"EFAllAlphaMskCB", EfAll<TransitionForm{W::Alpha, EF_KIND_MSK_COLOR, kB, L::MaskTone}>},
          {"EFAllAlphaMskMove",
           EfAll<TransitionForm{W::AlphaMskMove, EF_KIND_MSK, kPlain, L::MaskMove}>},
          {"EFAllAlphaMskMoveB",
           EfAll<TransitionForm{W::AlphaMskMove, EF_KIND_MSK, kB, L::MaskMove}>},
          {"EFAllMskMove", EfAll<TransitionForm{W::MskMove, EF_KIND_MSK, kPlain, L::MaskMove}>},
          {"EFAllMskMoveB", EfAll<TransitionForm{W::MskMove, EF_KIND_MSK, kB, L::MaskMove}>},
          {"EFAllAlphaMskCMove",
           EfAll<TransitionForm{W::AlphaMskMove, EF_KIND_MSK_COLOR, kPlain, L::MaskMoveTone}>},
          {"EFAllAlphaMskCMoveB",
           EfAll<TransitionForm{W::AlphaMskMove, EF_KIND_MSK_COLOR, kB, L::MaskMoveTone}>},
          {"EFAllMskCMove",
           EfAll<TransitionForm{W::MskMove, EF_KIND_MSK_COLOR, kPlain, L::MaskMoveTone}>},
          {"EFAllMskCMoveB",
           EfAll<TransitionForm{W::MskMove, EF_KIND_MSK_COLOR, kB, L::MaskMoveTone}>},
          {"EFAllAlphaZoom", EfAll<TransitionForm{W::AlphaZoom, EF_KIND_ZOOM, kPlain, L::Zoom}>},
          {"EFAllAlphaZoomB", EfAll<TransitionForm{W::AlphaZoom, EF_KIND_ZOOM, kB, L::Zoom}>},
          {"EFAllAlphaZoomBak",
           EfAll<TransitionForm{W::AlphaZoom, EF_KIND_ZOOM_BAK, kPlain, L::ZoomBack}>},
          {"EFAllAlphaZoomBakB",
           EfAll<TransitionForm{W::AlphaZoom, EF_KIND_ZOOM_BAK, kB, L::ZoomBack}>},
      });
}

}  // namespace ruvo
