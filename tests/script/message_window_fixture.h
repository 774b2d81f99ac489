// A script VM with the message window of a small game: a display scene of 160 x 120 pixels whose
// second object range holds the window's six objects and two choice items (or more), message-window
// templates 0..2 (1 has the text area of 0, 2 another one), one choice template, the fonts of slots
// 0 (text, with shadow) and 1 (names), the character "アオイ" with its colour, and a paint thread
// that composes every requested frame at once. The program's clocks run on a fake clock that moves
// only when a test says so.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

#include "base/bgr_color.h"
#include "graphics/display_manager.h"
#include "script/script_vm_fixture.h"
#include "support/fake_clock_source.h"

namespace ruvo::testing {

// Built before the fixture's runtime, destroyed after it.
struct FakeClockHolder {
  FakeClockSource clocks;
};

constexpr int kWindowSceneWidth = 160;
constexpr int kWindowSceneHeight = 120;
// The second object range starts at object 4.
constexpr int kFirstWindowObject = 4;
constexpr int kBackgroundObject = kFirstWindowObject + 0;
constexpr int kFrameObject = kFirstWindowObject + 1;
constexpr int kTextObject = kFirstWindowObject + 2;
constexpr int kPlateObject = kFirstWindowObject + 4;
constexpr int kNameObject = kFirstWindowObject + 5;
constexpr int kFirstChoiceObject = kFirstWindowObject + 6;
// The text area of templates 0 and 1: nine full-width characters of 16 pixels, two lines.
constexpr int kTextX = 8;
constexpr int kTextY = 70;
constexpr int kTextWidth = 144;
constexpr int kTextHeight = 40;
constexpr int kTextSpeedMs = 40;
constexpr BgrColor kWhite{255, 255, 255};
constexpr BgrColor kAoiColour{0x40, 0x80, 0xFF};  // blue, green, red

class MessageWindowFixture : private FakeClockHolder, public ScriptVmFixture {
 protected:
  // With room for `choiceItems` choice items after the window's objects.
  explicit MessageWindowFixture(int choiceItems = 2);
  ~MessageWindowFixture() override;

  void SetUp() override;

  // Loads `source` as Seen 1 with a read flag for each of its page ends, all clear.
  void LoadPages(std::string_view source);
  // Runs process 0 one instruction at a time until `done` holds (true) or `most` instructions
  // have run (false).
  bool RunUntil(const std::function<bool()>& done, int most = 200);
  void Advance(std::int64_t ms) { clocks.nowMs += ms; }
  // What the page shows so far, as UTF-8.
  std::string PageText();
  std::string SpeakerName();
  DisplayObject& Obj(int n) { return engine.displayManager.objArray[n]; }
  // The colour and the mask value of the text picture's most opaque pixel.
  BgrColor StrongestTextColour();
  int StrongestTextMask();

  bool fontsInstalled = false;

 private:
  std::atomic<bool> stopPainting_{false};
  std::thread painter_;
};

}  // namespace ruvo::testing
