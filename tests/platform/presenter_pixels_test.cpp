#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "platform/gpu_presenter.h"
#include "platform/headless/headless_presenters.h"
#include "platform/software_presenter.h"
#include "support/bgr_frame.h"

namespace ruvo::platform {
namespace {

using testing::BgrFrame;

// The texels run row by row from the top left. assign also sets the size of the vector, so the
// list must hold exactly w * h values.
XrgbPicture PictureOf(int w, int h, std::initializer_list<std::uint32_t> texels) {
  XrgbPicture p(w, h);
  p.texels.assign(texels);
  return p;
}

TEST(FramePixels, FrameAreaTurnsBottomUpBgrIntoTopDownTexels) {
  // Two opposite corners are set, so a missed vertical flip shows, and their channels all differ,
  // so swapped bytes show too.
  BgrFrame frame(3, 2, 0x000000);
  frame.Set(0, 0, 0x112233);  // top left
  frame.Set(2, 1, 0xA0B0C0);  // bottom right
  XrgbPicture out(3, 2);
  CopyFrameArea(frame.View(), {0, 0, 3, 2}, XrgbTarget::Of(out));
  EXPECT_EQ(out.At(0, 0), 0x112233u);
  EXPECT_EQ(out.At(2, 1), 0xA0B0C0u);
  EXPECT_EQ(out.At(1, 0), 0u);
}

// Widths around the steps of the vector forms (8 and 16 pixels, and the 11 a 32-byte read needs),
// areas that start inside a row and end before it does; nothing outside the area is written.
TEST(FramePixels, FrameAreaWidensEveryPixelOfTheArea) {
  // The fixed seed makes a failure repeatable.
  std::mt19937 random(9);
  std::uniform_int_distribution<std::uint32_t> colour(0, 0xFFFFFF);
  for (int width = 1; width <= 70; ++width) {
    const int height = 3;
    BgrFrame frame(width, height);
    std::vector<std::uint32_t> colours(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) frame.Set(x, y, colours[y * width + x] = colour(random));
    }
    // The second area leaves out columns on both sides once the width allows it: width 10 gives
    // columns 3 to 7 and rows 1 and 2. It is never empty, even at width 1.
    for (const Rect area : {Rect{0, 0, width, height}, Rect{width / 3, 1, width - width / 4, 3}}) {
      XrgbPicture out(width, height);
      // The filler has a non-zero top byte, which no 24-bit colour has, so an unwritten texel
      // cannot pass for a copied one.
      std::fill(out.texels.begin(), out.texels.end(), 0xDEADBEEF);
      CopyFrameArea(frame.View(), area, XrgbTarget::Of(out));
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          const bool inside = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
          ASSERT_EQ(out.At(x, y), inside ? colours[y * width + x] : 0xDEADBEEF)
              << "width " << width << " at " << x << ", " << y;
        }
      }
    }
  }
}

// One stretch of a whole source picture. The output is made just as large as `dest`, so `dest` has
// to start at 0, 0; `expected` lists its texels row by row from the top.
struct StretchCase {
  const char* name;
  XrgbPicture source;
  Rect dest;
  std::vector<std::uint32_t> expected;
};

using StretchFunction = void (*)(const XrgbPicture&, const Rect&, const XrgbTarget&, const Rect&,
                                 const Rect&);

void ExpectStretches(StretchFunction stretch, const std::vector<StretchCase>& cases) {
  for (const StretchCase& c : cases) {
    XrgbPicture out(c.dest.Width(), c.dest.Height());
    // The destination serves as the clip too, so nothing is cut off here.
    stretch(c.source, {0, 0, c.source.width, c.source.height}, XrgbTarget::Of(out), c.dest, c.dest);
    EXPECT_EQ(out.texels, c.expected) << c.name;
  }
}

TEST(FramePixels, StretchAveragesTheAreaEachPixelCovers) {
  // In "halve" each channel is 255 in one of four pixels: 255 / 4 = 63.75, rounded to 0x40. In
  // "three into two" each result covers one and a half columns: (240 * 1 + 0 * 0.5) / 1.5 = 160,
  // which is 0xA0.
  ExpectStretches(StretchXrgb, {
                                   // Four pixels into one: their mean per channel.
                                   {"halve",
                                    PictureOf(2, 2, {0x000000, 0x0000FF, 0x00FF00, 0xFF0000}),
                                    {0, 0, 1, 1},
                                    {0x404040}},
                                   // One pixel into four: the same colour everywhere.
                                   {"double",
                                    PictureOf(1, 1, {0x123456}),
                                    {0, 0, 2, 2},
                                    {0x123456, 0x123456, 0x123456, 0x123456}},
                                   // Three columns into two: the middle one shared half and half.
                                   {"three into two",
                                    PictureOf(3, 1, {0x0000F0, 0x000000, 0x0000F0}),
                                    {0, 0, 2, 1},
                                    {0x0000A0, 0x0000A0}},
                               });
}

TEST(FramePixels, StretchKeepsAnEvenColourAtAnyRatioAndWritesOnlyInsideTheClip) {
  XrgbPicture source(7, 5);
  std::fill(source.texels.begin(), source.texels.end(), 0xC86432);
  XrgbPicture out(13, 11);
  // At 7 to 13 and 5 to 11 the pixel edges mostly fall between each other. The colour comes out
  // unchanged only if the weights of each pixel add up to a whole without a rounding loss.
  StretchXrgb(source, {0, 0, 7, 5}, XrgbTarget::Of(out), {0, 0, 13, 11}, {2, 3, 9, 8});
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x < 13; ++x) {
      const bool inside = x >= 2 && x < 9 && y >= 3 && y < 8;
      EXPECT_EQ(out.At(x, y), inside ? 0xC86432u : 0u) << x << "," << y;
    }
}

TEST(FramePixels, LinearStretchBlendsTheNeighboursOfEachPixelCentre) {
  // A centre lies at (x + 0.5) * source / dest - 0.5. In "double" the second one is at 0.25, so it
  // takes a quarter of the right pixel: 0x80 gives 0x20, 0x40 gives 0x10 and 0xFF gives 0x40. At
  // the same size the centres meet the source pixels, which come through unchanged.
  ExpectStretches(
      StretchXrgbLinear,
      {
          // Centres at -0.25, 0.25, 0.75 and 1.25 source pixels: the edges hold their colour.
          {"double",
           PictureOf(2, 1, {0x000000, 0x8040FF}),
           {0, 0, 4, 1},
           {0x000000, 0x201040, 0x6030BF, 0x8040FF}},
          // Centres at 0.5 and 2.5: halfway between two pixels.
          {"halve",
           PictureOf(4, 1, {0x000000, 0x000040, 0x000080, 0x0000C0}),
           {0, 0, 2, 1},
           {0x000020, 0x0000A0}},
          {"same size",
           PictureOf(2, 2, {0x010203, 0x040506, 0x070809, 0x0A0B0C}),
           {0, 0, 2, 2},
           {0x010203, 0x040506, 0x070809, 0x0A0B0C}},
      });
}

TEST(FramePixels, LinearStretchPaintedInPartsEqualsItPaintedWhole) {
  std::mt19937 random(7);
  XrgbPicture source(9, 7);
  for (std::uint32_t& t : source.texels) t = random() & 0xFFFFFF;
  // Leaves out the source's top row and its outer columns, so the stretch must start from an
  // offset.
  const Rect from{1, 1, 8, 7};
  // The first destination enlarges and is crossed by the seams of the clips. The second shrinks
  // and lies wholly in the first clip, so the other three must paint nothing.
  for (const Rect dest : {Rect{3, 2, 26, 19}, Rect{2, 1, 6, 4}}) {
    XrgbPicture whole(30, 22);
    StretchXrgbLinear(source, from, XrgbTarget::Of(whole), dest, {0, 0, 30, 22});
    XrgbPicture parts(30, 22);
    // These four clips tile the 30 by 22 target without gap or overlap. The result equals the
    // whole only if sample positions are counted from the destination and not from the clip.
    for (const Rect clip :
         {Rect{0, 0, 11, 9}, Rect{11, 0, 30, 9}, Rect{0, 9, 5, 22}, Rect{5, 9, 30, 22}}) {
      StretchXrgbLinear(source, from, XrgbTarget::Of(parts), dest, clip);
    }
    EXPECT_EQ(parts.texels, whole.texels);
    for (int y = 0; y < 22; ++y)
      for (int x = 0; x < 30; ++x) {
        if (x < dest.left || x >= dest.right || y < dest.top || y >= dest.bottom) {
          EXPECT_EQ(whole.At(x, y), 0u) << "outside the destination " << x << "," << y;
        }
      }
  }
}

TEST(FramePixels, ClientAreaShowsThePictureAtItsPlaceAndTheBackgroundAround) {
  const XrgbPicture frame = PictureOf(2, 2, {1, 2, 3, 4});
  XrgbPicture client(5, 4);
  // The braces hold the part of the frame, its place in the client area, the clip and the
  // background colour. A fifth value, the pattern's place, may follow.
  PaintClientArea(frame, {{0, 0, 2, 2}, {2, 1, 4, 3}, {0, 0, 5, 4}, 0xEE}, XrgbTarget::Of(client));
  const std::vector<std::uint32_t> expected = {
      0xEE, 0xEE, 0xEE, 0xEE, 0xEE,  //
      0xEE, 0xEE, 1,    2,    0xEE,  //
      0xEE, 0xEE, 3,    4,    0xEE,  //
      0xEE, 0xEE, 0xEE, 0xEE, 0xEE,
  };
  EXPECT_EQ(client.texels, expected);
}

// A picture shifted by (1, 1) from its place (0, 0, 2, 2): what it uncovers there shows the picture
// as it lies unshifted when that place is the pattern, else the background.
TEST(FramePixels, ClientAreaShowsThePatternWhereAShiftedPictureUncoversIt) {
  // The shifted picture wins where both overlap: client pixel (1, 1) shows its 1, not the 4 that
  // the pattern has there. An empty pattern leaves only the background around the picture.
  const XrgbPicture frame = PictureOf(2, 2, {1, 2, 3, 4});
  const struct {
    Rect pattern;
    std::vector<std::uint32_t> expected;
  } cases[] = {
      {{0, 0, 2, 2},
       {
           1,
           2,
           0xEE,
           0xEE,  //
           3,
           1,
           2,
           0xEE,  //
           0xEE,
           3,
           4,
           0xEE,
       }},
      {{},
       {
           0xEE,
           0xEE,
           0xEE,
           0xEE,  //
           0xEE,
           1,
           2,
           0xEE,  //
           0xEE,
           3,
           4,
           0xEE,
       }},
  };
  for (const auto& c : cases) {
    XrgbPicture client(4, 3);
    PaintClientArea(frame, {{0, 0, 2, 2}, {1, 1, 3, 3}, {0, 0, 4, 3}, 0xEE, c.pattern},
                    XrgbTarget::Of(client));
    EXPECT_EQ(client.texels, c.expected) << c.pattern.right;
  }
}

TEST(FramePixels, ClientAreaPaintsOnlyTheClip) {
  const XrgbPicture frame = PictureOf(2, 2, {1, 2, 3, 4});
  XrgbPicture client(4, 2);
  // The clip holds just two pixels. (2, 1) lies in the picture and shows its bottom right texel,
  // 4; (3, 1) lies beside it and gets the background. The others keep the 0 they had.
  PaintClientArea(frame, {{0, 0, 2, 2}, {1, 0, 3, 2}, {2, 1, 4, 2}, 0xEE}, XrgbTarget::Of(client));
  const std::vector<std::uint32_t> expected = {0, 0, 0, 0, 0, 0, 4, 0xEE};
  EXPECT_EQ(client.texels, expected);
}

TEST(TextureMirror, APartialUploadKeepsTheRestOfTheTexture) {
  TextureMirror mirror;
  mirror.Resize(4, 2);
  mirror.UploadWhole(BgrFrame(3, 2, 0x111111).View());
  // The changed area is the whole texture and not just the 3 by 2 frame, because the column beyond
  // the frame was cleared.
  EXPECT_EQ(mirror.TakeChanged(), (Rect{0, 0, 4, 2}));
  EXPECT_EQ(mirror.Picture().At(3, 0), 0u) << "the part beyond the frame is cleared";

  mirror.Upload(BgrFrame(3, 2, 0x222222).View(), {1, 1, 2, 2});
  mirror.Upload(BgrFrame(3, 2, 0x222222).View(), {2, 0, 9, 1});  // cut to the frame
  // The two uploads, {1, 1, 2, 2} and {2, 0, 3, 1} after the cut, are joined into the smallest
  // rectangle around both. It also takes in two texels that did not change.
  EXPECT_EQ(mirror.TakeChanged(), (Rect{1, 0, 3, 2}));
  const std::vector<std::uint32_t> expected = {0x111111, 0x111111, 0x222222, 0,
                                               0x111111, 0x222222, 0x111111, 0};
  EXPECT_EQ(mirror.Picture().texels, expected);
  // Taking the changed area resets it, so a second call finds nothing.
  EXPECT_EQ(mirror.TakeChanged(), Rect{});
}

// Stands in for the window: it gives the client size and keeps the last picture shown and how many
// there were.
struct Shown {
  Point client{6, 4};
  XrgbPicture last;
  int count = 0;
  // Both functions capture `this`, so the object must outlive the presenter made from them and
  // must not be moved meanwhile.
  HeadlessScreen Screen() {
    return {[this] { return client; }, [this](const XrgbPicture& p) { last = p, ++count; }};
  }
};

TEST(HeadlessGpuPresenter, ShowsThePictureOverBlackAtTheDrawnRectangle) {
  Shown shown;
  auto gpu = CreateHeadlessGpuPresenter(shown.Screen());
  ASSERT_TRUE(gpu->CreateTexture(4, 4));
  gpu->UploadWhole(BgrFrame(2, 2, 0x808080).View());
  // Only the 2 by 2 part of the larger texture is drawn, at its own size. The rest of the client
  // area turns black.
  EXPECT_TRUE(gpu->Present({{0, 0, 2, 2}, {3, 1, 5, 3}, true}));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) {
      const bool picture = x >= 3 && x < 5 && y >= 1 && y < 3;
      EXPECT_EQ(shown.last.At(x, y), picture ? 0x808080u : 0u) << x << "," << y;
    }
  EXPECT_TRUE(gpu->Present({{0, 0, 2, 2}, {3, 1, 5, 3}, false}));
  EXPECT_EQ(shown.last.texels, std::vector<std::uint32_t>(24, 0)) << "drawing skipped: black";
}

TEST(HeadlessGpuPresenter, RefusesATextureAboveTheMaximum) {
  Shown shown;
  auto gpu = CreateHeadlessGpuPresenter(shown.Screen(), 64);
  EXPECT_TRUE(gpu->CreateTexture(64, 64));
  EXPECT_FALSE(gpu->CreateTexture(65, 8));
  // The refused call also gives up the 64 by 64 texture made before, so the width is 0 and not 64.
  EXPECT_EQ(gpu->TextureWidth(), 0);
}

TEST(HeadlessSoftwarePresenter, RepaintsTheClipAndKeepsTheRestOfTheWindow) {
  Shown shown;
  auto soft = CreateHeadlessSoftwarePresenter(shown.Screen());
  BgrFrame frame(2, 2, 0x101010);
  ASSERT_TRUE(soft->Paint(frame.View(), {0, 0, 2, 2},
                          {{0, 0, 2, 2}, {2, 1, 4, 3}, {2, 1, 3, 2}, 0x0000FF}));
  // The first paint covers the whole client area, whatever the clip.
  EXPECT_EQ(shown.last.At(0, 0), 0x0000FFu);
  EXPECT_EQ(shown.last.At(3, 2), 0x101010u);

  // Both changed pixels are in the frame, but the next call names only the first as changed. It
  // lands at (2, 1), inside the clip; the second would land at (3, 2), outside it, and keeps its
  // old colour.
  frame.Set(0, 0, 0xFFFFFF);
  frame.Set(1, 1, 0xFFFFFF);
  ASSERT_TRUE(soft->Paint(frame.View(), {0, 0, 1, 1},
                          {{0, 0, 2, 2}, {2, 1, 4, 3}, {2, 1, 3, 2}, 0x0000FF}));
  EXPECT_EQ(shown.last.At(2, 1), 0xFFFFFFu);
  EXPECT_EQ(shown.last.At(3, 2), 0x101010u) << "outside the area and the clip nothing changed";
  // An empty frame is refused.
  EXPECT_FALSE(soft->Paint({}, {}, {}));
}

std::shared_ptr<const XrgbPicture> Solid(int w, int h, std::uint32_t rgb) {
  auto picture = std::make_shared<XrgbPicture>(w, h);
  std::fill(picture->texels.begin(), picture->texels.end(), rgb);
  return picture;
}

// Which of the colours each pixel of row `y` shows: the video (V), the frame (F) or black (.).
std::string RowOf(const XrgbPicture& shown, int y, std::uint32_t video, std::uint32_t frame) {
  std::string row;
  for (int x = 0; x < shown.width; ++x) {
    const std::uint32_t c = shown.At(x, y);
    // '?' marks a colour that is none of the three, such as a blend at an edge, and makes the
    // comparison fail. The video and frame colours must differ from each other and from black.
    row += c == video ? 'V' : c == frame ? 'F' : c == 0 ? '.' : '?';
  }
  return row;
}

// The video lies over the frame at its place, stretched to it, and goes where it is moved; what it
// uncovers shows the frame again. Nothing is shown before the first picture was.
TEST(HeadlessPresenters, TheVideoLiesOverTheFrameAndMovesWithItsPlace) {
  const std::uint32_t kVideo = 0x336699, kFrame = 0x101010;
  // Both presenters run through the same steps and must show the same rows. `shown` is new in each
  // pass, so its count starts at 0.
  for (const bool accelerated : {true, false}) {
    Shown shown;
    auto gpu = CreateHeadlessGpuPresenter(shown.Screen());
    auto soft = CreateHeadlessSoftwarePresenter(shown.Screen());
    const auto showVideo = [&](std::shared_ptr<const XrgbPicture> picture, const Rect& dest) {
      if (accelerated) {
        gpu->ShowVideo(std::move(picture), dest);
      } else {
        soft->ShowVideo(std::move(picture), dest);
      }
    };
    showVideo(Solid(2, 1, kVideo), {1, 1, 3, 2});
    EXPECT_EQ(shown.count, 0) << "no picture presented yet";
    const BgrFrame frame(6, 4, kFrame);
    if (accelerated) {
      ASSERT_TRUE(gpu->CreateTexture(6, 4));
      gpu->UploadWhole(frame.View());
      ASSERT_TRUE(gpu->Present({{0, 0, 6, 4}, {0, 0, 6, 4}, true}));
    } else {
      ASSERT_TRUE(
          soft->Paint(frame.View(), {0, 0, 6, 4}, {{0, 0, 6, 4}, {0, 0, 6, 4}, {0, 0, 6, 4}, 0}));
    }
    EXPECT_EQ(RowOf(shown.last, 1, kVideo, kFrame), "FVVFFF") << accelerated;
    // The new place takes effect at once, without another Present or Paint. The 2 by 1 picture is
    // stretched to 4 by 2, and column 1, which it covered before, shows the frame again.
    showVideo(Solid(2, 1, kVideo), {2, 1, 6, 3});
    EXPECT_EQ(RowOf(shown.last, 1, kVideo, kFrame), "FFVVVV") << accelerated;
    EXPECT_EQ(RowOf(shown.last, 2, kVideo, kFrame), "FFVVVV") << accelerated;
    EXPECT_EQ(RowOf(shown.last, 3, kVideo, kFrame), "FFFFFF") << accelerated;
    // A null picture takes the video away.
    showVideo(nullptr, {});
    EXPECT_EQ(RowOf(shown.last, 1, kVideo, kFrame), "FFFFFF") << accelerated;
  }
}

}  // namespace
}  // namespace ruvo::platform
