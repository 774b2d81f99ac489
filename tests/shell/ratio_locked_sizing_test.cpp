/*
 * Checks the rectangle that results when one edge of a window is dragged while its client area
 * keeps the game's aspect. Each row gives the rectangle before the drag and the proposed one;
 * DraggedEdge compares the two to find the side that moved, and AspectLockedWindowRect takes that
 * side with the limits and returns the rectangle to use. Rectangles are outer ones, so the frame
 * comes off before the aspect applies.
 */
#include "shell/ratio_locked_sizing.h"

#include <gtest/gtest.h>

#include <vector>

namespace ruvo {
namespace {

constexpr platform::Rect kWorkArea{0, 0, 1920, 1040};
constexpr PixelSize kFrame{16, 39};
constexpr int kButtonWidth = 36;  // smallest client: 216 wide
// A 640x480 game's window at its game size.
constexpr platform::Rect kGameWindow{100, 100, 756, 619};

struct SizingCase {
  const char* name;
  PixelSize game;
  bool limitToGameSize;
  platform::Rect current;
  platform::Rect proposed;
  platform::Rect expected;
};

// In the right drag, 800 outer less 16 is 784 client, 784 * 480 / 640 is 588, and 588 + 39 puts
// the bottom at 727. A bottom drag rounds down twice: 580 high gives 773 wide, and 773 wide gives
// 579 high, hence 718 and not 719. In the strip row the smallest window, 232x201, has its right
// edge moved on to 2 while the height stays, so that limit outranks the aspect.
const std::vector<SizingCase> kSizingCases = {
    {"software painting does not grow past the game size",
     {640, 480},
     true,
     kGameWindow,
     {100, 100, 900, 619},
     kGameWindow},
    {"a right drag: the height follows the width",
     {640, 480},
     false,
     kGameWindow,
     {100, 100, 900, 619},
     {100, 100, 900, 727}},
    {"a corner drag is a side drag",
     {640, 480},
     false,
     kGameWindow,
     {100, 100, 900, 800},
     {100, 100, 900, 727}},
    {"a left drag keeps the right edge",
     {640, 480},
     false,
     kGameWindow,
     {0, 100, 756, 619},
     {0, 100, 756, 694}},
    {"a bottom drag: the width follows, both whole",
     {640, 480},
     false,
     kGameWindow,
     {100, 100, 756, 719},
     {100, 100, 889, 718}},
    {"a top drag keeps the bottom edge",
     {640, 480},
     false,
     kGameWindow,
     {100, 0, 756, 619},
     {100, 1, 889, 619}},
    {"not smaller than six caption buttons",
     {640, 480},
     false,
     kGameWindow,
     {100, 100, 200, 619},
     {100, 100, 332, 301}},
    {"the largest window fits the work area's height",
     {1920, 1080},
     true,
     {0, 0, 1000, 600},
     {0, 0, 1900, 600},
     {0, 0, 1793, 1039}},
    {"the dragged edge keeps a strip inside the work area",
     {640, 480},
     false,
     {-1000, 100, -344, 619},
     {-1000, 100, -800, 619},
     {-1000, 100, 2, 301}},
    {"a game without a size leaves the proposal",
     {0, 480},
     false,
     kGameWindow,
     {100, 100, 900, 800},
     {100, 100, 900, 800}},
};

TEST(AspectLockedWindowRect, KeepsTheGamesAspectWithinTheLimits) {
  for (const SizingCase& c : kSizingCases) {
    SCOPED_TRACE(c.name);
    const SizingLimits limits{c.game, kFrame, kButtonWidth, kWorkArea, c.limitToGameSize};
    EXPECT_EQ(
        AspectLockedWindowRect(limits, c.current, c.proposed, DraggedEdge(c.current, c.proposed)),
        c.expected);
  }
}

// A corner drag moves two edges and the horizontal one wins, so the second line expects Right
// although the bottom moved too.
TEST(DraggedEdge, NamesTheSideThatMoved) {
  EXPECT_EQ(DraggedEdge(kGameWindow, {90, 100, 756, 619}), SizingEdge::Left);
  EXPECT_EQ(DraggedEdge(kGameWindow, {100, 100, 800, 700}), SizingEdge::Right);
  EXPECT_EQ(DraggedEdge(kGameWindow, {100, 90, 756, 619}), SizingEdge::Top);
  EXPECT_EQ(DraggedEdge(kGameWindow, {100, 100, 756, 700}), SizingEdge::Bottom);
}

}  // namespace
}  // namespace ruvo
