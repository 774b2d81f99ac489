/*
 * Checks the arithmetic that places a game picture in a client area and converts points between
 * the two. FitPictureRect yields the letterboxed rectangle, given as position and size, and the
 * mapping functions take such a rectangle with the game size to scale and shift points either way.
 * Tables hold the ordinary cases; separate tests pin down rounding outside the picture and sizes
 * of zero.
 */
#include "graphics/picture_rect.h"

#include <gtest/gtest.h>

#include <vector>

namespace ruvo {
namespace {

// widthLimits is the expected return value: true where the client's width, not its height, decides
// the scale. An equal aspect counts as false, as do the empty cases.
struct FitCase {
  const char* name;
  PixelSize game;
  PixelSize client;
  bool mayGrow;
  PictureRect expected;
  bool widthLimits;
};

// Sizes are cut to whole pixels before centring. For 1280x720 in 1000x1000 the height is 1000 *
// 720 / 1280 = 562.5, so 562, and the top is (1000 - 562) / 2 = 219.
const std::vector<FitCase> kFitCases = {
    {"accelerated fills a client of the game's aspect",
     {1280, 720},
     {1920, 1080},
     true,
     {0, 0, 1920, 1080},
     false},
    {"software painting never grows and centres",
     {1280, 720},
     {1920, 1080},
     false,
     {320, 180, 1280, 720},
     false},
    {"a 4:3 game in a 16:9 client has bars at the sides",
     {1024, 768},
     {1920, 1080},
     true,
     {240, 0, 1440, 1080},
     false},
    {"a square client limits the width",
     {1280, 720},
     {1000, 1000},
     true,
     {0, 219, 1000, 562},
     true},
    {"software painting shrinks to a narrow client",
     {1280, 720},
     {1000, 1000},
     false,
     {0, 219, 1000, 562},
     true},
    {"software painting in a larger client",
     {640, 480},
     {1270, 710},
     false,
     {315, 115, 640, 480},
     false},
    {"whole pixels are counted exactly", {1280, 720}, {1366, 768}, true, {0, 0, 1365, 768}, false},
    {"a minimised window has no picture", {1280, 720}, {0, 0}, true, {0, 0, 0, 0}, false},
    {"nor with software painting", {1280, 720}, {0, 0}, false, {0, 0, 0, 0}, false},
    {"a game without height has no picture", {1280, 0}, {1920, 1080}, true, {0, 0, 0, 0}, false},
    {"a game without width has no picture", {0, 720}, {1920, 1080}, false, {0, 0, 0, 0}, false},
};

TEST(FitPictureRect, LetterboxesWithoutDistortion) {
  for (const FitCase& c : kFitCases) {
    SCOPED_TRACE(c.name);
    // Starts with junk so that the cases without a picture prove the rectangle is written as
    // zeros, not left as it was.
    PictureRect picture{9, 9, 9, 9};
    EXPECT_EQ(FitPictureRect(c.game, c.client, c.mayGrow, picture), c.widthLimits);
    EXPECT_EQ(picture, c.expected);
  }
}

struct MappingCase {
  const char* name;
  PictureRect picture;
  PixelSize game;
  platform::Point gamePoint;
  platform::Point clientPoint;
};

// Each case maps both ways.
const std::vector<MappingCase> kMappingCases = {
    {"the centre of a pillarboxed picture",
     {240, 0, 1440, 1080},
     {1024, 768},
     {512, 384},
     {960, 540}},
    {"the picture's corner", {240, 0, 1440, 1080}, {1024, 768}, {0, 0}, {240, 0}},
    {"a picture of the game size", {320, 180, 1280, 720}, {1280, 720}, {1279, 719}, {1599, 899}},
};

TEST(PictureMappings, GameAndClientPointsMapThroughThePicture) {
  for (const MappingCase& c : kMappingCases) {
    SCOPED_TRACE(c.name);
    // For the pillarboxed centre, 512 * 1440 / 1024 = 720, plus the left edge 240, gives 960.
    EXPECT_EQ(GamePointToClient(c.picture, c.game, c.gamePoint), c.clientPoint);
    EXPECT_EQ(ClientPointToGame(c.picture, c.game, c.clientPoint), c.gamePoint);
  }
}

TEST(PictureMappings, TruncateTowardsZeroOutsideThePicture) {
  const PictureRect picture{240, 0, 1440, 1080};
  // (100 - 240) * 1024 / 1440 is -99.56, which becomes -99; rounding down would give -100.
  EXPECT_EQ(ClientPointToGame(picture, {1024, 768}, {100, 540}), (platform::Point{-99, 384}));
  EXPECT_EQ(GamePointToClient(picture, {1024, 768}, {-1, -1}), (platform::Point{239, -1}));
}

TEST(PictureMappings, ARectangleMapsItsCorners) {
  // The result is given as edges, not as a size: the right edge is 240 + 1440 = 1680.
  EXPECT_EQ(GameRectToClient({240, 0, 1440, 1080}, {1024, 768}, {0, 0, 1024, 768}),
            (platform::Rect{240, 0, 1680, 1080}));
}

TEST(PictureMappings, EmptySizesDivideByNothing) {
  // A minimised window: no client point lies on the picture.
  EXPECT_EQ(ClientPointToGame({0, 0, 0, 0}, {640, 480}, {10, 10}), (platform::Point{-1, -1}));
  // One zero dimension is enough to leave the picture empty, even with a width of 640.
  EXPECT_EQ(ClientPointToGame({0, 0, 640, 0}, {640, 480}, {10, 10}), (platform::Point{-1, -1}));
  EXPECT_EQ(ClientPointToGame({0, 0, 640, 480}, {0, 0}, {10, 10}), (platform::Point{-1, -1}));
  // In this direction an empty game size yields the picture's corner instead of (-1, -1).
  EXPECT_EQ(GamePointToClient({5, 6, 640, 480}, {0, 0}, {10, 10}), (platform::Point{5, 6}));
}

}  // namespace
}  // namespace ruvo
