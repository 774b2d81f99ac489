/*
 * Puts finished frames and a video picture on the window, through a GPU device or a software
 * painter. StartPresenter installs the device and its frame texture; after that a frame is
 * uploaded and then presented. Software painting needs no such start, as its painter is made on
 * first use. The state is shared under one lock, which the public functions take again when they
 * call each other, so it has to allow nested holds by the same thread.
 */
#include "graphics/presenter.h"

#include <algorithm>

namespace ruvo {
namespace {

// The caption height the window layout was made for (the system's on Windows 10), and the title bar
// of the stretch screen 3 pixels taller.
constexpr int kCaptionHeight = 23;

using Hold = CountedLockHold;

// The texture for the mode, or the game-size one when the renderer cannot take the larger size.
bool MakeFrameTexture(Presenter& p) {
  platform::Point size = FrameTextureSize(p.textureMode, p.gameWidth, p.gameHeight);
  if (size.x > p.device->MaxTextureSize() || size.y > p.device->MaxTextureSize() ||
      !p.device->CreateTexture(size.x, size.y)) {
    if (p.textureMode == kTextureGameSize) return false;
    // The fallback is recorded in the presenter, so textureMode tells what was really created and
    // not what was asked for.
    p.textureMode = kTextureGameSize;
    size = {p.gameWidth, p.gameHeight};
    if (!p.device->CreateTexture(size.x, size.y)) return false;
  }
  p.textureWidth = size.x;
  p.textureHeight = size.y;
  return true;
}

// The painter is created once and kept; while it exists the window argument has no effect.
// Creation can yield null, which StretchPaintSurface and HandOnPresenterVideo check for.
platform::SoftwarePresenter* PainterFor(Presenter& p, platform::WindowSystem& window) {
  if (p.painter == nullptr) p.painter = platform::CreateSoftwarePresenter(window);
  return p.painter.get();
}

}  // namespace

Presenter::Presenter() { InitPresenterDefaults(*this); }
Presenter::~Presenter() { ReleasePresenter(*this); }

// Leaves the video, the painter and textureMode alone, so a release followed by a new start keeps
// the video picture.
void InitPresenterDefaults(Presenter& p) {
  Hold hold(p.lock);
  p.device = nullptr;
  p.window = nullptr;
  p.windowStyle = 0;
  p.stretchScreen = 0;
  p.windowed = 1;
  p.windowWidth = 1024;
  p.windowHeight = 768;
  p.frameExtraWidth = 0;
  p.frameExtraHeight = 0;
  p.gameWidth = 0;
  p.gameHeight = 0;
  p.titleBarShown = 0;
  p.titleBarHeight = kCaptionHeight + 3;
  p.textureWidth = 1;
  p.textureHeight = 1;
  p.textureUploaded = 0;
  p.deviceUsable = 0;
  p.skipDrawing = 0;
}

void ReleasePresenter(Presenter& p) {
  Hold hold(p.lock);
  // A renderer made later must be handed the video afresh, even at the same address.
  if (p.video.handedTo == p.device.get()) p.video.handedTo = nullptr;
  p.device.reset();
  InitPresenterDefaults(p);
}

// Goes further than ReleasePresenter: it also drops the video picture and the painter.
void ClosePresenter(Presenter& p) {
  Hold hold(p.lock);
  ReleasePresenter(p);
  p.video = {};
  p.painter.reset();
}

bool PresenterDeviceLost(Presenter& p) {
  Hold hold(p.lock);
  // Having no device does not count as lost; a device must exist and be marked unusable.
  return p.device != nullptr && !p.deviceUsable;
}

platform::Point FrameTextureSize(std::uint8_t mode, int gameWidth, int gameHeight) {
  if (mode != kTexturePowerOfTwo) return {gameWidth, gameHeight};
  const int side = gameHeight < gameWidth ? gameWidth : gameHeight;
  // A game of 800 x 600 has the longer side 800 and gets 1024 x 1024. A side above 4096 leaves the
  // loop and falls back to the game size.
  for (int size = 128; size <= 4096; size *= 2) {
    if (size >= side) return {size, size};
  }
  return {gameWidth, gameHeight};
}

bool CreatePresenter(Presenter& p, platform::WindowSystem& window, int gameWidth, int gameHeight,
                     std::uint32_t windowStyle, std::uint8_t textureMode) {
  {
    Hold hold(p.lock);
    // The renderer takes the window over from the window surface.
    if (p.video.handedTo == p.painter.get()) p.video.handedTo = nullptr;
    p.painter.reset();
  }
  return StartPresenter(p, window, platform::CreateGpuPresenter(window), gameWidth, gameHeight,
                        windowStyle, textureMode);
}

bool StartPresenter(Presenter& p, platform::WindowSystem& window,
                    std::unique_ptr<platform::GpuPresenter> device, int gameWidth, int gameHeight,
                    std::uint32_t windowStyle, std::uint8_t textureMode) {
  Hold hold(p.lock);
  // This resets the sizes, the window and the flags to their defaults, so it has to come before
  // the new values are stored.
  ReleasePresenter(p);
  p.gameWidth = gameWidth;
  p.gameHeight = gameHeight;
  const platform::Rect frame = window.FrameFor(windowStyle);
  // With a frame 8 pixels wide on the left and right, an 800-pixel game needs a window of 816, and
  // frameExtraWidth becomes 16.
  p.windowWidth = gameWidth + frame.left + frame.right;
  p.windowHeight = gameHeight + frame.top + frame.bottom;
  p.frameExtraWidth = p.windowWidth - gameWidth;
  p.frameExtraHeight = p.windowHeight - gameHeight;
  p.window = &window;
  p.windowStyle = windowStyle;
  // Unknown modes become the game size here, whereas SetFrameTextureMode turns them into the power
  // of two.
  p.textureMode = textureMode == kTexturePowerOfTwo ? kTexturePowerOfTwo : kTextureGameSize;
  p.device = std::move(device);
  // What failed is released at once: a renderer left on the window would stand in the way of the
  // window surface that software painting takes next.
  if (p.device == nullptr || gameWidth <= 0 || gameHeight <= 0 || !MakeFrameTexture(p)) {
    p.device.reset();
    return false;
  }
  p.deviceUsable = 1;
  return true;
}

bool ResetPresenterDevice(Presenter& p) {
  Hold hold(p.lock);
  if (p.device == nullptr) return false;
  // Cleared even when the reset fails, so PresentFrame draws nothing until a whole frame has been
  // uploaded again.
  p.textureUploaded = 0;
  if (!p.device->Reset()) return false;
  p.deviceUsable = 1;
  return true;
}

bool SetBackBufferSize(Presenter& p, int, int) {
  // The renderer's back buffer follows the window by itself; what remains is the reset.
  Hold hold(p.lock);
  ResetPresenterDevice(p);
  return true;
}

bool SetFrameTextureMode(Presenter& p, std::uint8_t mode) {
  Hold hold(p.lock);
  p.textureMode = mode == kTextureGameSize ? kTextureGameSize : kTexturePowerOfTwo;
  // Without a device the mode is just recorded, and a later StartPresenter replaces it with its
  // own argument.
  if (p.device == nullptr) return true;
  // A new texture holds no frame yet, so the next upload must be a whole one.
  p.textureUploaded = 0;
  if (MakeFrameTexture(p)) p.deviceUsable = 1;
  return true;
}

void UploadTexture(Presenter& p, const platform::FrameView& frame) {
  Hold hold(p.lock);
  if (p.device == nullptr) return;
  p.device->UploadWhole(frame);
  p.textureUploaded = 1;
}

void UploadTextureRect(Presenter& p, const platform::FrameView& frame, const platform::Rect& area) {
  Hold hold(p.lock);
  if (p.device == nullptr) return;
  // A partial upload into a fresh texture would leave the rest of it without a frame, so the first
  // one sends everything.
  if (!p.textureUploaded) {
    UploadTexture(p, frame);
    return;
  }
  p.device->UploadArea(frame, area);
}

bool PresentFrame(Presenter& p, int x, int y, const platform::Rect* picture) {
  Hold hold(p.lock);
  // With nothing uploaded there is nothing to draw, and the result is the last known device state;
  // without a device that is false.
  if (p.device == nullptr || !p.textureUploaded) return p.deviceUsable != 0;
  // Only the size of the picture rectangle is used; its position comes from x and y. Null
  // stretches the frame to the device's whole output size.
  const platform::Point size = picture != nullptr
                                   ? platform::Point{picture->Width(), picture->Height()}
                                   : p.device->OutputSize();
  // The source is the game area and not the texture size: for 800 x 600 in a 1024 x 1024 texture,
  // the unused border stays out of the picture.
  const platform::GpuDraw draw{
      {0, 0, p.gameWidth, p.gameHeight}, {x, y, x + size.x, y + size.y}, p.skipDrawing == 0};
  // Set anew by each present, so a failure makes PresenterDeviceLost true and a later success
  // clears it even without a reset.
  p.deviceUsable = p.device->Present(draw) ? 1 : 0;
  return p.deviceUsable != 0;
}

bool PaintSurface(Presenter& p, platform::WindowSystem& window, const platform::FrameView& frame,
                  int x, int y, const platform::Rect& changed, const platform::Rect& clip,
                  std::uint32_t background) {
  // Source and destination have the same size, so the frame is painted unscaled with its corner at
  // (x, y).
  return StretchPaintSurface(p, window, frame, {x, y, x + frame.width, y + frame.height},
                             {0, 0, frame.width, frame.height}, changed, clip, background);
}

bool StretchPaintSurface(Presenter& p, platform::WindowSystem& window,
                         const platform::FrameView& frame, const platform::Rect& dest,
                         const platform::Rect& source, const platform::Rect& changed,
                         const platform::Rect& clip, std::uint32_t background,
                         const platform::Rect& pattern) {
  Hold hold(p.lock);
  // Tested before PainterFor, so an empty frame does not cause a painter to be created.
  if (frame.pixels == nullptr || frame.width <= 0 || frame.height <= 0) return false;
  platform::SoftwarePresenter* painter = PainterFor(p, window);
  return painter != nullptr &&
         painter->Paint(frame, changed, {source, dest, clip, background, pattern});
}

void SetPresenterVideo(Presenter& p, std::shared_ptr<const platform::XrgbPicture> picture,
                       const platform::Rect& gameRect) {
  Hold hold(p.lock);
  p.video.picture = std::move(picture);
  p.video.gameRect = gameRect;
  // Forces the next HandOnPresenterVideo to pass the picture on even if target and destination are
  // the same as before.
  p.video.pictureHanded = false;
}

void HandOnPresenterVideo(Presenter& p, platform::WindowSystem* window, bool accelerated,
                          const platform::Rect& dest) {
  Hold hold(p.lock);
  PresenterVideo& v = p.video;
  // With accelerated set but no device, nothing is handed over; there is no fallback to the
  // painter.
  platform::GpuPresenter* device = accelerated ? p.device.get() : nullptr;
  platform::SoftwarePresenter* painter =
      accelerated || window == nullptr ? nullptr : PainterFor(p, *window);
  const void* target = device != nullptr ? static_cast<const void*>(device) : painter;
  if (target == nullptr) return;
  // Skips the hand-over when the same target already has this picture at this destination. Targets
  // are compared by address alone, which is why handedTo is cleared wherever a device or painter
  // is destroyed on its own.
  if (target == v.handedTo && v.pictureHanded && dest == v.handedDest) return;
  // The picture is not tested for null, so a cleared video reaches the target as well.
  if (device != nullptr) device->ShowVideo(v.picture, dest);
  if (painter != nullptr) painter->ShowVideo(v.picture, dest);
  v.handedTo = target;
  v.pictureHanded = true;
  v.handedDest = dest;
}

}  // namespace ruvo
