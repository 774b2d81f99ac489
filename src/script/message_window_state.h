// The message window's program-wide state: what the input side, the buttons and the choices see of
// it, the texts of the page on screen, the loaded template pictures and the typewriter of the text
// being shown. Each part says what guards it.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/clock.h"
#include "graphics/image_surface.h"
#include "script/system_config.h"

namespace ruvo {

// `msgWndState`: hidden by the script, hidden by the player's message-window key, shown.
constexpr std::uint8_t kMsgWndHidden = 0;
constexpr std::uint8_t kMsgWndHiddenByPlayer = 1;
constexpr std::uint8_t kMsgWndShown = 2;

// The longest speaker name and page text kept (a longer one is cut at a character boundary).
constexpr std::size_t kSpeakerNameMax = 255;
constexpr std::size_t kPageTextMax = 511;
constexpr std::size_t kPageAccumMax = 999;

// The pictures a message-window template's objects are made from; a slot is loaded once.
struct MsgWndTemplatePictures {
  ImageSurface frameImage;
  ImageSurface plateImage;
};

// The four frame pictures of a choice template: plain, highlighted, and both for an option chosen
// before.
struct SelWndTemplatePictures {
  std::array<ImageSurface, kSelFrameCount> frameImage;
};

// The `MSGWNDTEXT` being typed and the page it belongs to. Only the script thread uses it.
struct Typewriter {
  static constexpr std::uint16_t kNoSeen = 0xFFFF;
  std::uint16_t shownTextSeen = kNoSeen;  // with shownTextOffset: the instruction being typed
  std::int64_t shownTextOffset = -1;
  std::uint32_t textResumeOffset = 0;  // just after the text operand
  std::string pageTextBuffer;          // the expanded text of the instruction
  std::size_t textPos = 0;             // the next character in it
  std::uint8_t lastDrawResult = 0;
  std::string pageAccum;  // the texts of every instruction of the page
  std::uint8_t instantPage = 0;
  // Stepped by the text speed; made on first use.
  std::unique_ptr<Clock> textClock;
  // Set at the first execution of each instruction, cleared when it completes.
  std::uint8_t textFirstPass = 0;
  std::uint8_t rFirstPass = 0;
  std::uint8_t noWaitRFirstPass = 0;
  std::uint8_t pauseFirstPass = 0;
  // The page-change fade: its clock (made on first use) and the strength of its last step.
  std::unique_ptr<Clock> changeFadeClock;
  std::uint8_t changeFadeStep = 0;
};

struct MessageWindowState {
  // Atomic: the interpreter writes them, the input thread and the buttons read them.
  std::atomic<std::uint8_t> msgWndMode{1};
  std::atomic<std::uint8_t> msgWndState{kMsgWndHidden};
  std::atomic<bool> namePlateShown{true};
  std::atomic<bool> nameActive{false};

  // Guarded by drawLock: the name and the text of the page on screen (read by the saves, the text
  // log and the clipboard report).
  std::string speakerName;
  std::string pageText;
  // Guarded by drawLock: the loaded template pictures, freed at exit.
  std::array<MsgWndTemplatePictures, kWindowTemplateCount> msgWndPictures;
  std::array<SelWndTemplatePictures, kWindowTemplateCount> selWndPictures;

  // The page was shown at once by a fast-forward condition; atomic: the effect workers read it (an
  // effect of process 0 then ends at once too).
  std::atomic<std::uint8_t> textFastForward{0};
  // The script thread's: the page was shown at once because the decide key is held (the next `R`
  // advances at once); the source line shown.
  std::uint8_t heldDecideAdvance = 0;
  std::int32_t currentLineNo = 0;
  Typewriter typewriter;
};

}  // namespace ruvo
