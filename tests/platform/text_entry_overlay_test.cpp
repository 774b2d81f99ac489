// The text-entry overlay worked with synthetic SDL events (text input, composition, keys and the
// mouse) and drawn with a software renderer.
#include "platform/sdl/text_entry_overlay.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "support/sdl_overlay.h"

namespace ruvo::platform {
namespace {

constexpr Point kClientSize{320, 240};
constexpr Rect kBoxRect{20, 20, 220, 44};
constexpr Rect kListRect{20, 100, 220, 220};

using testing::ButtonEvent;
using testing::KeyEvent;

SDL_Event TextEvent(Uint32 type, const std::string& utf8) {
  SDL_Event event{};
  event.type = type;
  char* text = type == SDL_TEXTINPUT ? event.text.text : event.edit.text;
  std::strncpy(text, utf8.c_str(), SDL_TEXTINPUTEVENT_TEXT_SIZE - 1);
  return event;
}

class TextEntryOverlayTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(canvas_.Ready()); }

  // Opens box 0 with `text`; every edit it is offered is kept in `edits_` (UTF-8), and accepted
  // unless it holds a '!'.
  void OpenBox(const std::string& utf8, int characterLimit = 20) {
    TextEntryBox box;
    box.rect = kBoxRect;
    box.fontPixels = 16;
    box.text = FromUtf8(utf8);
    box.characterLimit = characterLimit;
    box.backgroundColor = 0xFF0000;  // blue
    overlay_.OpenBox(
        0, box,
        [this](std::string_view text) {
          edits_.push_back(ToUtf8(text));
          return text.find('!') == std::string_view::npos;
        },
        kClientSize);
  }

  std::string Text() { return ToUtf8(overlay_.BoxText(0).value_or("<closed>")); }

  TextEntryOverlay::Outcome Feed(const SDL_Event& event) {
    return overlay_.TakeEvent(event, kClientSize);
  }

  // The pixels the overlay drew over black in `area` that are not black.
  int DrawnPixels(const Rect& area) {
    SDL_Renderer* renderer = canvas_.renderer.get();
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    overlay_.Draw(renderer);
    SDL_RenderPresent(renderer);
    const SDL_Surface& surface = *canvas_.surface;
    int count = 0;
    for (int y = area.top; y < area.bottom; ++y) {
      const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface.pixels) +
                                                        y * surface.pitch);
      for (int x = area.left; x < area.right; ++x) count += (row[x] & 0xFFFFFF) != 0 ? 1 : 0;
    }
    return count;
  }

  TextEntryOverlay overlay_;
  std::vector<std::string> edits_;
  testing::OverlayCanvas canvas_{kClientSize};
};

TEST_F(TextEntryOverlayTest, TextInputGoesToTheBoxInTheCodePage) {
  OpenBox("名");
  EXPECT_TRUE(overlay_.BoxHasKeyboard());
  const TextEntryOverlay::Outcome typed = Feed(TextEvent(SDL_TEXTINPUT, "前ab"));
  EXPECT_TRUE(typed.taken);
  EXPECT_TRUE(typed.redraw);
  EXPECT_EQ(Text(), "名前ab");
  EXPECT_EQ(edits_.back(), "名前ab");
  // A TAB and a character the code page lacks are not typed; a refused edit leaves the text.
  Feed(TextEvent(SDL_TEXTINPUT, "\t한"));
  EXPECT_EQ(Text(), "名前ab");
  Feed(TextEvent(SDL_TEXTINPUT, "!"));
  EXPECT_EQ(Text(), "名前ab");
  EXPECT_EQ(edits_.back(), "名前ab!");
  Feed(KeyEvent(SDL_KEYDOWN, SDLK_BACKSPACE));
  Feed(KeyEvent(SDL_KEYUP, SDLK_BACKSPACE));
  EXPECT_EQ(Text(), "名前a");
}

TEST_F(TextEntryOverlayTest, TheBoxTakesNoMoreThanItsCharacters) {
  OpenBox("ab", 4);
  Feed(TextEvent(SDL_TEXTINPUT, "ｶﾅ"));
  Feed(TextEvent(SDL_TEXTINPUT, "c"));
  EXPECT_EQ(Text(), "abｶﾅ");
}

// Key presses belong to the box while it has the keyboard; a press on the picture gives the
// keyboard back to the window, a press on the box takes it again.
TEST_F(TextEntryOverlayTest, TheKeyboardFollowsThePresses) {
  OpenBox("x");
  EXPECT_TRUE(Feed(KeyEvent(SDL_KEYDOWN, SDLK_z)).taken);
  EXPECT_FALSE(Feed(KeyEvent(SDL_KEYUP, SDLK_z)).taken);
  EXPECT_FALSE(Feed(ButtonEvent(SDL_MOUSEBUTTONDOWN, {300, 200})).taken);
  EXPECT_FALSE(Feed(ButtonEvent(SDL_MOUSEBUTTONUP, {300, 200})).taken);
  EXPECT_FALSE(overlay_.BoxHasKeyboard());
  EXPECT_FALSE(Feed(KeyEvent(SDL_KEYDOWN, SDLK_z)).taken);
  EXPECT_FALSE(Feed(TextEvent(SDL_TEXTINPUT, "y")).taken);
  EXPECT_EQ(Text(), "x");
  EXPECT_TRUE(Feed(ButtonEvent(SDL_MOUSEBUTTONDOWN, {100, 30})).taken);
  EXPECT_TRUE(Feed(ButtonEvent(SDL_MOUSEBUTTONUP, {100, 30})).taken);
  EXPECT_TRUE(overlay_.BoxHasKeyboard());
  Feed(TextEvent(SDL_TEXTINPUT, "y"));
  EXPECT_EQ(Text().size(), 2u);
  overlay_.CloseBox(0, kClientSize);
  EXPECT_FALSE(overlay_.IsShown());
  EXPECT_FALSE(Feed(KeyEvent(SDL_KEYDOWN, SDLK_z)).taken);
}

// The input method's composition is shown at the caret, in the text's colour (black here) over the
// blue box, until it is committed.
TEST_F(TextEntryOverlayTest, TheCompositionIsShownAtTheCaret) {
  OpenBox("");
  const int blank = DrawnPixels(kBoxRect);
  EXPECT_GT(blank, kBoxRect.Width() * kBoxRect.Height() * 9 / 10);
  ASSERT_TRUE(overlay_.CaretRect().has_value());
  EXPECT_GE(overlay_.CaretRect()->x, kBoxRect.left);
  EXPECT_LT(overlay_.CaretRect()->x, kBoxRect.left + 8);
  EXPECT_TRUE(Feed(TextEvent(SDL_TEXTEDITING, "かな")).taken);
  EXPECT_EQ(Text(), "");
  EXPECT_LT(DrawnPixels(kBoxRect), blank - 20);
  Feed(TextEvent(SDL_TEXTINPUT, "仮名"));
  EXPECT_EQ(Text(), "仮名");
  EXPECT_GT(overlay_.CaretRect()->x, kBoxRect.left + 16);
}

TEST_F(TextEntryOverlayTest, TheListSelectsByKeysAndPresses) {
  std::vector<int> selected;
  overlay_.OpenList(
      {.rect = kListRect,
       .fontPixels = 16,
       .entries = {FromUtf8("一"), FromUtf8("二"), FromUtf8("三")},
       .selected = 0},
      [&selected](int entry) { selected.push_back(entry); }, kClientSize);
  EXPECT_TRUE(Feed(KeyEvent(SDL_KEYDOWN, SDLK_DOWN)).taken);
  EXPECT_TRUE(Feed(KeyEvent(SDL_KEYDOWN, SDLK_END)).taken);
  EXPECT_TRUE(Feed(KeyEvent(SDL_KEYDOWN, SDLK_DOWN)).taken);
  EXPECT_TRUE(Feed(KeyEvent(SDL_KEYDOWN, SDLK_HOME)).taken);
  EXPECT_EQ(selected, (std::vector<int>{1, 2, 0}));
  // The second row, a line's height below the first.
  const Point second{60, kListRect.top + 8 + 16 + 6};
  EXPECT_TRUE(Feed(ButtonEvent(SDL_MOUSEBUTTONDOWN, second)).taken);
  EXPECT_TRUE(Feed(ButtonEvent(SDL_MOUSEBUTTONUP, second)).taken);
  EXPECT_EQ(selected.back(), 1);
  EXPECT_GT(DrawnPixels(kListRect), 0);
  overlay_.CloseList(kClientSize);
  EXPECT_EQ(DrawnPixels(kListRect), 0);
}

}  // namespace
}  // namespace ruvo::platform
