// Presents composed frames in the main window with the accelerated renderer.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/window.h"

namespace ruvo {

class DisplayManager;

class Presenter {
 public:
  // Cleared when the device was lost; the next paint resets it.
  std::atomic<bool> deviceUsable{true};
  // The frame texture holds a frame that can be presented.
  std::atomic<bool> textureUploaded{false};
  // The accelerated objects still exist (after a switch to software painting).
  std::atomic<bool> holdsDeviceObjects{false};
  // The stretch screen: a borderless maximised window over the whole display.
  std::atomic<bool> stretchScreen{false};
};

// False when accelerated presentation cannot start; the caller then paints without it.
inline bool CreatePresenter(Presenter&, platform::WindowSystem&, int /*gameWidth*/, int /*gameHeight*/,
                            std::uint32_t /*windowStyle*/, std::uint8_t /*textureMode*/) {
  return true;
}

// After a lost device: a new device with the window's size; false when it cannot be had yet.
inline bool ResetPresenterDevice(Presenter&) { return true; }
// Uploads the display manager's whole frame into the texture again.
inline void UploadFrameAgain(Presenter&, DisplayManager&) {}
// Presents the uploaded frame into `dest` of the client area.
inline void PresentFrame(Presenter&, const platform::Rect& /*dest*/) {}
// Releases the accelerated objects; painting goes on without them.
inline void ReleasePresenter(Presenter&) {}
// 1 the frame texture with the drawing optimisation, 2 without it.
inline void SetFrameTextureMode(Presenter&, std::uint8_t /*mode*/) {}

// Painting without the accelerated presenter: the display manager's frame into `dest` of the client
// area (stretched when the sizes differ); `fillAround` first fills the rest of the client area with
// the window's background brush.
inline void PaintFrameWithoutPresenter(DisplayManager&, platform::WindowSystem&, const platform::Rect& /*dest*/,
                                       bool /*fillAround*/) {}

}  // namespace ruvo
