// The system-menu overlay drawn with a software SDL renderer and worked with synthetic SDL events.
#include "platform/sdl/system_menu_overlay.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/codepage.h"
#include "support/sdl_overlay.h"

namespace ruvo::platform {
namespace {

// The surface and the event handling share this size, so a position found in the pixels can be
// clicked as it is.
constexpr Point kClientSize{320, 240};

using testing::ButtonEvent;
using testing::KeyEvent;
using testing::RendererDeleter;
using testing::SurfaceDeleter;

class SystemMenuOverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    surface_.reset(SDL_CreateRGBSurfaceWithFormat(0, kClientSize.x, kClientSize.y, 32,
                                                  SDL_PIXELFORMAT_ARGB8888));
    // A fatal failure in SetUp keeps the test body from running with a null surface or renderer.
    ASSERT_NE(surface_, nullptr);
    renderer_.reset(SDL_CreateSoftwareRenderer(surface_.get()));
    ASSERT_NE(renderer_, nullptr);
  }

  // The bounding box of what the menu drew over black.
  SDL_Rect DrawnArea(SystemMenuOverlay& menu) {
    SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
    SDL_RenderClear(renderer_.get());
    menu.Draw(renderer_.get());
    // SDL may queue drawing commands, so they must be carried out before the surface's pixels are
    // read.
    SDL_RenderPresent(renderer_.get());
    // The edges start inside out, so the first drawn pixel sets all four, and right stays at -1
    // when nothing was drawn.
    int left = kClientSize.x, top = kClientSize.y, right = -1, bottom = -1;
    for (int y = 0; y < kClientSize.y; ++y) {
      // Rows are pitch bytes apart, which can be more than the width times four, so the step is
      // made in bytes before the cast.
      const auto* row = reinterpret_cast<const Uint32*>(
          static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch);
      for (int x = 0; x < kClientSize.x; ++x) {
        // The mask drops the alpha byte; the cleared background is opaque black and would
        // otherwise count as drawn.
        if ((row[x] & 0xFFFFFF) == 0) continue;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
    return right < 0 ? SDL_Rect{} : SDL_Rect{left, top, right - left + 1, bottom - top + 1};
  }

  SystemMenuOverlay::Outcome Feed(SystemMenuOverlay& menu, const SDL_Event& event) {
    return menu.TakeEvent(event, items_, kClientSize);
  }

  SystemMenuOverlay::Outcome ClickAt(SystemMenuOverlay& menu, Point pos) {
    const SystemMenuOverlay::Outcome press = Feed(menu, ButtonEvent(SDL_MOUSEBUTTONDOWN, pos));
    // A press that already closed the menu is the result to report; feeding the release as well
    // would replace it with the answer of a closed menu.
    if (press.closed) return press;
    return Feed(menu, ButtonEvent(SDL_MOUSEBUTTONUP, pos));
  }

  std::vector<MenuItem> items_{{.id = 7, .text = FromUtf8("最小化 Minimize")}};
  // Declared before the renderer so that it is destroyed after it, because the software renderer
  // draws into this surface.
  std::unique_ptr<SDL_Surface, SurfaceDeleter> surface_;
  std::unique_ptr<SDL_Renderer, RendererDeleter> renderer_;
};

TEST_F(SystemMenuOverlayTest, DrawsAtTheTopLeftOnlyWhileOpen) {
  SystemMenuOverlay menu;
  EXPECT_EQ(DrawnArea(menu).w, 0);
  menu.Open(items_, kClientSize);
  const SDL_Rect area = DrawnArea(menu);
  EXPECT_EQ(area.x, 0);
  EXPECT_EQ(area.y, 0);
  EXPECT_GT(area.w, 20);
  EXPECT_LT(area.w, kClientSize.x);
  EXPECT_GT(area.h, 10);
  EXPECT_LT(area.h, kClientSize.y);
}

// A click on the item chooses it and closes the menu; on a greyed item it does nothing.
TEST_F(SystemMenuOverlayTest, ClickOnTheItem) {
  for (const bool greyed : {false, true}) {
    items_[0].greyed = greyed;
    SystemMenuOverlay menu;
    menu.Open(items_, kClientSize);
    const SDL_Rect area = DrawnArea(menu);
    // The menu starts at the top left corner, so half its width and height is its centre, which
    // lies on its only item.
    const SystemMenuOverlay::Outcome outcome = ClickAt(menu, {area.w / 2, area.h / 2});
    EXPECT_TRUE(outcome.taken);
    EXPECT_EQ(outcome.closed, !greyed);
    // An id of 0 stands for no choice. The click on a greyed item is still taken, so it doesn't
    // reach the window behind the open menu.
    EXPECT_EQ(outcome.chosenId, greyed ? 0 : 7);
    EXPECT_EQ(outcome.byClick, !greyed);
    EXPECT_EQ(menu.IsOpen(), greyed);
  }
}

TEST_F(SystemMenuOverlayTest, PressOutsideClosesAndGoesOnToTheWindow) {
  SystemMenuOverlay menu;
  menu.Open(items_, kClientSize);
  // This point is far outside the menu. The press isn't taken, and the outcome also carries the
  // held button and the pointer's position.
  const SystemMenuOverlay::Outcome outcome =
      Feed(menu, ButtonEvent(SDL_MOUSEBUTTONDOWN, {300, 200}));
  EXPECT_FALSE(outcome.taken);
  EXPECT_TRUE(outcome.closed);
  EXPECT_EQ(outcome.chosenId, 0);
  EXPECT_EQ(outcome.buttonHeld, 1);
  EXPECT_EQ(outcome.pointer, (Point{300, 200}));
}

TEST_F(SystemMenuOverlayTest, KeysWorkTheMenu) {
  for (const SDL_Keycode closer : {SDLK_ESCAPE, SDLK_LALT}) {
    SystemMenuOverlay menu;
    menu.Open(items_, kClientSize);
    // The key going down is enough to close the menu; no release is sent.
    const SystemMenuOverlay::Outcome outcome = Feed(menu, KeyEvent(SDL_KEYDOWN, closer));
    EXPECT_TRUE(outcome.taken);
    EXPECT_TRUE(outcome.closed);
    EXPECT_EQ(outcome.chosenId, 0);
  }
  SystemMenuOverlay menu;
  menu.Open(items_, kClientSize);
  SystemMenuOverlay::Outcome outcome;
  for (const SDL_Keycode key : {SDLK_DOWN, SDLK_RETURN}) {
    for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
      // Feeding stops once the menu closes, so the outcome kept is that of the closing event,
      // whether the menu acts on the press or the release of Return.
      if (!outcome.closed) outcome = Feed(menu, KeyEvent(type, key));
    }
  }
  EXPECT_TRUE(outcome.closed);
  EXPECT_EQ(outcome.chosenId, 7);
  EXPECT_FALSE(outcome.byClick);
}

}  // namespace
}  // namespace ruvo::platform
