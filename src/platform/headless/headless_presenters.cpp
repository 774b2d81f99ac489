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
    const Point size = OutputSize();
    XrgbPicture client(size.x, size.y);
    if (draw.drawPicture) {
      PaintClientArea(mirror_.Picture(), {draw.source, draw.dest, {0, 0, size.x, size.y}, 0},
                      XrgbTarget::Of(client));
    }
    if (screen_.show) screen_.show(client);
    return true;
  }

  bool DeviceLost() const override { return false; }
  bool Reset() override { return CreateTexture(TextureWidth(), TextureHeight()); }
  Point OutputSize() const override { return screen_.clientSize ? screen_.clientSize() : Point{}; }

 private:
  HeadlessScreen screen_;
  int maxTextureSize_;
  TextureMirror mirror_;
};

class HeadlessSoftwarePresenter final : public SoftwarePresenter {
 public:
  explicit HeadlessSoftwarePresenter(HeadlessScreen screen) : screen_(std::move(screen)) {}

  bool Paint(const FrameView& frame, const Rect& area, const SoftwarePaint& paint) override {
    if (frame.pixels == nullptr || frame.width <= 0 || frame.height <= 0) return false;
    frame_.Take(frame, area);
    const Point size = screen_.clientSize ? screen_.clientSize() : Point{};
    SoftwarePaint now = paint;
    if (client_.width != size.x || client_.height != size.y) {
      client_ = XrgbPicture(size.x, size.y);
      now.clip = {0, 0, size.x, size.y};
    }
    PaintClientArea(frame_.Picture(), now, XrgbTarget::Of(client_));
    if (screen_.show) screen_.show(client_);
    return true;
  }

 private:
  HeadlessScreen screen_;
  FrameCopy frame_;
  XrgbPicture client_;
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
