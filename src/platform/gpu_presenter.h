// Accelerated presentation: one frame texture, filled by rectangles from the composed frame, drawn
// scaled onto a rectangle of the window's client area over black, then presented. The SDL form runs
// every renderer call on the user-interface thread; frames reach it without blocking the caller.
#pragma once

#include <memory>

#include "platform/frame_pixels.h"
#include "platform/window.h"

namespace ruvo::platform {

// One presented picture: `source` of the texture drawn over `dest` of the client area.
struct GpuDraw {
  Rect source;
  Rect dest;
  bool drawPicture = true;  // false: the window shows black only
  bool operator==(const GpuDraw&) const = default;
};

class GpuPresenter {
 public:
  virtual ~GpuPresenter() = default;

  // The largest texture side the renderer accepts.
  virtual int MaxTextureSize() const = 0;
  // Replaces the frame texture by a black one of this size; false when the renderer refuses it.
  virtual bool CreateTexture(int width, int height) = 0;
  virtual int TextureWidth() const = 0;
  virtual int TextureHeight() const = 0;
  // Copies `area` of the frame into the texture at the same place; the rest of the texture keeps
  // what it held. `whole` first clears the texture, then copies the frame's top-left part that
  // fits.
  virtual void UploadArea(const FrameView& frame, const Rect& area) = 0;
  virtual void UploadWhole(const FrameView& frame) = 0;
  // Clears the window to black, draws the picture as asked and presents. False once the device has
  // been lost (the renderer reported a device or render-target reset) until Reset succeeds.
  virtual bool Present(const GpuDraw& draw) = 0;
  virtual bool DeviceLost() const = 0;
  // After a loss: a new black texture of the same size; false when it cannot be made.
  virtual bool Reset() = 0;
  // The client area in pixels.
  virtual Point OutputSize() const = 0;
  // A video picture drawn over `dest` of the client area above the frame (stretched to it), from
  // now on in every present; null for none. The window shows the change at once, over the last
  // picture presented.
  virtual void ShowVideo(std::shared_ptr<const XrgbPicture> picture, const Rect& dest) = 0;
};

// The presenter for the window system's backend (SDL renderer or headless); null when the window
// cannot have one. Release it before the window system goes.
std::unique_ptr<GpuPresenter> CreateGpuPresenter(WindowSystem& window);

// The texture's pixels kept on this side, and the part of them not yet handed to the renderer.
class TextureMirror {
 public:
  // A black texture of this size, all of it still to hand over.
  void Resize(int width, int height);
  void Upload(const FrameView& frame, const Rect& area);
  void UploadWhole(const FrameView& frame);
  // The part changed since the last call, and forgets it.
  Rect TakeChanged();
  const XrgbPicture& Picture() const { return picture_; }

 private:
  XrgbPicture picture_;
  Rect changed_;
};

}  // namespace ruvo::platform
