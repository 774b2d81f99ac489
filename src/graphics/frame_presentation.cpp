// Presentation of a composed frame: the area that changed (grown while effect blits run) is put
// into the window through the accelerated presenter or painted in software, at the picture
// rectangle and shifted by the picture offset.
#include "graphics/compositor.h"
#include "graphics/presenter.h"
#include "graphics/video_layer.h"
#include "platform/frame_pixels.h"

namespace ruvo {
namespace {

using platform::Rect;

platform::FrameView ViewOf(const ImageSurface& s) {
  if (!IsLoaded(s)) return {};
  // Bottom-up rows: the top row and a negative stride.
  return {PixelRow(s, 0), StoredWidth(s), StoredHeight(s), -static_cast<std::ptrdiff_t>(Stride(s))};
}

// The picture rectangle; before the window has been laid out, the game size at the origin.
PictureRect PictureArea(const DisplayManager& m) {
  const PictureRect laidOut = CurrentPictureRect(m.layout);
  if (laidOut.w > 0 && laidOut.h > 0) return laidOut;
  return {m.screenRect.left, m.screenRect.top, m.screenRect.Width(), m.screenRect.Height()};
}

// Hands the video to the presenter in use at its place over the picture rectangle, when the
// picture, the place or the presenter changed (a resize, full screen, a presentation switch).
void HandOnVideo(DisplayManager& m, const PictureRect& pictureArea) {
  Presenter& p = m.presenter;
  const CountedLockHold hold(p.lock);
  if (p.video.picture == nullptr && p.video.handedTo == nullptr) return;
  const Rect dest = GameRectToClient(pictureArea, {m.gameWidth, m.gameHeight}, p.video.gameRect);
  HandOnPresenterVideo(p, m.mainWindow, m.presentation.useDirectX != 0, dest);
}

// Puts `area` of the frame (game coordinates) into the window. `wholeClient` repaints the whole
// client area in software (the border around the picture included); `upload` hands the area to the
// accelerated texture first.
void PresentFrameArea(DisplayManager& m, Rect area, bool wholeClient, bool upload) {
  if (m.frameSurface == nullptr) return;
  const PictureRect pictureArea = PictureArea(m);
  HandOnVideo(m, pictureArea);
  const Rect picture{pictureArea.x, pictureArea.y, pictureArea.x + pictureArea.w,
                     pictureArea.y + pictureArea.h};
  const bool stretched = picture.Width() != m.gameWidth || picture.Height() != m.gameHeight;
  // A stretched pixel reaches into its neighbours.
  if (stretched && !platform::IsEmptyRect(area))
    area = {area.left - 1, area.top - 1, area.right + 1, area.bottom + 1};
  area = platform::IntersectRects(area, m.screenRect);
  if (platform::IsEmptyRect(area)) return;
  // The offsets scaled by picture size over game size.
  const int offsetX =
      stretched ? m.pictureOffsetX * picture.Width() / m.gameWidth : m.pictureOffsetX;
  const int offsetY =
      stretched ? m.pictureOffsetY * picture.Height() / m.gameHeight : m.pictureOffsetY;
  const platform::FrameView frame = ViewOf(*m.frameSurface);
  Presenter& presenter = m.presenter;
  if (m.presentation.useDirectX == 0) {
    Rect clip = GameRectToClient(pictureArea, {m.gameWidth, m.gameHeight}, area);
    clip = {clip.left + offsetX, clip.top + offsetY, clip.right + offsetX, clip.bottom + offsetY};
    // A shifted picture also changes the border it uncovers.
    if ((wholeClient || offsetX != 0 || offsetY != 0) && m.mainWindow != nullptr)
      clip = m.mainWindow->ClientRect();
    const Rect dest{picture.left + offsetX, picture.top + offsetY, picture.right + offsetX,
                    picture.bottom + offsetY};
    // A shake with the picture brush shows the picture, unshifted, where its shift uncovers it.
    const bool pattern = (offsetX != 0 || offsetY != 0) && m.shakeShowsPicture != 0;
    if (m.mainWindow != nullptr) {
      StretchPaintSurface(presenter, *m.mainWindow, frame, dest, m.screenRect, area, clip,
                          m.classBrush, pattern ? picture : Rect{});
    }
    if (presenter.device != nullptr) ReleasePresenter(presenter);
  } else {
    if (upload) UploadTextureRect(presenter, frame, area);
    // A device lost here (a shake presents from its worker) is rebuilt by the paint thread.
    if (!PresentFrame(presenter, picture.left + offsetX, picture.top + offsetY, &picture))
      WakePaintThread(m);
  }
}

}  // namespace

void PresentComposedFrame(DisplayManager& m) {
  Rect area;
  if (m.effectBlitDrawn) {
    m.presentAccumRect = platform::UniteRects(m.presentAccumRect, m.dirtyRect);
    area = m.presentAccumRect;
  } else {
    area = m.dirtyRect;
    m.presentAccumRect = {};
  }
  // The frame invalidates what it paints, and the paint that follows finds the flag and does
  // nothing more. The flag stands for one paint still to come: when the window asks for a paint of
  // its own meanwhile (it was uncovered), one of the two is swallowed and the other repaints.
  if (m.paintedByCompositor.exchange(1) == 0 && m.mainWindow != nullptr)
    m.mainWindow->RequestPaint();
  PresentFrameArea(m, area, false, true);
  ClearDirtyRect(m);
}

void ShowVideoPicture(DisplayManager& m, std::shared_ptr<const platform::XrgbPicture> picture,
                      const Rect& gameRect) {
  SetPresenterVideo(m.presenter, std::move(picture), gameRect);
  HandOnVideo(m, PictureArea(m));
}

Rect VideoClientRect(const DisplayManager& m, const Rect& gameRect) {
  return GameRectToClient(PictureArea(m), {m.gameWidth, m.gameHeight}, gameRect);
}

void RepaintFrame(DisplayManager& m, bool eraseClient) {
  Presenter& presenter = m.presenter;
  if (m.presentation.useDirectX != 0 && PresenterDeviceLost(presenter) &&
      !ResetPresenterDevice(presenter))
    return;
  // After a reset the texture is filled again.
  PresentFrameArea(m, m.screenRect, eraseClient, presenter.textureUploaded == 0);
}

}  // namespace ruvo
