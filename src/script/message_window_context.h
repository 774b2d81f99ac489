// The message window's part of the script VM context: the selected templates, the colours and the
// speed of the text, the page flags and the seven text renderers. Only the script thread uses it;
// the renderers draw under drawLock.
#pragma once

#include <array>
#include <cstdint>

#include "base/bgr_color.h"
#include "graphics/rect.h"
#include "graphics/text_renderer.h"

namespace ruvo {

// Where the message window waits (`msgWaitKind`).
constexpr std::uint8_t kMsgWaitNone = 0;
constexpr std::uint8_t kMsgWaitPageEnd = 1;
constexpr std::uint8_t kMsgWaitPause = 2;
constexpr std::uint8_t kMsgWaitChoice = 3;

// `nameKind`: no name on this page, a name, a name that matched a configured character.
constexpr std::uint8_t kNoName = 0;
constexpr std::uint8_t kPlainName = 1;
constexpr std::uint8_t kCharacterName = 2;

struct MessageWindowContext {
  // The templates in use, the colour and opacity of every colour background object, and the number
  // of choice items the configuration leaves room for and of those shown.
  std::uint16_t msgWndNo = 0;
  std::uint16_t selWndNo = 0;
  BgrColor bgColor;
  std::uint8_t bgAlpha = 0;
  std::uint8_t maxSelCount = 0;
  std::uint8_t selCount = 0;

  std::uint8_t nameKind = kNoName;
  std::uint8_t textColorOn = 0;  // TxtColorON: the speaker and the page end leave the colour
  BgrColor currentTextColor;     // of the page text and of the name
  BgrColor speakerColor;         // of the matched character, else the base colour
  BgrColor baseTextColor;        // a page starts with it
  BgrColor nameDrawColor;        // the current name was drawn with it
  std::uint8_t lockColorOn = 0;
  BgrColor lockColor;
  std::uint32_t textSpeed = 0;  // milliseconds a character; 0 the whole page at once
  std::uint8_t txtChangeFade = 0;
  std::uint8_t txtPutFade = 0;
  std::uint8_t newPage = 1;
  std::uint8_t afterPause = 0;
  std::uint8_t msgWaitKind = kMsgWaitNone;
  std::uint8_t showRestRequest = 0;  // SetTextAllShow: the rest of the page at once
  std::uint8_t showAll = 0;          // the page is being drawn at once
  std::uint8_t txtKidokuSpeed = 0;   // pages read before are shown at once
  std::uint8_t pageRead = 0;
  std::uint8_t msgTextRestart = 0;  // the next text starts afresh even where one is shown
  // The last drawn character on the screen; the click-wait indicator goes after it.
  Rect clickWaitRect;

  // The seven renderers: the backlog's, the one of the full-width conversion, the choices', and
  // the message text and name each twice (the second pair draws without shadow into the display
  // manager's alternate pictures). TxtShadow exchanges the roles within each pair.
  TextRenderer bakLogRenderer;
  TextRenderer fullWidthRenderer;
  std::array<TextRenderer, 4> messageRenderers;
  TextRenderer selRenderer;
  TextRenderer* msgTextRenderer = &messageRenderers[0];
  TextRenderer* msgNameRenderer = &messageRenderers[1];
  TextRenderer* altTextRenderer = &messageRenderers[2];
  TextRenderer* altNameRenderer = &messageRenderers[3];
};

}  // namespace ruvo
