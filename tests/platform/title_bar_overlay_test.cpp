// The title bar overlay drawn with a software SDL renderer and worked with synthetic SDL events.
#include "platform/sdl/title_bar_overlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "support/sdl_overlay.h"

namespace ruvo::platform {
namespace {

constexpr Point kClientSize{320, 240};
// The bar covers rows 0 to 25, so y = 26 is the first row that belongs to the picture.
constexpr int kBarHeight = 26;
// Where the buttons stand for this size: 41.6 pixels wide each, at the right end of the bar.
constexpr Point kMinimizeButton{194, 13};
constexpr Point kWindowedButton{243, 13};
constexpr Point kCloseButton{293, 13};
constexpr Point kCaption{60, 13};

using testing::ButtonEvent;
using testing::RendererDeleter;
using testing::SurfaceDeleter;

// Every event's outcome of a press and release at `pos`.
std::vector<TitleBarOverlay::Outcome> Click(TitleBarOverlay& bar, Point pos) {
  return {bar.TakeEvent(ButtonEvent(SDL_MOUSEBUTTONDOWN, pos), kClientSize),
          bar.TakeEvent(ButtonEvent(SDL_MOUSEBUTTONUP, pos), kClientSize)};
}

// A later action replaces an earlier one, so the result is the last action among the events, or
// nothing if no event had one.
std::optional<TitleBarAction> ActionOf(const std::vector<TitleBarOverlay::Outcome>& outcomes) {
  std::optional<TitleBarAction> action;
  for (const TitleBarOverlay::Outcome& outcome : outcomes) {
    if (outcome.action) action = outcome.action;
  }
  return action;
}

TEST(TitleBarOverlay, IsDrawnAcrossTheTopOnlyWhileShown) {
  std::unique_ptr<SDL_Surface, SurfaceDeleter> surface(SDL_CreateRGBSurfaceWithFormat(
      0, kClientSize.x, kClientSize.y, 32, SDL_PIXELFORMAT_ARGB8888));
  ASSERT_NE(surface, nullptr);
  std::unique_ptr<SDL_Renderer, RendererDeleter> renderer(
      SDL_CreateSoftwareRenderer(surface.get()));
  ASSERT_NE(renderer, nullptr);
  // Clears to black, draws the bar and counts the rows lit both at column 160 and at column 1.
  // Asking for both columns means that a bar covering only part of the width would not count.
  const auto drawnRows = [&](TitleBarOverlay& bar) {
    SDL_SetRenderDrawColor(renderer.get(), 0, 0, 0, 255);
    SDL_RenderClear(renderer.get());
    bar.Draw(renderer.get());
    // The pixels are read from the surface directly, so the renderer has to carry out its queued
    // drawing first.
    SDL_RenderPresent(renderer.get());
    int rows = 0;
    for (int y = 0; y < kClientSize.y; ++y) {
      // The pitch is in bytes, so the row's address is worked out on a byte pointer before it is
      // read as 32-bit pixels.
      const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) +
                                                        y * surface->pitch);
      // The mask drops the alpha byte, which is 255 even in the cleared black pixels.
      if ((row[kClientSize.x / 2] & 0xFFFFFF) != 0 && (row[1] & 0xFFFFFF) != 0) ++rows;
    }
    return rows;
  };
  TitleBarOverlay bar;
  EXPECT_EQ(drawnRows(bar), 0);
  bar.Show("ゲーム", kBarHeight, kClientSize);
  EXPECT_EQ(drawnRows(bar), kBarHeight);
  bar.Hide();
  EXPECT_EQ(drawnRows(bar), 0);
}

TEST(TitleBarOverlay, ButtonsAndADoubleClickOnTheTitleAreItsActions) {
  struct Case {
    const char* name;
    std::vector<Point> clicks;
    std::optional<TitleBarAction> action;
  };
  for (const Case& c :
       {Case{"minimise", {kMinimizeButton}, TitleBarAction::Minimize},
        Case{"windowed", {kWindowedButton}, TitleBarAction::Windowed},
        Case{"close", {kCloseButton}, TitleBarAction::Close},
        Case{"one click on the title", {kCaption}, std::nullopt},
        Case{"a double click on the title", {kCaption, kCaption}, TitleBarAction::Windowed}}) {
    SCOPED_TRACE(c.name);
    // Each case has a bar of its own, so that the last click of one case cannot pair with the
    // first of the next into a double click.
    TitleBarOverlay bar;
    bar.Show("game", kBarHeight, kClientSize);
    std::vector<TitleBarOverlay::Outcome> outcomes;
    for (const Point click : c.clicks) {
      for (const TitleBarOverlay::Outcome& outcome : Click(bar, click)) outcomes.push_back(outcome);
    }
    EXPECT_EQ(ActionOf(outcomes), c.action);
    // The bar takes the press and the release even where they lead to no action, as with one click
    // on the title.
    EXPECT_TRUE(std::all_of(outcomes.begin(), outcomes.end(),
                            [](const TitleBarOverlay::Outcome& o) { return o.taken; }));
  }
}

TEST(TitleBarOverlay, LeavesThePictureAndItsPressesToTheWindow) {
  TitleBarOverlay bar;
  bar.Show("game", kBarHeight, kClientSize);
  const std::vector<TitleBarOverlay::Outcome> below = Click(bar, {160, kBarHeight});
  EXPECT_FALSE(below[0].taken || below[1].taken);
  // A press on the picture is released over the bar: the release is the window's too.
  EXPECT_FALSE(bar.TakeEvent(ButtonEvent(SDL_MOUSEBUTTONDOWN, {293, 100}), kClientSize).taken);
  // The release stands on the close button, yet it must not close: an action needs a press that
  // the bar itself took.
  const TitleBarOverlay::Outcome release =
      bar.TakeEvent(ButtonEvent(SDL_MOUSEBUTTONUP, kCloseButton), kClientSize);
  EXPECT_FALSE(release.taken);
  EXPECT_FALSE(release.action.has_value());
  bar.Hide();
  // The close button's place is only picture once the bar is hidden.
  EXPECT_FALSE(bar.TakeEvent(ButtonEvent(SDL_MOUSEBUTTONDOWN, kCloseButton), kClientSize).taken);
}

}  // namespace
}  // namespace ruvo::platform
