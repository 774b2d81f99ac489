/*
 * Chooses a presenter by the window's dynamic type: an SdlWindowSystem gets an SDL presenter built
 * from its native window, its overlay and a WindowUiThread, and any other window gets a headless
 * presenter that reaches it through the two callbacks of ScreenOf. Those callbacks and the native
 * window source capture references, so the window must outlive every use of them.
 */
#include "platform/headless/headless_presenters.h"
#include "platform/sdl/sdl_presenters.h"
#include "platform/sdl/sdl_window_system.h"

namespace ruvo::platform {
namespace {

// The headless window shows what the presenter drew and keeps it for its captures.
HeadlessScreen ScreenOf(WindowSystem& window) {
  return {[&window] {
            const Rect client = window.ClientRect();
            return Point{client.Width(), client.Height()};
          },
          [&window](const XrgbPicture& picture) {
            // The rows die when this callback returns, so the frame's pointer is good only during
            // the call. They are unpadded: 640 pixels take 1920 bytes.
            const std::vector<std::uint8_t> rows = ToBgrRows(picture);
            window.FramePresented({rows.data(), picture.width, picture.height, 3 * picture.width});
          }};
}

// The SDL window, asked on the user-interface thread.
NativeWindowSource NativeWindowOf(SdlWindowSystem& sdl) {
  return [&sdl] { return sdl.NativeWindow(); };
}

}  // namespace

std::unique_ptr<GpuPresenter> CreateGpuPresenter(WindowSystem& window) {
  auto* sdl = dynamic_cast<SdlWindowSystem*>(&window);
  if (sdl == nullptr) return CreateHeadlessGpuPresenter(ScreenOf(window));
  return CreateSdlGpuPresenter(NativeWindowOf(*sdl), sdl->Overlay(),
                               std::make_shared<WindowUiThread>(window));
}

std::unique_ptr<SoftwarePresenter> CreateSoftwarePresenter(WindowSystem& window) {
  auto* sdl = dynamic_cast<SdlWindowSystem*>(&window);
  if (sdl == nullptr) return CreateHeadlessSoftwarePresenter(ScreenOf(window));
  return CreateSdlSoftwarePresenter(NativeWindowOf(*sdl), sdl->Overlay(),
                                    std::make_shared<WindowUiThread>(window));
}

}  // namespace ruvo::platform
