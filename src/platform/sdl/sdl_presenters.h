// The two presenters over an SDL window: an accelerated renderer with a streaming texture, and the
// window surface. SDL renderers and window surfaces belong to the thread that pumps the window's
// events (SDL adjusts the renderer from its event watch on a resize, and the window surface is
// remade there), so every SDL call of a presenter runs on the user-interface thread: creation,
// reset and release wait for it; uploads and paints are copied into the presenter and the picture
// is handed to that thread without waiting, so a caller holding locks never waits on it.
#pragma once

#include <SDL.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string_view>

#include "platform/gpu_presenter.h"
#include "platform/software_presenter.h"
#include "platform/ui_thread.h"

namespace ruvo::platform {

// The window, asked on the user-interface thread; null while there is none.
using NativeWindowSource = std::function<SDL_Window*()>;

// What is drawn over every presented picture just before it is shown, on the user-interface thread
// (the system menu, the title bar, the tool windows, the text-entry boxes). The window system sets
// it and its presenters draw it; the window-surface form hands it a software renderer over the
// surface.
class PresentOverlay {
 public:
  void Set(std::function<void(SDL_Renderer*)> draw);
  bool IsSet() const;
  void Draw(SDL_Renderer* renderer) const;

 private:
  mutable std::mutex mutex_;  // guards draw_
  std::function<void(SDL_Renderer*)> draw_;
};

// What stands behind the accelerated presenter. kCheapest keeps the window's accelerated renderer
// unless its OpenGL is rasterised on the processor; then SDL's software renderer draws the same
// pictures into the window surface (scaled, letterboxed, with the video and the overlay) for a
// fraction of the processor time. kAccelerated keeps the accelerated renderer whatever it is.
enum class GpuBacking { kCheapest, kAccelerated };

// Null when the window cannot get an accelerated renderer.
std::unique_ptr<GpuPresenter> CreateSdlGpuPresenter(NativeWindowSource window,
                                                    std::shared_ptr<const PresentOverlay> overlay,
                                                    std::shared_ptr<UiThreadRunner> ui,
                                                    GpuBacking backing = GpuBacking::kCheapest);

// Whether an OpenGL renderer string (GL_RENDERER) names a rasteriser that runs on the processor.
bool NamesSoftwareRasteriser(std::string_view glRenderer);

// Paints the window surface; never waits. Sets SDL_FRAMEBUFFER_ACCELERATION to 0, so that the
// surface is the window system's own and no renderer stands behind it.
std::unique_ptr<SoftwarePresenter> CreateSdlSoftwarePresenter(
    NativeWindowSource window, std::shared_ptr<const PresentOverlay> overlay,
    std::shared_ptr<UiThreadRunner> ui);

}  // namespace ruvo::platform
