// Software presentation: the composed frame painted into the window surface, 1:1 or stretched with
// area averaging, the client area around the picture filled with the background colour. The SDL
// form paints on the user-interface thread; frames reach it without blocking the caller.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/frame_pixels.h"
#include "platform/window.h"

namespace ruvo::platform {

struct SoftwarePaint {
  Rect source;  // part of the frame shown
  Rect dest;    // where it goes in the client area; another size than `source` stretches
  Rect clip;    // the part of the client area repainted
  std::uint32_t background;  // 0x00RRGGBB around the picture
  // Where the picture lies unshifted, or empty: the part of it that a shifted picture (a shaken
  // one) leaves uncovered shows the picture from there instead of the background.
  Rect pattern{};
};

class SoftwarePresenter {
 public:
  virtual ~SoftwarePresenter() = default;
  // Takes `area` of the frame (the whole frame the first time and after a size change), then
  // repaints `paint.clip` of the client area. False when the frame is empty.
  virtual bool Paint(const FrameView& frame, const Rect& area, const SoftwarePaint& paint) = 0;
  // A video picture painted over `dest` of the client area above the frame (stretched to it), from
  // now on in every paint; null for none. What it covers and what it uncovers is repainted at once.
  virtual void ShowVideo(std::shared_ptr<const XrgbPicture> picture, const Rect& dest) = 0;
};

// The presenter for the window system's backend (window surface or headless); null when the window
// cannot have one. Release it before the window system goes.
std::unique_ptr<SoftwarePresenter> CreateSoftwarePresenter(WindowSystem& window);

// Keeps a copy of the frame as it was handed over: the part that changed is copied in, the rest
// stays. Both forms of presenter paint from such a copy, so the caller's frame may change at once.
class FrameCopy {
 public:
  // Resizes (and then copies everything) when the frame's size changed.
  void Take(const FrameView& frame, const Rect& area);
  const XrgbPicture& Picture() const { return picture_; }

 private:
  XrgbPicture picture_;
};

// Paints `paint` from `frame` into `target`: the surround inside the clip in the background colour
// (or the pattern where it reaches), the picture 1:1 or stretched.
void PaintClientArea(const XrgbPicture& frame, const SoftwarePaint& paint,
                     const XrgbTarget& target);

// The video over the painted client area: the picture copied or stretched onto `dest`, only inside
// `clip`.
struct VideoOverlay {
  std::shared_ptr<const XrgbPicture> picture;
  Rect dest;
};
void PaintVideoOverlay(const VideoOverlay& video, const XrgbTarget& target, const Rect& clip);

}  // namespace ruvo::platform
