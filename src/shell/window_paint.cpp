#include "shell/window_paint.h"

#include "shell/directx_setting.h"
#include "shell/global_services.h"
#include "shell/system_config.h"
#include "shell/window_geometry.h"

namespace ruvo {

namespace {

// The shake offset, scaled with the picture when it is not shown at the game size.
platform::Point ScaledOffset(const PictureRect& picture) {
  const platform::Point offset = displayManager.pictureOffset.load();
  const int width = systemConfig.screenWidth;
  const int height = systemConfig.screenHeight;
  if ((picture.w == width && picture.h == height) || width == 0 || height == 0) return offset;
  return {offset.x * picture.w / width, offset.y * picture.h / height};
}

}  // namespace

void PaintMainWindow(platform::WindowSystem& window) {
  const CountedLockHold hold(presentLock);
  // The compositor has just painted the frame itself.
  if (displayManager.paintedByCompositor.exchange(false)) return;
  const bool accelerated = useDirectX.load() != 0;
  if (accelerated && !presenter.deviceUsable.load() && ResetPresenterDevice(presenter)) {
    UploadFrameAgain(presenter, displayManager);
  }
  if (!accelerated && displayModeSwitcher.modeState.load() == DisplayModeSwitcher::kInitial) return;
  const PictureRect picture = CurrentPictureRect();
  const platform::Point offset = ScaledOffset(picture);
  const platform::Rect dest{picture.x + offset.x, picture.y + offset.y, picture.x + offset.x + picture.w,
                            picture.y + offset.y + picture.h};
  const bool erase = eraseOnNextPaint.exchange(false) && (picture.x != 0 || picture.y != 0);
  if (!accelerated) {
    PaintFrameWithoutPresenter(displayManager, window, dest, erase || offset != platform::Point{});
    if (presenter.holdsDeviceObjects.load()) ReleasePresenter(presenter);
  } else if (presenter.textureUploaded.load()) {
    PresentFrame(presenter, dest);
  }
}

}  // namespace ruvo
