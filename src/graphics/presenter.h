// The presenter: puts the composed frame into the main window, through the accelerated renderer
// (one frame texture filled by the changed rectangles, drawn scaled onto the picture rectangle over
// black) or, when that is off, by painting the window surface 1:1 or stretched. It also keeps the
// window sizes and title-bar state that the display-mode code reads.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "base/counted_lock.h"
#include "platform/gpu_presenter.h"
#include "platform/software_presenter.h"
#include "platform/window.h"

namespace ruvo {

// The video shown over the picture: its latest picture and where it lies in game coordinates, and
// what was last handed to the renderer or the painter (so that only changes are handed on).
struct PresenterVideo {
  std::shared_ptr<const platform::XrgbPicture> picture;
  platform::Rect gameRect;
  const void* handedTo = nullptr;  // the device or painter that shows it; null: none does
  bool pictureHanded = false;      // the latest picture has been handed on
  platform::Rect handedDest;
};

// Texture modes: 1 a texture of the game size, 2 a power-of-two square.
constexpr std::uint8_t kTextureGameSize = 1;
constexpr std::uint8_t kTexturePowerOfTwo = 2;

struct Presenter {
  // The accelerated renderer with its frame texture; null while it is not in use.
  std::unique_ptr<platform::GpuPresenter> device;
  // The window surface painted without the renderer; made at the first software paint.
  std::unique_ptr<platform::SoftwarePresenter> painter;
  platform::WindowSystem* window = nullptr;
  std::uint32_t windowStyle = 0;
  // Read by the title-bar hover thread and the window procedure as well.
  std::atomic<std::uint8_t> stretchScreen{0};
  std::uint8_t windowed = 1;
  std::int32_t windowWidth = 1024;
  std::int32_t windowHeight = 768;
  std::int32_t frameExtraWidth = 0;
  std::int32_t frameExtraHeight = 0;
  std::int32_t gameWidth = 0;
  std::int32_t gameHeight = 0;
  std::atomic<std::uint8_t> titleBarShown{0};
  std::int32_t titleBarHeight = 0;
  std::int32_t textureWidth = 1;
  std::int32_t textureHeight = 1;
  std::uint8_t textureUploaded = 0;
  std::atomic<std::uint8_t> deviceUsable{0};
  // 1 or 2 while a display switch is in progress: nothing is drawn, presented frames are black.
  std::atomic<std::uint8_t> skipDrawing{0};
  // mainClock time by which a pending switch ends anyway; 0 while none is pending.
  std::atomic<std::uint32_t> switchDeadlineMs{0};
  std::uint8_t textureMode = kTextureGameSize;
  PresenterVideo video;
  // Guards every operation below; counted, as SetFrameTextureMode and SetBackBufferSize reset.
  CountedLock lock;

  Presenter();   // InitPresenterDefaults
  ~Presenter();  // ReleasePresenter
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;
};

void InitPresenterDefaults(Presenter& presenter);
// Frees the renderer and returns to the defaults; the window surface painter stays.
void ReleasePresenter(Presenter& presenter);
// Frees the renderer and the painter; called before the window system goes.
void ClosePresenter(Presenter& presenter);
// The renderer exists and has lost its device (the window's user-interface thread must reset it).
bool PresenterDeviceLost(Presenter& presenter);

// The frame texture's size for a game size: mode 2 the smallest power-of-two square from 128 to
// 4096 that holds the larger side (the game size when none does), other modes the game size.
platform::Point FrameTextureSize(std::uint8_t mode, int gameWidth, int gameHeight);

// Starts the accelerated renderer for the window; false when it cannot start (the caller paints in
// software then). A texture larger than the renderer allows falls back to the game size. Making
// the renderer and its texture waits for the window's user-interface thread: call this and the
// three operations after it there, or from a thread that holds neither drawLock nor presentLock.
bool CreatePresenter(Presenter& presenter, platform::WindowSystem& window, int gameWidth,
                     int gameHeight, std::uint32_t windowStyle, std::uint8_t textureMode);
// The same with a renderer already made (null: failure).
bool StartPresenter(Presenter& presenter, platform::WindowSystem& window,
                    std::unique_ptr<platform::GpuPresenter> device, int gameWidth, int gameHeight,
                    std::uint32_t windowStyle, std::uint8_t textureMode);

// After a lost device or a size or texture change: a new, black texture; the next upload is whole.
bool ResetPresenterDevice(Presenter& presenter);
bool SetBackBufferSize(Presenter& presenter, int width, int height);
bool SetFrameTextureMode(Presenter& presenter, std::uint8_t mode);

void UploadTexture(Presenter& presenter, const platform::FrameView& frame);
// One rectangle of the frame; the whole frame while the texture has not been filled since it was
// made.
void UploadTextureRect(Presenter& presenter, const platform::FrameView& frame,
                       const platform::Rect& area);
// Draws the texture with its top-left corner at (x, y) of the client area, scaled to the size of
// `picture` (the whole client area when null), and presents; returns `deviceUsable`. Nothing
// happens before the first whole upload.
bool PresentFrame(Presenter& presenter, int x, int y, const platform::Rect* picture);

// Software painting of the frame: 1:1 with its top-left corner at (x, y), or stretched from
// `source` onto `dest`. `changed` is the part of the frame that changed since the last paint,
// `clip` the part of the client area repainted; the area around the picture shows `background`
// (0x00RRGGBB), except inside a non-empty `pattern`, which shows the picture painted there too
// (under a shifted `dest`). False when the frame is empty or the window surface cannot be had.
bool PaintSurface(Presenter& presenter, platform::WindowSystem& window,
                  const platform::FrameView& frame, int x, int y, const platform::Rect& changed,
                  const platform::Rect& clip, std::uint32_t background);
bool StretchPaintSurface(Presenter& presenter, platform::WindowSystem& window,
                         const platform::FrameView& frame, const platform::Rect& dest,
                         const platform::Rect& source, const platform::Rect& changed,
                         const platform::Rect& clip, std::uint32_t background,
                         const platform::Rect& pattern = {});

// The video over the picture: its newest picture (null: none) placed over `gameRect`.
void SetPresenterVideo(Presenter& presenter, std::shared_ptr<const platform::XrgbPicture> picture,
                       const platform::Rect& gameRect);
// Hands the video to the presenter in use (the renderer when `accelerated`, else the painter of
// `window`) at `dest` of the client area, when the picture, its place or that presenter changed
// since it was last handed on.
void HandOnPresenterVideo(Presenter& presenter, platform::WindowSystem* window, bool accelerated,
                          const platform::Rect& dest);

}  // namespace ruvo
