/*
 * Builds the picture of the client area in memory and passes it to the screen's show callback. The
 * accelerated form keeps a texture mirror and redraws the whole client area from it; the software
 * form keeps a copy of the frame, the last paint settings and a lasting client picture, of which
 * it redraws the clip. Both keep the video picture and paint it after the frame, so that it lies
 * on top.
 */
#include "platform/headless/headless_presenters.h"

namespace ruvo::platform {
namespace {

class HeadlessGpuPresenter final : public GpuPresenter {
 public:
  HeadlessGpuPresenter(HeadlessScreen screen, int maxTextureSize)
      : screen_(std::move(screen)), maxTextureSize_(maxTextureSize) {}

  int MaxTextureSize() const override { return maxTextureSize_; }
  bool CreateTexture(int width, int height) override {
    if (width <= 0 || height <= 0 || width > maxTextureSize_ || height > maxTextureSize_) {
      // A refused size also drops the old texture to 0 by 0, so Reset, which asks for the same
      // size again, is refused too until a texture has been made.
      mirror_.Resize(0, 0);
      return false;
    }
    mirror_.Resize(width, height);
    return true;
  }
  int TextureWidth() const override { return mirror_.Picture().width; }
  int TextureHeight() const override { return mirror_.Picture().height; }
  void UploadArea(const FrameView& frame, const Rect& area) override {
    mirror_.Upload(frame, area);
  }
  void UploadWhole(const FrameView& frame) override { mirror_.UploadWhole(frame); }

  bool Present(const GpuDraw& draw) override {
    lastDraw_ = draw;
    presented_ = true;
    Show();
    return true;
  }

  void ShowVideo(std::shared_ptr<const XrgbPicture> picture, const Rect& dest) override {
    video_ = {std::move(picture), dest};
    // Before the first Present there is no draw to repeat; the video waits in video_ for it.
    if (presented_) Show();
  }

  bool DeviceLost() const override { return false; }
  bool Reset() override { return CreateTexture(TextureWidth(), TextureHeight()); }
  Point OutputSize() const override { return screen_.clientSize ? screen_.clientSize() : Point{}; }

 private:
  // The client area as the last draw and the video make it.
  void Show() {
    const Point size = OutputSize();
    XrgbPicture client(size.x, size.y);
    const Rect whole{0, 0, size.x, size.y};
    // Without a picture the client area stays as constructed, all zero and so black, and the video
    // is left out as well.
    if (lastDraw_.drawPicture) {
      PaintClientArea(mirror_.Picture(), {lastDraw_.source, lastDraw_.dest, whole, 0, {}},
                      XrgbTarget::Of(client));
      PaintVideoOverlay(video_, XrgbTarget::Of(client), whole);
    }
    if (screen_.show) screen_.show(client);
  }

  HeadlessScreen screen_;
  int maxTextureSize_;
  TextureMirror mirror_;
  GpuDraw lastDraw_;
  bool presented_ = false;
  VideoOverlay video_;
};

class HeadlessSoftwarePresenter final : public SoftwarePresenter {
 public:
  explicit HeadlessSoftwarePresenter(HeadlessScreen screen) : screen_(std::move(screen)) {}

  bool Paint(const FrameView& frame, const Rect& area, const SoftwarePaint& paint) override {
    if (frame.pixels == nullptr || frame.width <= 0 || frame.height <= 0) return false;
    frame_.Take(frame, area);
    paint_ = paint;
    painted_ = true;
    Repaint(paint.clip);
    return true;
  }

  void ShowVideo(std::shared_ptr<const XrgbPicture> picture, const Rect& dest) override {
    // Saved before video_ is overwritten: the repaint must restore the frame where the old video
    // lay as well as draw the new one.
    const Rect uncovered = video_.dest;
    video_ = {std::move(picture), dest};
    if (painted_) Repaint(UniteRects(uncovered, dest));
  }

 private:
  void Repaint(Rect clip) {
    const Point size = screen_.clientSize ? screen_.clientSize() : Point{};
    // A new size discards the old picture, so the clip widens to the whole client area; with the
    // caller's clip the rest would stay black.
    if (client_.width != size.x || client_.height != size.y) {
      client_ = XrgbPicture(size.x, size.y);
      clip = {0, 0, size.x, size.y};
    }
    SoftwarePaint now = paint_;
    now.clip = clip;
    PaintClientArea(frame_.Picture(), now, XrgbTarget::Of(client_));
    PaintVideoOverlay(video_, XrgbTarget::Of(client_), clip);
    if (screen_.show) screen_.show(client_);
  }

  HeadlessScreen screen_;
  FrameCopy frame_;
  SoftwarePaint paint_{};
  bool painted_ = false;
  XrgbPicture client_;
  VideoOverlay video_;
};

}  // namespace

std::unique_ptr<GpuPresenter> CreateHeadlessGpuPresenter(HeadlessScreen screen,
                                                         int maxTextureSize) {
  return std::make_unique<HeadlessGpuPresenter>(std::move(screen), maxTextureSize);
}

std::unique_ptr<SoftwarePresenter> CreateHeadlessSoftwarePresenter(HeadlessScreen screen) {
  return std::make_unique<HeadlessSoftwarePresenter>(std::move(screen));
}

}  // namespace ruvo::platform
