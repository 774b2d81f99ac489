#include "graphics/presenter.h"

#include <gtest/gtest.h>

#include "platform/headless/headless_presenters.h"
#include "platform/headless/headless_window_system.h"
#include "support/bgr_frame.h"
#include "support/png_read.h"
#include "support/temp_folder.h"

namespace ruvo {
namespace {

using platform::Point;
using platform::Rect;
using platform::XrgbPicture;
using testing::BgrFrame;

// Mode 2 takes the smallest power of two that holds the longer side and uses it for both sides:
// 1280x720 gives 2048, while 128 and 4096 are already powers and stay. At 5000 the frame's own
// size is kept, as it is in mode 1.
TEST(FrameTextureSize, PowerOfTwoSquaresForModeTwo) {
  struct Case {
    std::uint8_t mode;
    int w, h;
    Point size;
  };
  const Case cases[] = {
      {2, 800, 600, {1024, 1024}}, {2, 1280, 720, {2048, 2048}}, {2, 5000, 100, {5000, 100}},
      {2, 100, 128, {128, 128}},   {2, 4096, 10, {4096, 4096}},  {1, 1280, 720, {1280, 720}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FrameTextureSize(c.mode, c.w, c.h), c.size)
        << int(c.mode) << " " << c.w << "x" << c.h;
  }
}

// Joins the presenter to a renderer whose output lands in shown_. The window is declared before
// the presenter, so it is destroyed after it.
class PresenterTest : public ::testing::Test {
 protected:
  // The renderer asks for the client size through a callback, so it sees the value client_ has at
  // that moment; a test sets client_ instead of resizing a window. maxTexture lets a test make
  // texture creation fail.
  std::unique_ptr<platform::GpuPresenter> Device(int maxTexture = 16384) {
    return platform::CreateHeadlessGpuPresenter(
        {[this] { return client_; }, [this](const XrgbPicture& p) { shown_ = p; }}, maxTexture);
  }
  // Can be called again on the same presenter, which then gets a new renderer.
  bool Start(int w, int h, std::uint8_t mode, int maxTexture = 16384) {
    return StartPresenter(presenter_, *window_, Device(maxTexture), w, h, 0, mode);
  }
  // Whether the column x / row y of the last shown picture is (part) picture or black.
  bool Shows(int x, int y, std::uint32_t rgb) const { return shown_.At(x, y) == rgb; }

  std::unique_ptr<platform::WindowSystem> window_ =
      platform::CreateHeadlessWindowSystem(platform::HeadlessScript{}, [](std::string_view) {});
  Presenter presenter_;
  Point client_{200, 100};
  XrgbPicture shown_;
};

// The power-of-two texture for 1280x720 would be 2048 square, above the limit of 1280, yet the
// game size still fits it exactly. With a limit of 1000 neither fits, so the second start fails.
TEST_F(PresenterTest, ATextureAboveTheRendererMaximumFallsBackToTheGameSizeThenFails) {
  ASSERT_TRUE(Start(1280, 720, kTexturePowerOfTwo, 1280));
  EXPECT_EQ(presenter_.textureMode, kTextureGameSize);
  EXPECT_EQ(presenter_.textureWidth, 1280);
  EXPECT_EQ(presenter_.textureHeight, 720);
  EXPECT_TRUE(presenter_.deviceUsable);

  EXPECT_FALSE(Start(1280, 720, kTexturePowerOfTwo, 1000));
  EXPECT_EQ(presenter_.device, nullptr) << "a failed start keeps no renderer on the window";
  EXPECT_FALSE(presenter_.deviceUsable);
}

TEST_F(PresenterTest, PresentsNothingBeforeTheFirstWholeUpload) {
  ASSERT_TRUE(Start(160, 90, kTextureGameSize));
  // Having no frame yet is not an error: the call succeeds, and shown_ keeps its initial width of
  // 0 because the callback was not reached.
  EXPECT_TRUE(PresentFrame(presenter_, 0, 0, nullptr));
  EXPECT_EQ(shown_.width, 0);
}

TEST_F(PresenterTest, ScaledDrawSitsAtThePictureRectanglePlusTheOffsetOverBlack) {
  ASSERT_TRUE(Start(160, 90, kTextureGameSize));
  UploadTexture(presenter_, BgrFrame(160, 90, 0x3060C0).View());
  // 160x90 letterboxed into a 200x100 client: a 177x100 picture at x 11.
  const Rect picture{11, 0, 188, 100};
  struct Case {
    Point offset;
    Rect drawn;
  };
  // The offset moves the picture without resizing it, and the client cuts off what leaves it:
  // shifted down by 3, the bottom would be 103 but ends at 100.
  const Case cases[] = {
      {{0, 0}, {11, 0, 188, 100}}, {{5, 3}, {16, 3, 193, 100}}, {{-4, 0}, {7, 0, 184, 100}}};
  for (const Case& c : cases) {
    ASSERT_TRUE(
        PresentFrame(presenter_, picture.left + c.offset.x, picture.top + c.offset.y, &picture));
    ASSERT_EQ(shown_.width, 200);
    // Row 50 and column 100 lie inside the picture at all three offsets, so one scan along each
    // finds the edges.
    for (int x = 0; x < 200; ++x) {
      const bool inside = x >= c.drawn.left && x < c.drawn.right;
      EXPECT_TRUE(Shows(x, 50, inside ? 0x3060C0 : 0))
          << "offset " << c.offset.x << " column " << x;
    }
    for (int y = 0; y < 100; ++y) {
      const bool inside = y >= c.drawn.top;
      EXPECT_TRUE(Shows(100, y, inside ? 0x3060C0 : 0)) << "offset " << c.offset.y << " row " << y;
    }
  }
}

TEST_F(PresenterTest, AfterAResetTheNextUploadIsWholeEvenForASmallRectangle) {
  // A client of the frame's size keeps the draw at one to one, so a shown pixel is exactly one
  // texture pixel.
  client_ = {4, 4};
  ASSERT_TRUE(Start(4, 4, kTextureGameSize));
  UploadTexture(presenter_, BgrFrame(4, 4, 0x111111).View());
  UploadTextureRect(presenter_, BgrFrame(4, 4, 0x222222).View(), {0, 0, 1, 1});
  ASSERT_TRUE(PresentFrame(presenter_, 0, 0, nullptr));
  EXPECT_TRUE(Shows(0, 0, 0x222222));
  EXPECT_TRUE(Shows(3, 3, 0x111111)) << "a partial upload keeps the rest";

  ASSERT_TRUE(ResetPresenterDevice(presenter_));
  // The same one-pixel rectangle as before now has to bring the whole frame, because the reset
  // loses the texture's contents. Uploading just the rectangle would leave pixel (3, 3) undefined.
  UploadTextureRect(presenter_, BgrFrame(4, 4, 0x333333).View(), {0, 0, 1, 1});
  ASSERT_TRUE(PresentFrame(presenter_, 0, 0, nullptr));
  EXPECT_TRUE(Shows(3, 3, 0x333333));
}

TEST_F(PresenterTest, WhileDrawingIsSkippedPresentedFramesAreBlack) {
  client_ = {4, 4};
  ASSERT_TRUE(Start(4, 4, kTextureGameSize));
  // A white frame makes any drawing that still happens visible against the expected black.
  UploadTexture(presenter_, BgrFrame(4, 4, 0xFFFFFF).View());
  presenter_.skipDrawing = 2;
  ASSERT_TRUE(PresentFrame(presenter_, 0, 0, nullptr));
  EXPECT_EQ(shown_.texels, std::vector<std::uint32_t>(16, 0));
}

TEST_F(PresenterTest, TextureModeSwitchRemakesTheTexture) {
  ASSERT_TRUE(Start(800, 600, kTextureGameSize));
  UploadTexture(presenter_, BgrFrame(800, 600).View());
  // The remade texture holds nothing of the old frame, so textureUploaded has to drop back to
  // false; left true, a present would draw an empty texture.
  ASSERT_TRUE(SetFrameTextureMode(presenter_, kTexturePowerOfTwo));
  EXPECT_EQ(presenter_.textureWidth, 1024);
  EXPECT_EQ(presenter_.device->TextureHeight(), 1024);
  EXPECT_FALSE(presenter_.textureUploaded);
}

// The video is handed to the renderer when its picture or place changes, not at every present,
// and a renderer made anew is handed it again.
TEST_F(PresenterTest, TheVideoIsHandedOnWhenItsPictureOrPlaceChanges) {
  int shows = 0;
  // Counts the pictures shown, since a repeated hand-on changes no pixel and could not be seen in
  // shown_. It is a function because the test needs a second, fresh renderer later.
  const auto device = [&] {
    return platform::CreateHeadlessGpuPresenter({[this] { return client_; },
                                                 [&](const XrgbPicture& p) {
                                                   shown_ = p;
                                                   ++shows;
                                                 }});
  };
  ASSERT_TRUE(StartPresenter(presenter_, *window_, device(), 200, 100, 0, kTextureGameSize));
  UploadTexture(presenter_, BgrFrame(200, 100, 0x102030).View());
  ASSERT_TRUE(PresentFrame(presenter_, 0, 0, nullptr));
  auto picture = std::make_shared<XrgbPicture>(2, 2);
  std::fill(picture->texels.begin(), picture->texels.end(), 0xABCDEF);
  SetPresenterVideo(presenter_, picture, {0, 0, 20, 10});
  // The count starts at 1 from the present above. The first hand-on makes it 2, the repeat at the
  // same place adds nothing, setting the picture again makes it 3 although the pointer is the
  // same, and a new place makes it 4.
  const struct {
    Rect dest;
    bool newPicture;
    int shows;
  } steps[] = {
      {{10, 10, 30, 20}, false, 2},
      {{10, 10, 30, 20}, false, 2},
      {{10, 10, 30, 20}, true, 3},
      {{50, 50, 90, 70}, false, 4},
  };
  for (const auto& s : steps) {
    if (s.newPicture) SetPresenterVideo(presenter_, picture, {0, 0, 20, 10});
    HandOnPresenterVideo(presenter_, window_.get(), true, s.dest);
    EXPECT_EQ(shows, s.shows);
  }
  EXPECT_TRUE(Shows(60, 60, 0xABCDEF));
  // This point lay under the video's earlier place, so the frame must be visible there again after
  // the move.
  EXPECT_TRUE(Shows(20, 15, 0x102030));

  ASSERT_TRUE(StartPresenter(presenter_, *window_, device(), 200, 100, 0, kTextureGameSize));
  UploadTexture(presenter_, BgrFrame(200, 100, 0x102030).View());
  ASSERT_TRUE(PresentFrame(presenter_, 0, 0, nullptr));
  // Picture and place are those of the last hand-on; only the renderer is new, and that alone must
  // cause another one.
  HandOnPresenterVideo(presenter_, window_.get(), true, {50, 50, 90, 70});
  EXPECT_TRUE(Shows(60, 60, 0xABCDEF)) << "the new renderer shows the video too";
}

// The headless window keeps what was presented; its `capture` writes it as the player sees it.
class CapturedFrame : public ::testing::Test {
 protected:
  // Runs `present` on a shown 6x4 window, then lets the message loop play the script and returns
  // the captured pixels, top row first. The drawing has to come before the loop, because the
  // capture is due at 0 ms.
  std::vector<std::uint32_t> PresentAndCapture(
      const std::function<void(platform::WindowSystem&)>& present) {
    platform::HeadlessScript script;
    const std::string file = (folder_ / "shot.png").string();
    // Capture stands before Close at the same time, so the file is written while the window still
    // exists.
    script.actions = {{.atMs = 0, .kind = platform::PlayerActionKind::Capture, .file = file},
                      {.atMs = 0, .kind = platform::PlayerActionKind::Close}};
    auto window = platform::CreateHeadlessWindowSystem(script, [](std::string_view) {});
    EXPECT_TRUE(window->CreateMainWindow("t", 6, 4, 0));
    window->Show();
    present(*window);
    // The loop ends only through PostQuit, so without this handler the scripted Close would not
    // let RunMessageLoop return.
    window->SetEventHandler([&](const platform::WindowEvent& e) {
      if (e.kind == platform::EventKind::Close) window->PostQuit(0);
    });
    window->RunMessageLoop();
    // The presenter belongs to the fixture and outlives this local window, so the painter and
    // renderer tied to the window are let go first.
    presenter_.painter.reset();
    ReleasePresenter(presenter_);
    const testing::PngPixels png = testing::ReadPng(file);
    EXPECT_EQ(png.width, 6);
    EXPECT_EQ(png.height, 4);
    return png.rgb;
  }

  // Six different colours with unequal channels, so a shift, a flipped row order or swapped
  // channels changes the result.
  static BgrFrame Frame() {
    BgrFrame frame(3, 2, 0x000000);
    frame.Set(0, 0, 0x102030);
    frame.Set(1, 0, 0x405060);
    frame.Set(2, 0, 0x708090);
    frame.Set(0, 1, 0xA0B0C0);
    frame.Set(1, 1, 0xD0E0F0);
    frame.Set(2, 1, 0x010203);
    return frame;
  }

  testing::TempFolder folder_;
  Presenter presenter_;
};

// The 3x2 frame sits at column 2, row 1. The background is blue, not black, so an unpainted pixel
// cannot pass for background.
TEST_F(CapturedFrame, SoftwarePaintAtOneToOneIsPixelExactInsideTheBackground) {
  const BgrFrame frame = Frame();
  const auto shot = PresentAndCapture([&](platform::WindowSystem& window) {
    EXPECT_TRUE(
        PaintSurface(presenter_, window, frame.View(), 2, 1, {0, 0, 3, 2}, {0, 0, 6, 4}, 0x0000FF));
  });
  const std::vector<std::uint32_t> expected = {
      0xFF, 0xFF, 0xFF,     0xFF,     0xFF,     0xFF,  //
      0xFF, 0xFF, 0x102030, 0x405060, 0x708090, 0xFF,  //
      0xFF, 0xFF, 0xA0B0C0, 0xD0E0F0, 0x010203, 0xFF,  //
      0xFF, 0xFF, 0xFF,     0xFF,     0xFF,     0xFF,
  };
  EXPECT_EQ(shot, expected);
}

TEST_F(CapturedFrame, AcceleratedDrawAtOneToOneIsPixelExactOverBlack) {
  const BgrFrame frame = Frame();
  const auto shot = PresentAndCapture([&](platform::WindowSystem& window) {
    // An ASSERT in here leaves just the lambda; the capture still runs afterwards. The
    // power-of-two texture is larger than the 3x2 frame, so the expected pixels also show that its
    // unused part is not drawn.
    ASSERT_TRUE(CreatePresenter(presenter_, window, 3, 2, 0, kTexturePowerOfTwo));
    // As the first upload this brings the whole frame despite the one-pixel rectangle; otherwise
    // five of the six pixels would be missing.
    UploadTextureRect(presenter_, frame.View(), {0, 0, 1, 1});
    const Rect picture{1, 2, 4, 4};
    EXPECT_TRUE(PresentFrame(presenter_, 1, 2, &picture));
  });
  const std::vector<std::uint32_t> expected = {
      0, 0,        0,        0,        0, 0,  //
      0, 0,        0,        0,        0, 0,  //
      0, 0x102030, 0x405060, 0x708090, 0, 0,  //
      0, 0xA0B0C0, 0xD0E0F0, 0x010203, 0, 0,
  };
  EXPECT_EQ(shot, expected);
}

}  // namespace
}  // namespace ruvo
