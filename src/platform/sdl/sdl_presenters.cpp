#include "platform/sdl/sdl_presenters.h"

#include <SDL_opengl.h>

#include <atomic>
#include <cctype>
#include <climits>
#include <cmath>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace ruvo::platform {
namespace {

// Runs `call` on the user-interface thread and waits for it; false when it could not run.
bool RunOnUi(UiThreadRunner& ui, const std::function<void()>& call) {
  if (ui.OnUiThread()) {
    call();
    return true;
  }
  return ui.CallOnUiThread(call);
}

// Runs `call` at once on the user-interface thread; from elsewhere hands it there without waiting.
void RunOrPost(UiThreadRunner& ui, std::function<void()> call) {
  if (ui.OnUiThread())
    call();
  else
    ui.PostToUi(std::move(call));
}

SDL_Rect ToSdl(const Rect& r) { return {r.left, r.top, r.Width(), r.Height()}; }

// The part of the window that shows `changed` of the texture drawn as `draw` says: a window pixel
// blends the texels either side of its centre, so one texel more on every side, and a pixel to
// spare for rounding.
Rect ShownArea(const Rect& changed, const GpuDraw& draw) {
  const Rect inside = IntersectRects(changed, draw.source);
  if (IsEmptyRect(inside) || IsEmptyRect(draw.source) || IsEmptyRect(draw.dest)) return {};
  const double scaleX = static_cast<double>(draw.dest.Width()) / draw.source.Width();
  const double scaleY = static_cast<double>(draw.dest.Height()) / draw.source.Height();
  const auto from = [](int texel, int sourceStart, int destStart, double scale) {
    return destStart + static_cast<int>(std::floor((texel - 1 - sourceStart) * scale)) - 1;
  };
  const auto to = [](int texel, int sourceStart, int destStart, double scale) {
    return destStart + static_cast<int>(std::ceil((texel + 1 - sourceStart) * scale)) + 1;
  };
  const Rect reach{from(inside.left, draw.source.left, draw.dest.left, scaleX),
                   from(inside.top, draw.source.top, draw.dest.top, scaleY),
                   to(inside.right, draw.source.left, draw.dest.left, scaleX),
                   to(inside.bottom, draw.source.top, draw.dest.top, scaleY)};
  return IntersectRects(reach, draw.dest);
}

// Whether the surface's pixels are 0x00RRGGBB words, which the frame is painted into directly.
bool HoldsXrgb(const SDL_Surface& surface) {
  const SDL_PixelFormat& f = *surface.format;
  return f.BytesPerPixel == 4 && f.Rmask == 0xFF0000 && f.Gmask == 0xFF00 && f.Bmask == 0xFF;
}

// Copies `picture` to `at` of a surface of another format, converting it; false when SDL cannot
// wrap the picture.
bool BlitXrgb(const XrgbPicture& picture, SDL_Surface* surface, const Rect& at) {
  // SDL reads the pixels only; its surface type has no read-only form.
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<std::uint32_t*>(picture.texels.data()), picture.width, picture.height, 32,
      4 * picture.width, SDL_PIXELFORMAT_RGB888);
  if (source == nullptr) return false;
  SDL_Rect to = ToSdl(at);
  SDL_BlitSurface(source, nullptr, surface, &to);
  SDL_FreeSurface(source);
  return true;
}

// Whether the window the presenter was made for still exists: SDL destroys a window's renderer and
// surface with it, so nothing may be freed a second time after that.
bool WindowAlive(std::uint32_t windowId) {
  return SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_GetWindowFromID(windowId) != nullptr;
}

constexpr int kWindowSurfaceTextureLimit = 16384;

// Whether the OpenGL behind `renderer` is rasterised on the processor; false for renderers of
// other kinds and when the driver does not say.
bool RasterisesOnProcessor(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr) return false;
  const std::string_view name = info.name;
  if (name != "opengl" && name != "opengles2" && name != "opengles") return false;
  // The renderer made its context current on this thread when it was created.
  if (SDL_GL_GetCurrentContext() == nullptr) return false;
  using GetString = const GLubyte*(APIENTRY*)(GLenum);
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (getString == nullptr) return false;
  const GLubyte* text = getString(GL_RENDERER);
  return text != nullptr && NamesSoftwareRasteriser(reinterpret_cast<const char*>(text));
}

// SDL's software renderer over the window surface; null when there is none. The surface is the
// window system's own: an accelerated texture standing behind it would cost what is avoided.
SDL_Renderer* CreateWindowSurfaceRenderer(SDL_Window* window) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
    SDL_RendererInfo info;
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && info.name != nullptr &&
        std::string_view(info.name) == "software") {
      return SDL_CreateRenderer(window, i, SDL_RENDERER_SOFTWARE);
    }
  }
  return nullptr;
}

// The renderer and its texture; the SDL objects are touched on the user-interface thread only.
struct GpuCore {
  std::shared_ptr<const PresentOverlay> overlay;
  std::uint32_t windowId = 0;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  SDL_Texture* videoTexture = nullptr;
  int maxTextureSize = INT_MAX;
  // SDL's software renderer stands behind the window surface; the frame is stretched into the
  // surface here (it has no texture), and a present that changed part of the frame shows that part.
  bool onWindowSurface = false;
  // The next present shows the whole window: the window was uncovered or resized, or the texture
  // was made again. Set by the event watch and the UI thread.
  std::atomic<bool> wholeNext{true};
  // What the window surface shows, on the user-interface thread only.
  GpuDraw surfaceDraw;
  Point surfaceSize;

  std::mutex
      mutex;  // guards the mirror, the draw and the video between the callers and the UI thread
  TextureMirror mirror;
  GpuDraw draw;
  VideoOverlay video;
  bool videoChanged = false;  // the video texture has to be filled again
  std::atomic<bool> lost{false};
  std::atomic<bool> renderQueued{false};
  // The renderer's output size as last seen on the user-interface thread.
  std::atomic<int> outputWidth{0};
  std::atomic<int> outputHeight{0};

  static int WatchEvents(void* self, SDL_Event* event) {
    auto* core = static_cast<GpuCore*>(self);
    if (event->type == SDL_RENDER_DEVICE_RESET || event->type == SDL_RENDER_TARGETS_RESET) {
      core->lost = true;
    } else if (event->type == SDL_WINDOWEVENT && event->window.windowID == core->windowId &&
               event->window.event != SDL_WINDOWEVENT_MOVED) {
      // What the window system shows of the window may be gone (uncovered, resized, restored).
      core->wholeNext = true;
    }
    return 0;
  }

  ~GpuCore() {
    if (renderer != nullptr) SDL_DelEventWatch(WatchEvents, this);
  }

  void NoteOutputSize() {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    outputWidth = w;
    outputHeight = h;
  }

  bool Open(SDL_Window* window, GpuBacking backing) {
    if (window == nullptr) return false;
    windowId = SDL_GetWindowID(window);
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (renderer == nullptr) return false;
    if (backing == GpuBacking::kCheapest && RasterisesOnProcessor(renderer)) {
      // OpenGL drawn by the processor redraws the whole window in every present at many times the
      // cost of the software renderer over the window surface, which draws the same picture.
      SDL_DestroyRenderer(renderer);
      renderer = CreateWindowSurfaceRenderer(window);
      onWindowSurface = renderer != nullptr;
      if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
      if (renderer == nullptr) return false;
    }
    NoteOutputSize();
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) == 0 && info.max_texture_width > 0 &&
        info.max_texture_height > 0) {
      maxTextureSize = std::min(info.max_texture_width, info.max_texture_height);
    }
    // The frame is held in memory here: no larger than processor-rasterised OpenGL takes.
    if (onWindowSurface) maxTextureSize = kWindowSurfaceTextureLimit;
    SDL_AddEventWatch(WatchEvents, this);
    return true;
  }

  void Close() {
    if (renderer == nullptr) return;
    SDL_DelEventWatch(WatchEvents, this);
    if (WindowAlive(windowId)) {
      if (texture != nullptr) SDL_DestroyTexture(texture);
      if (videoTexture != nullptr) SDL_DestroyTexture(videoTexture);
      SDL_DestroyRenderer(renderer);
    }
    texture = nullptr;
    videoTexture = nullptr;
    renderer = nullptr;
  }

  bool MakeTexture(int width, int height) {
    if (texture != nullptr) SDL_DestroyTexture(texture);
    texture = nullptr;
    // A reset renderer holds nothing of the video either: its texture is made again when drawn.
    if (videoTexture != nullptr) SDL_DestroyTexture(videoTexture);
    videoTexture = nullptr;
    if (renderer == nullptr || width <= 0 || height <= 0 || width > maxTextureSize ||
        height > maxTextureSize) {
      return false;
    }
    wholeNext = true;
    if (onWindowSurface) {
      std::lock_guard hold(mutex);
      mirror.Resize(width, height);
      return true;
    }
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                width, height);
    if (texture == nullptr) return false;
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    std::lock_guard hold(mutex);
    mirror.Resize(width, height);
    return true;
  }

  // Draws the video over the frame, filling its texture first when the picture changed.
  void DrawVideo(const VideoOverlay& shown, bool changed) {
    if (shown.picture == nullptr || IsEmptyRect(shown.dest)) return;
    const XrgbPicture& picture = *shown.picture;
    int width = 0, height = 0;
    if (videoTexture != nullptr) SDL_QueryTexture(videoTexture, nullptr, nullptr, &width, &height);
    if (videoTexture == nullptr || width != picture.width || height != picture.height) {
      if (videoTexture != nullptr) SDL_DestroyTexture(videoTexture);
      videoTexture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888,
                                       SDL_TEXTUREACCESS_STREAMING, picture.width, picture.height);
      if (videoTexture == nullptr) return;
      SDL_SetTextureScaleMode(videoTexture, SDL_ScaleModeLinear);
      changed = true;
    }
    if (changed) {
      SDL_UpdateTexture(videoTexture, nullptr, picture.texels.data(),
                        static_cast<int>(sizeof(std::uint32_t)) * picture.width);
    }
    const SDL_Rect dest = ToSdl(shown.dest);
    SDL_RenderCopy(renderer, videoTexture, nullptr, &dest);
  }

  void Render() {
    renderQueued = false;
    if (renderer == nullptr) return;
    if (onWindowSurface) {
      RenderOnWindowSurface();
      return;
    }
    GpuDraw shown;
    VideoOverlay shownVideo;
    bool videoNew = false;
    {
      std::lock_guard hold(mutex);
      const Rect changed = mirror.TakeChanged();
      if (texture != nullptr && !IsEmptyRect(changed)) {
        const SDL_Rect area = ToSdl(changed);
        const XrgbPicture& picture = mirror.Picture();
        SDL_UpdateTexture(texture, &area, picture.Row(changed.top) + changed.left,
                          static_cast<int>(sizeof(std::uint32_t)) * picture.width);
      }
      shown = draw;
      shownVideo = video;
      videoNew = std::exchange(videoChanged, false);
    }
    NoteOutputSize();
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    if (shown.drawPicture && texture != nullptr && !lost) {
      const SDL_Rect source = ToSdl(shown.source);
      const SDL_Rect dest = ToSdl(shown.dest);
      // A video over the whole picture hides it: the frame is not drawn under it.
      const bool hidden = shownVideo.picture != nullptr &&
                          IntersectRects(shownVideo.dest, shown.dest) == shown.dest;
      if (!hidden) SDL_RenderCopy(renderer, texture, &source, &dest);
      DrawVideo(shownVideo, videoNew);
    }
    overlay->Draw(renderer);
    SDL_RenderPresent(renderer);
  }

  // The window-surface form: black around the picture, the frame stretched with linear filtering,
  // then the video and the overlay through the renderer. When only part of the frame changed and
  // nothing else did, only the part of the window that shows it is painted and handed on.
  void RenderOnWindowSurface() {
    SDL_Window* window = SDL_RenderGetWindow(renderer);
    SDL_Surface* surface = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
    if (surface == nullptr) return;
    NoteOutputSize();
    const Rect whole{0, 0, surface->w, surface->h};
    const bool direct = HoldsXrgb(*surface);
    VideoOverlay shownVideo;
    bool videoNew = false;
    Rect area = whole;
    {
      std::lock_guard hold(mutex);
      const Rect changed = mirror.TakeChanged();
      const GpuDraw shown = draw;
      shownVideo = video;
      videoNew = std::exchange(videoChanged, false);
      const bool onlyFrameChanged = !wholeNext.exchange(false) && direct && shown == surfaceDraw &&
                                    Point{whole.right, whole.bottom} == surfaceSize &&
                                    shown.drawPicture && !lost && shownVideo.picture == nullptr &&
                                    !videoNew && !overlay->IsSet();
      surfaceDraw = shown;
      surfaceSize = {whole.right, whole.bottom};
      // A present with nothing new (a repaint) shows the whole window again.
      if (onlyFrameChanged) area = ShownArea(changed, shown);
      if (IsEmptyRect(area)) area = whole;

      XrgbPicture staging;
      XrgbTarget target;
      if (direct) {
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
          wholeNext = true;
          return;
        }
        target = {static_cast<std::uint32_t*>(surface->pixels), surface->w, surface->h,
                  surface->pitch / 4};
      } else {
        staging = XrgbPicture(surface->w, surface->h);
        target = XrgbTarget::Of(staging);
      }
      // A video over the whole picture hides it: the frame is not drawn under it.
      const bool hidden = shownVideo.picture != nullptr &&
                          IntersectRects(shownVideo.dest, shown.dest) == shown.dest;
      if (shown.drawPicture && !lost && !hidden && mirror.Picture().width > 0) {
        FillAround(target, area, shown.dest, 0);
        StretchXrgbLinear(mirror.Picture(), shown.source, target, shown.dest, area);
      } else {
        FillXrgb(target, area, 0);
      }
      if (direct && SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
      if (!direct) {
        if (!BlitXrgb(staging, surface, {0, 0, surface->w, surface->h})) {
          wholeNext = true;
          return;
        }
      }
    }
    if (surfaceDraw.drawPicture && !lost) DrawVideo(shownVideo, videoNew);
    overlay->Draw(renderer);
    if (area == whole) {
      SDL_RenderPresent(renderer);
    } else {
      SDL_RenderFlush(renderer);
      const SDL_Rect shown = ToSdl(area);
      SDL_UpdateWindowSurfaceRects(window, &shown, 1);
    }
  }
};

class SdlGpuPresenter final : public GpuPresenter {
 public:
  SdlGpuPresenter(std::shared_ptr<GpuCore> core, std::shared_ptr<UiThreadRunner> ui)
      : core_(std::move(core)), ui_(std::move(ui)) {}

  ~SdlGpuPresenter() override {
    RunOrPost(*ui_, [core = core_] { core->Close(); });
  }

  int MaxTextureSize() const override { return core_->maxTextureSize; }

  bool CreateTexture(int width, int height) override {
    bool made = false;
    RunOnUi(*ui_, [&] { made = core_->MakeTexture(width, height); });
    return made;
  }

  int TextureWidth() const override {
    std::lock_guard hold(core_->mutex);
    return core_->mirror.Picture().width;
  }
  int TextureHeight() const override {
    std::lock_guard hold(core_->mutex);
    return core_->mirror.Picture().height;
  }

  void UploadArea(const FrameView& frame, const Rect& area) override {
    std::lock_guard hold(core_->mutex);
    core_->mirror.Upload(frame, area);
  }

  void UploadWhole(const FrameView& frame) override {
    std::lock_guard hold(core_->mutex);
    core_->mirror.UploadWhole(frame);
  }

  bool Present(const GpuDraw& draw) override {
    {
      std::lock_guard hold(core_->mutex);
      core_->draw = draw;
    }
    QueueRender();
    return !core_->lost;
  }

  void ShowVideo(std::shared_ptr<const XrgbPicture> picture, const Rect& dest) override {
    {
      std::lock_guard hold(core_->mutex);
      core_->video = {std::move(picture), dest};
      core_->videoChanged = true;
    }
    QueueRender();
  }

  bool DeviceLost() const override { return core_->lost; }

  bool Reset() override {
    bool made = false;
    RunOnUi(*ui_, [&] {
      const int width = TextureWidth();
      const int height = TextureHeight();
      made = core_->MakeTexture(width, height);
    });
    if (made) core_->lost = false;
    return made;
  }

  Point OutputSize() const override { return {core_->outputWidth, core_->outputHeight}; }

 private:
  // One picture waits for the user-interface thread at a time; it shows the latest draw.
  void QueueRender() {
    if (!core_->renderQueued.exchange(true)) RunOrPost(*ui_, [core = core_] { core->Render(); });
  }

  std::shared_ptr<GpuCore> core_;
  std::shared_ptr<UiThreadRunner> ui_;
};

// The window surface and a copy of the frame; the SDL objects are touched on the UI thread only.
struct SurfaceCore {
  NativeWindowSource nativeWindow;
  std::shared_ptr<const PresentOverlay> overlay;
  std::uint32_t windowId = 0;  // of the window last painted
  SDL_Surface* lastSurface = nullptr;
  SDL_Renderer* overlayRenderer = nullptr;  // a software renderer over lastSurface

  std::mutex
      mutex;  // guards the copy, the paint and the video between the callers and the UI thread
  FrameCopy frame;
  SoftwarePaint paint{};
  VideoOverlay video;
  Rect pendingClip;
  std::atomic<bool> paintQueued{false};

  void Close() {
    if (overlayRenderer != nullptr && WindowAlive(windowId)) SDL_DestroyRenderer(overlayRenderer);
    overlayRenderer = nullptr;
    lastSurface = nullptr;
  }

  void Render() {
    paintQueued = false;
    SDL_Window* window = nativeWindow();
    if (window == nullptr) return;
    windowId = SDL_GetWindowID(window);
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr) return;
    std::lock_guard hold(mutex);
    SoftwarePaint now = paint;
    now.clip = pendingClip;
    pendingClip = {};
    if (surface != lastSurface) {
      // A new surface (the window was resized) holds nothing yet.
      if (overlayRenderer != nullptr) SDL_DestroyRenderer(overlayRenderer);
      overlayRenderer = nullptr;
      lastSurface = surface;
      now.clip = {0, 0, surface->w, surface->h};
    }
    now.clip = IntersectRects(now.clip, {0, 0, surface->w, surface->h});
    if (IsEmptyRect(now.clip) || frame.Picture().width == 0) return;

    const bool direct = HoldsXrgb(*surface);
    if (direct) {
      if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
      const XrgbTarget target{static_cast<std::uint32_t*>(surface->pixels), surface->w, surface->h,
                              surface->pitch / 4};
      PaintClientArea(frame.Picture(), now, target);
      PaintVideoOverlay(video, target, now.clip);
      if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    } else {
      XrgbPicture staging(now.clip.Width(), now.clip.Height());
      SoftwarePaint shifted = now;
      const auto shift = [&](Rect r) {
        return Rect{r.left - now.clip.left, r.top - now.clip.top, r.right - now.clip.left,
                    r.bottom - now.clip.top};
      };
      shifted.dest = shift(now.dest);
      shifted.clip = shift(now.clip);
      if (!IsEmptyRect(now.pattern)) shifted.pattern = shift(now.pattern);
      PaintClientArea(frame.Picture(), shifted, XrgbTarget::Of(staging));
      PaintVideoOverlay({video.picture, shift(video.dest)}, XrgbTarget::Of(staging), shifted.clip);
      if (!BlitXrgb(staging, surface, now.clip)) return;
    }
    if (overlay->IsSet()) {
      // The overlay may reach outside the clip: show the whole surface.
      if (overlayRenderer == nullptr) overlayRenderer = SDL_CreateSoftwareRenderer(surface);
      if (overlayRenderer != nullptr) overlay->Draw(overlayRenderer);
      SDL_UpdateWindowSurface(window);
    } else {
      const SDL_Rect shown = ToSdl(now.clip);
      SDL_UpdateWindowSurfaceRects(window, &shown, 1);
    }
  }
};

class SdlSoftwarePresenter final : public SoftwarePresenter {
 public:
  SdlSoftwarePresenter(std::shared_ptr<SurfaceCore> core, std::shared_ptr<UiThreadRunner> ui)
      : core_(std::move(core)), ui_(std::move(ui)) {}

  ~SdlSoftwarePresenter() override {
    RunOrPost(*ui_, [core = core_] { core->Close(); });
  }

  bool Paint(const FrameView& frame, const Rect& area, const SoftwarePaint& paint) override {
    if (frame.pixels == nullptr || frame.width <= 0 || frame.height <= 0) return false;
    {
      std::lock_guard hold(core_->mutex);
      core_->frame.Take(frame, area);
      core_->paint = paint;
      core_->pendingClip = UniteRects(core_->pendingClip, paint.clip);
    }
    QueuePaint();
    return true;
  }

  void ShowVideo(std::shared_ptr<const XrgbPicture> picture, const Rect& dest) override {
    {
      std::lock_guard hold(core_->mutex);
      core_->pendingClip = UniteRects(core_->pendingClip, UniteRects(core_->video.dest, dest));
      core_->video = {std::move(picture), dest};
    }
    QueuePaint();
  }

 private:
  void QueuePaint() {
    if (!core_->paintQueued.exchange(true)) RunOrPost(*ui_, [core = core_] { core->Render(); });
  }

  std::shared_ptr<SurfaceCore> core_;
  std::shared_ptr<UiThreadRunner> ui_;
};

}  // namespace

bool NamesSoftwareRasteriser(std::string_view glRenderer) {
  static constexpr std::string_view kSoftware[] = {"llvmpipe",
                                                   "softpipe",
                                                   "swrast",
                                                   "software rasterizer",
                                                   "swiftshader",
                                                   "gdi generic",
                                                   "apple software renderer",
                                                   "microsoft basic render driver"};
  std::string lower(glRenderer);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const std::string_view name : kSoftware) {
    if (lower.find(name) != std::string::npos) return true;
  }
  return false;
}

std::unique_ptr<GpuPresenter> CreateSdlGpuPresenter(NativeWindowSource window,
                                                    std::shared_ptr<const PresentOverlay> overlay,
                                                    std::shared_ptr<UiThreadRunner> ui,
                                                    GpuBacking backing) {
  if (!window || overlay == nullptr || ui == nullptr) return nullptr;
  auto core = std::make_shared<GpuCore>();
  core->overlay = std::move(overlay);
  bool opened = false;
  RunOnUi(*ui, [&] { opened = core->Open(window(), backing); });
  if (!opened) return nullptr;
  return std::make_unique<SdlGpuPresenter>(std::move(core), std::move(ui));
}

std::unique_ptr<SoftwarePresenter> CreateSdlSoftwarePresenter(
    NativeWindowSource window, std::shared_ptr<const PresentOverlay> overlay,
    std::shared_ptr<UiThreadRunner> ui) {
  if (!window || overlay == nullptr || ui == nullptr) return nullptr;
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  auto core = std::make_shared<SurfaceCore>();
  core->overlay = std::move(overlay);
  core->nativeWindow = std::move(window);
  return std::make_unique<SdlSoftwarePresenter>(std::move(core), std::move(ui));
}

void PresentOverlay::Set(std::function<void(SDL_Renderer*)> draw) {
  std::lock_guard hold(mutex_);
  draw_ = std::move(draw);
}

bool PresentOverlay::IsSet() const {
  std::lock_guard hold(mutex_);
  return static_cast<bool>(draw_);
}

void PresentOverlay::Draw(SDL_Renderer* renderer) const {
  std::function<void(SDL_Renderer*)> draw;
  {
    std::lock_guard hold(mutex_);
    draw = draw_;
  }
  if (draw) draw(renderer);
}

}  // namespace ruvo::platform
