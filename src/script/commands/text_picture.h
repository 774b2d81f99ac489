// Pictures made of a text, shared by the text-object commands and the save menus' text queries:
// the operands that give the picture's size, colour and font, and the drawing itself.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "graphics/font_manager.h"
#include "graphics/image_surface.h"
#include "script/operands.h"
#include "script/script_error.h"

namespace ruvo {

struct ScriptVm;

// What the text forms have in common after their target number: the picture size, the line
// breaking, the colour, the font, and the text.
struct TextRequest {
  int width = 0;
  int height = 0;
  bool kinsoku = false;
  std::uint32_t colour = 0;  // 0x00RRGGBB
  FontRecord font;
  std::unique_ptr<platform::Font> ownFont;  // the plain forms' font, deleted with the request
  StrBuffer text;
};

// width, height, kinsoku, colour, the font and its shadow, and the face, of which the request's own
// font is made; the text is not read.
void FetchPlainTextFont(ScriptVm& vm, TextRequest& t);

enum class TextOverflow : std::uint8_t {
  Report,  // every unit is tried; the message names the text when one did not fit
  Stop,    // drawing ends at the first unit that does not fit, without a message
};

// A new transparent width x height picture with `text` drawn into it unit by unit, with the size,
// colour and font of `t`; the overflow message (once, with the whole text) or empty. An impossible
// size gives no picture.
ScriptErrorText DrawTextPicture(const TextRequest& t, std::string_view text, ImageSurface& picture,
                                TextOverflow overflow = TextOverflow::Report);

}  // namespace ruvo
