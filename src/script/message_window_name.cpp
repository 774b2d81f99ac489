/*
 * A speaker name is turned into a colour and then into pixels, in two steps that share the message
 * window context. Matching leaves the chosen colour in nameDrawColor, so it has to run before
 * drawing, which reads only that. Drawing measures the name as it renders it, and that width then
 * drives the name background and the plate. Failures come back as a value, because drawing runs
 * under drawLock and the script error is raised afterwards.
 */
#include "script/message_window_name.h"

#include "base/field_text.h"
#include "graphics/display_manager.h"
#include "graphics/text_renderer.h"
#include "script/engine.h"
#include "script/message_window.h"
#include "script/script_error.h"
#include "script/script_vm.h"

namespace ruvo {
namespace {

constexpr const char* kNameTooWideText = "メッセージウインドウキャラ名の文字が溢れました";
constexpr const char* kStretchOverText = "ウインドウの引き延ばし限界値をオーバーしました";

ObjState* StateOn(DisplayObject* o, bool back) {
  if (o == nullptr) return nullptr;
  return back ? &o->back : &o->front;
}

}  // namespace

void MatchSpeakerName(ScriptVm& vm, std::string_view name) {
  MessageWindowContext& w = vm.msgWnd;
  const SystemConfig& config = vm.engine.config.systemConfig;
  w.nameKind = kPlainName;
  for (std::size_t i = 0; i < kCharNameCount; ++i) {
    const std::string_view character = FieldText(config.charNames[i]);
    // The first empty entry ends the list, so names configured after a gap are never compared.
    if (character.empty()) break;
    if (character != name) continue;
    w.nameKind = kCharacterName;
    w.speakerColor = config.charNameColors[i];
    if (w.textColorOn == 0) w.currentTextColor = w.speakerColor;
    break;
  }
  // Without a match, or with textColorOn set, this is the text colour already in force.
  w.nameDrawColor = w.currentTextColor;
}

NameDrawError DrawSpeakerName(ScriptVm& vm, NameSide side, PlateWidening widening) {
  Engine& engine = vm.engine;
  DisplayManager& m = engine.displayManager;
  MessageWindowContext& w = vm.msgWnd;
  const MsgWndTemplate& t = engine.config.msgWndTemplates[w.msgWndNo];
  const ImageSurface& plateImage = engine.msgWnd.msgWndPictures[w.msgWndNo].plateImage;
  const MessageWindowObjects objects = MessageWindowObjectNumbers(engine);
  const std::string_view name = engine.msgWnd.speakerName;

  DisplayObject* nameObject = SystemObject(engine, objects.nameText);
  // This one choice also decides the side of the background and the plate, so the three objects
  // change together. Without a name object, BackOrFront means the front.
  const bool back =
      side == NameSide::Back || (nameObject != nullptr && HoldsPicture(nameObject->back));
  ObjState* nameState = StateOn(nameObject, back);
  ImageSurface* target =
      nameState != nullptr && HoldsPicture(*nameState) ? nameState->image : nullptr;
  w.msgNameRenderer->ResetTextCanvas(target);
  w.altNameRenderer->ResetTextCanvas(&m.altNameImage);
  if (nameObject != nullptr) nameObject->dirty = 1;
  SetFrameFlags(m, frame_flag::kDrawPending);

  const FontRecord font = MessageFont(engine, t.nameFont);
  const std::uint32_t colour = RgbOf(w.nameDrawColor);
  platform::TextExtent size;
  // A name that does not fit ends the call here, before the twin, the background and the plate are
  // touched. Without a target nothing is measured.
  if (target != nullptr && w.msgNameRenderer->DrawTextString(*target, font, colour, name, &size) ==
                               text_draw::kDoesNotFit) {
    return NameDrawError::TooWide;
  }
  w.altNameRenderer->DrawTextString(m.altNameImage, font, colour, name, nullptr);
  const int extra = widening == PlateWidening::UnlessFixed && t.plateFixed != 0 ? 0 : size.width;

  if (DisplayObject* o = SystemObject(engine, objects.nameBackground)) {
    ObjState& s = back ? o->back : o->front;
    if (HoldsPicture(s)) {
      // The width starts from the template's base each time, so repeated names do not add up: base
      // 40 and a name of 96 give 136.
      SetStateWidth(s, static_cast<std::int16_t>(t.plateBaseWidth) + extra);
      o->dirty = 1;
    }
  }

  DisplayObject* plate = SystemObject(engine, objects.plate);
  if (plate == nullptr || !IsLoaded(plateImage)) return NameDrawError::None;
  ObjState& s = back ? plate->back : plate->front;
  if (!HoldsPicture(s)) {
    auto picture = std::make_unique<ImageSurface>();
    // The picture is made plateObjectWidth wide, not as wide as the loaded plate, to leave room
    // for widening; later names reuse it.
    if (!CreatePackedSurface(*picture, t.plateObjectWidth,
                             static_cast<std::uint32_t>(StoredHeight(plateImage)), true)) {
      return NameDrawError::None;
    }
    SetOwnedImage(s, std::move(picture));
    s.imageLink = kOwnChangedPicture;
    s.srcRect = {0, 0, StoredWidth(plateImage), StoredHeight(plateImage)};
    s.destRect = {t.plateX, t.plateY, t.plateX + StoredWidth(plateImage),
                  t.plateY + StoredHeight(plateImage)};
  }
  const std::optional<int> width =
      StretchFrameImage(*s.image, plateImage, t.plateStretchColumn, extra, false);
  // A failed stretch sets the width to 0 and still marks the plate changed.
  SetStateWidth(s, width.value_or(0));
  plate->dirty = 1;
  SetFrameFlags(m, frame_flag::kDrawPending);
  return width ? NameDrawError::None : NameDrawError::StretchOver;
}

void ReportNameDrawError(ScriptVm& vm, NameDrawError error) {
  if (error == NameDrawError::TooWide) ReportScriptErrorUtf8(vm, kNameTooWideText);
  if (error == NameDrawError::StretchOver) ReportScriptErrorUtf8(vm, kStretchOverText);
}

}  // namespace ruvo
