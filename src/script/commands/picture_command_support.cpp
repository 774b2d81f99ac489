/*
 * Supplies shared operand fetching, range checks and error texts for picture commands, and drops
 * pictures that depend on a CG buffer about to change. Checks hand back their message rather than
 * report it, and an empty string means success, so callers can chain several and choose when to
 * report. Every message is joined in one function from UTF-8 wording and text already in the game
 * code page. Transform operands are fetched first and then validated, and a transform is filled in
 * only when all sizes fit.
 */
#include "script/commands/picture_command_support.h"

#include <string>

#include "graphics/cg_header.h"
#include "graphics/load_state.h"
#include "platform/codepage.h"
#include "script/operands.h"
#include "script/script_vm.h"

namespace ruvo {
namespace {

// A message written here in UTF-8 around a part that is already in the game code page.
ScriptErrorText Message(std::string_view before, std::string_view gameText,
                        std::string_view after) {
  // Only the outer parts are converted; passing gameText through FromUtf8 as well would misread
  // its code-page bytes as UTF-8.
  return platform::FromUtf8(before) + std::string(gameText) + platform::FromUtf8(after);
}

ScriptErrorText NumberMessage(std::string_view before, std::int64_t n, std::string_view after) {
  return Message(before, std::to_string(n), after);
}

bool SideFits(std::int64_t side) { return side >= 1 && side <= kMaxPictureSide; }

}  // namespace

ScriptErrorText GameTextMessage(std::string_view before, std::string_view gameText,
                                std::string_view after) {
  return Message(before, gameText, after);
}

void UnlinkCgBuffer(DisplayManager& m, std::uint16_t n) {
  // A buffer without a picture has nothing for states to depend on, so the scan over the objects
  // is skipped.
  if (!IsLoaded(CgBufferAt(m, n).image)) return;
  for (int i = 0; i < m.objCount; ++i) {
    DisplayObject& o = m.objArray[i];
    // Front and back states can link to different buffers, so each is tested by itself.
    for (ObjState* s : {&o.front, &o.back}) {
      if (s->imageLink != n) continue;
      MarkObjectChanged(m, i);
      if (HoldsPicture(*s)) InvalidateStatePicture(m, *s);
      // A picture rendered from the buffer would still show the old content, so it is dropped, and
      // its angle is reset with it.
      if (HoldsSourcePicture(*s)) {
        SetOwnedSourceImage(*s, nullptr);
        s->spinAngle = 0;
      }
    }
  }
}

// Keeps the low 16 bits: -1 becomes 65535, which the range checks refuse unless the count is that
// large, while 65536 wraps to 0.
std::uint16_t FetchNumber16(ScriptVm& vm) { return static_cast<std::uint16_t>(FetchInt(vm)); }

ScriptErrorText CheckObjNumber(const DisplayManager& m, std::uint16_t n) {
  if (n < m.objCount) return {};
  return NumberMessage("指定レイヤー番号「", n, "」が範囲外です");
}

ScriptErrorText CheckCgbNumber(const DisplayManager& m, std::uint16_t n) {
  if (n < m.cgbCount) return {};
  return NumberMessage("指定ＣＧバッファ番号「", n, "」が範囲外です");
}

ScriptErrorText FirstError(std::initializer_list<ScriptErrorText> errors) {
  for (const ScriptErrorText& e : errors) {
    if (!e.empty()) return e;
  }
  return {};
}

ScriptErrorText UnreadableImageText(std::string_view name) {
  return Message("画像ファイルが読み込めません　『", name, "』");
}

ScriptErrorText EmptyOrUnsupportedObjectText(std::uint16_t n) {
  return NumberMessage("空のオブジェクト又は対応していない形式データを参照しました　『No:", n,
                       "』");
}

ScriptErrorText EmptyCgbText(std::uint16_t n) {
  return NumberMessage("ＣＧバッファ「No.", n, "」空のバッファを参照しました");
}

ScriptErrorText EmptyOrUnsupportedCgbText(std::uint16_t n) {
  return NumberMessage("ＣＧバッファ「No.", n,
                       "」空のバッファ又は対応していない形式データを参照しました");
}

TransformOperands FetchTransformOperands(ScriptVm& vm) {
  // Each operand gets its own statement because C++ leaves the evaluation order of function
  // arguments open, and the script stores them in this order.
  const std::int32_t outW = FetchInt(vm);
  const std::int32_t outH = FetchInt(vm);
  const std::int32_t left = FetchInt(vm);
  const std::int32_t top = FetchInt(vm);
  const std::int32_t right = FetchInt(vm);
  const std::int32_t bottom = FetchInt(vm);
  const std::int32_t angle = FetchInt(vm);
  const std::uint8_t interpolation = static_cast<std::uint8_t>(FetchInt(vm));
  return MakeTransformOperands(outW, outH, {left, top, right, bottom}, angle, interpolation);
}

TransformOperands MakeTransformOperands(std::int32_t outW, std::int32_t outH,
                                        const platform::Rect& source, std::int32_t angle,
                                        std::uint8_t interpolation) {
  const std::int32_t left = source.left, top = source.top;
  const std::int32_t right = source.right, bottom = source.bottom;
  TransformOperands t;
  // Widened before subtracting: right 2147483647 and left -1 give 2147483648, which would overflow
  // 32 bits but is simply refused here.
  const std::int64_t srcW = std::int64_t{right} - left;
  const std::int64_t srcH = std::int64_t{bottom} - top;
  if (!SideFits(srcW) || !SideFits(srcH) || !SideFits(outW) || !SideFits(outH)) return t;
  const RotatedSize turned = RotatedSizeOf(outW, outH, angle);
  // Sides that fit on their own can exceed the limit once turned, so the turned size is tested
  // too.
  t.renderable = SideFits(turned.width) && SideFits(turned.height);
  if (!t.renderable) return t;
  t.transform = {
      outW,          outH,         left, top, static_cast<int>(srcW), static_cast<int>(srcH),
      double(angle), interpolation};
  return t;
}

}  // namespace ruvo
