// TextOBJ, TextCGB, TextOBJEx, TextCGBEx, NumOBJ, NumCGB: pictures made of a text or a number,
// drawn into a display object's new picture or into a CG buffer. The plain text forms make a font
// of their own from their operands; the Ex forms draw with a configured font slot. Numbers are
// assembled from a digit strip held in a CG buffer.
//
// Everything is drawn on the script thread under drawLock; errors are shown once the lock is left.
#include <memory>
#include <string>
#include <string_view>

#include "graphics/display_manager.h"
#include "graphics/font_manager.h"
#include "graphics/load_state.h"
#include "graphics/number_image.h"
#include "graphics/text_renderer.h"
#include "script/command_registry.h"
#include "script/commands/command_families.h"
#include "script/commands/picture_command_support.h"
#include "script/commands/text_picture.h"
#include "script/engine.h"
#include "script/operands.h"
#include "script/system_config.h"

namespace ruvo {
namespace {

std::uint8_t Low8(std::int32_t v) { return static_cast<std::uint8_t>(v); }

std::uint32_t FetchColour(ScriptVm& vm) {
  const std::uint32_t red = Low8(FetchInt(vm));
  const std::uint32_t green = Low8(FetchInt(vm));
  const std::uint32_t blue = Low8(FetchInt(vm));
  return red << 16 | green << 8 | blue;
}

void FetchSize(ScriptVm& vm, TextRequest& t) {
  t.width = FetchNumber16(vm);
  t.height = FetchNumber16(vm);
  t.kinsoku = Low8(FetchInt(vm)) != 0;
}

}  // namespace

void FetchPlainTextFont(ScriptVm& vm, TextRequest& t) {
  FetchSize(vm, t);
  t.colour = FetchColour(vm);
  FontSlot& slot = t.font.slot;
  slot.height = FetchInt(vm);
  slot.width = FetchInt(vm);
  slot.weight = FetchInt(vm);
  slot.shadowX = FetchInt(vm);
  slot.shadowY = FetchInt(vm);
  slot.shadowPercent = Low8(FetchInt(vm));
  slot.shadowColor.red = Low8(FetchInt(vm));
  slot.shadowColor.green = Low8(FetchInt(vm));
  slot.shadowColor.blue = Low8(FetchInt(vm));
  StrBuffer face;
  FetchStr(vm, face);
  t.ownFont = CreateTextFont(slot.height, slot.width, slot.weight, BufferText(face));
  t.font.font = t.ownFont.get();
}

ScriptErrorText DrawTextPicture(const TextRequest& t, std::string_view text, ImageSurface& picture,
                                TextOverflow overflow) {
  if (t.width <= 0 || t.height <= 0 ||
      !CreatePackedSurface(picture, static_cast<std::uint32_t>(t.width),
                           static_cast<std::uint32_t>(t.height), true)) {
    return {};
  }
  FillSurfaceMask(picture, 0);
  if (t.font.font == nullptr) return {};
  TextRenderer renderer;
  renderer.SetupTextCanvas(t.width, t.height, t.font.slot.height, true);
  bool overflowed = false;
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::string_view unit = NextTextUnit(rest);
    rest.remove_prefix(unit.size());
    if (renderer.DrawTextChar(picture, t.font, t.colour, false, unit, nullptr, t.kinsoku) ==
        text_draw::kDoesNotFit) {
      if (overflow == TextOverflow::Stop) break;
      overflowed = true;
    }
  }
  renderer.ReleaseTextCanvas();
  if (!overflowed) return {};
  return GameTextMessage("画像文字の溢れ　『", text, "』");
}

namespace {

// width, height, kinsoku, colour, the font and its shadow, the face and the text.
void FetchPlainText(ScriptVm& vm, TextRequest& t) {
  FetchPlainTextFont(vm, t);
  FetchStr(vm, t.text);
}

// width, height, kinsoku, the font slot, the colour, a string that is not used, and the text. A
// slot number past the slots, or a slot without a font, draws nothing.
void FetchSlotText(ScriptVm& vm, TextRequest& t) {
  FetchSize(vm, t);
  const std::uint16_t slotNo = FetchNumber16(vm);
  t.colour = FetchColour(vm);
  StrBuffer unused;
  FetchStr(vm, unused);
  FetchStr(vm, t.text);
  t.font = SlotFontRecord(vm.engine.fontManager, vm.engine.config.systemConfig.fontSlots, slotNo);
}

// The object's state that receives a text or number picture, emptied: the front stays when the
// back is chosen.
ObjState& BeginTextObject(DisplayManager& m, std::uint16_t n) {
  MarkObjectChanged(m, n);
  DisplayObject& o = m.objArray[n];
  o.aniSkippable = 0;
  return SelectLoadState(m, o, true);
}

void FillTextObject(ObjState& s, ImageSurface&& picture) {
  if (!IsLoaded(picture)) return;
  const int width = StoredWidth(picture);
  const int height = StoredHeight(picture);
  SetOwnedImage(s, std::make_unique<ImageSurface>(std::move(picture)));
  s.imageLink = kOwnChangedPicture;
  s.isFramePack = 0;
  ResetLoadedState(s, width, height, nullptr);
}

template <void (*Fetch)(ScriptVm&, TextRequest&)>
void TextIntoObject(ScriptVm& vm) {
  const std::uint16_t obj = FetchNumber16(vm);
  TextRequest t;
  Fetch(vm, t);
  DisplayManager& m = vm.engine.displayManager;
  if (ScriptErrorText error = CheckObjNumber(m, obj); !error.empty()) {
    ReportScriptError(vm, error);
    return;
  }
  UnderDrawLock(vm, [&] {
    ObjState& s = BeginTextObject(m, obj);
    ImageSurface picture;
    ScriptErrorText error = DrawTextPicture(t, BufferText(t.text), picture);
    FillTextObject(s, std::move(picture));
    return error;
  });
}

// The buffer number comes before every operand of the object form, the object number included,
// which is read and not used.
template <void (*Fetch)(ScriptVm&, TextRequest&)>
void TextIntoBuffer(ScriptVm& vm) {
  const std::uint16_t cgb = FetchNumber16(vm);
  FetchInt(vm);
  TextRequest t;
  Fetch(vm, t);
  DisplayManager& m = vm.engine.displayManager;
  if (ScriptErrorText error = CheckCgbNumber(m, cgb); !error.empty()) {
    ReportScriptError(vm, error);
    return;
  }
  UnderDrawLock(vm, [&] {
    ImageSurface picture;
    ScriptErrorText error = DrawTextPicture(t, BufferText(t.text), picture);
    // The buffer's name stays; the states linked to it show the new picture.
    UnlinkCgBuffer(m, cgb);
    CgBufferAt(m, cgb).image = std::move(picture);
    return error;
  });
}

struct NumberRequest {
  std::uint16_t target = 0;
  std::uint16_t strip = 0;
  int kind = 0;
  bool zeroFill = false;
  int digits = 0;
  std::int32_t value = 0;
};

NumberRequest FetchNumber(ScriptVm& vm) {
  NumberRequest r;
  r.target = FetchNumber16(vm);
  r.strip = FetchNumber16(vm);
  r.kind = Low8(FetchInt(vm));
  r.zeroFill = Low8(FetchInt(vm)) != 0;
  r.digits = FetchInt(vm);
  r.value = FetchInt(vm);
  return r;
}

ScriptErrorText CheckStrip(const DisplayManager& m, std::uint16_t strip) {
  if (ScriptErrorText error = CheckCgbNumber(m, strip); !error.empty()) return error;
  if (!IsLoaded(m.cgbArray[strip].image)) return EmptyCgbText(strip);
  return {};
}

// A value that needs more digits than given leaves the chosen state empty.
void NumObj(ScriptVm& vm) {
  const NumberRequest r = FetchNumber(vm);
  DisplayManager& m = vm.engine.displayManager;
  if (ScriptErrorText error = FirstError({CheckObjNumber(m, r.target), CheckStrip(m, r.strip)});
      !error.empty()) {
    ReportScriptError(vm, error);
    return;
  }
  UnderDrawLock(vm, [&] {
    ObjState& s = BeginTextObject(m, r.target);
    ImageSurface picture;
    if (DrawNumberImage(picture, m.cgbArray[r.strip].image, r.kind, r.zeroFill, r.digits, r.value))
      FillTextObject(s, std::move(picture));
    return ScriptErrorText();
  });
}

// A value that needs more digits than given leaves the buffer as it was; the buffer may be its own
// strip.
void NumCgb(ScriptVm& vm) {
  const NumberRequest r = FetchNumber(vm);
  DisplayManager& m = vm.engine.displayManager;
  if (ScriptErrorText error = FirstError({CheckCgbNumber(m, r.target), CheckStrip(m, r.strip)});
      !error.empty()) {
    ReportScriptError(vm, error);
    return;
  }
  UnderDrawLock(vm, [&] {
    ImageSurface picture;
    if (DrawNumberImage(picture, m.cgbArray[r.strip].image, r.kind, r.zeroFill, r.digits,
                        r.value)) {
      UnlinkCgBuffer(m, r.target);
      CgBufferAt(m, r.target).image = std::move(picture);
    }
    return ScriptErrorText();
  });
}

}  // namespace

void RegisterTextObjectCommands(CommandRegistry& r) {
  r.Family(CommandFamily::TextObject, {
                                          {"TextOBJ", TextIntoObject<FetchPlainText>},
                                          {"TextCGB", TextIntoBuffer<FetchPlainText>},
                                          {"TextOBJEx", TextIntoObject<FetchSlotText>},
                                          {"TextCGBEx", TextIntoBuffer<FetchSlotText>},
                                          {"NumOBJ", NumObj},
                                          {"NumCGB", NumCgb},
                                      });
}

}  // namespace ruvo
