/*
 * Turns a stored video request into a running player and reports on it. SetVideoSource only
 * records the request; OpenVideoWindow ends whatever plays and starts the recorded file, and
 * CloseVideoWindow ends it and clears the file. Each of these functions holds the mutex for its
 * whole body, and the mutex is not recursive, so none of them may call another while it is locked.
 */
#include "media/video_window.h"

#include "platform/codepage.h"
#include "platform/headless_log.h"

namespace ruvo {
namespace {

bool HasPlacement(const platform::Rect& placement) {
  return placement.right > 0 && placement.bottom > 0;
}

// The placement as a rectangle of the picture; empty when the video keeps its own size.
platform::Rect PlacedRect(const platform::Rect& placement) {
  if (!HasPlacement(placement)) return {};
  // The fields right and bottom arrive as width and height: {10, 20, 320, 240} becomes the edges
  // {10, 20, 330, 260}.
  return {placement.left, placement.top, placement.left + placement.right,
          placement.top + placement.bottom};
}

// Ends the video and forgets it; the caller holds the mutex.
void EndVideo(VideoWindow& w) {
  // The player was opened with a reference to the sink, so it has to go first.
  w.player.reset();
  w.sink.reset();
}

}  // namespace

VideoWindow::~VideoWindow() { CloseVideoWindow(*this); }

void SetVideoSource(VideoWindow& w, std::string_view file, const platform::Path& path,
                    const platform::Rect* placement) {
  const std::lock_guard lock(w.mutex);
  platform::CopyToField(w.file, kVideoNameSize, file);
  w.path = path;
  w.placement = placement != nullptr ? *placement : platform::Rect{};
  // A player already running is left alone, so the mode can still be playing while the last open
  // reads None.
  w.lastOpen = VideoOpenResult::None;
  w.lastError.clear();
}

void SetVideoWindowVolume(VideoWindow& w, std::int32_t volume) {
  const std::lock_guard lock(w.mutex);
  // Kept even without a player, because the next open applies it.
  w.volume = volume;
  if (w.player != nullptr) w.player->SetVolume(volume);
}

std::int32_t GetVideoMode(const VideoWindow& w) {
  const std::lock_guard lock(w.mutex);
  return w.player != nullptr && w.player->Mode() == platform::VideoMode::Playing ? kVideoModePlay
                                                                                 : kVideoModeStop;
}

VideoOpenResult LastVideoOpen(const VideoWindow& w) {
  const std::lock_guard lock(w.mutex);
  return w.lastOpen;
}

platform::Rect VideoGameRect(const VideoWindow& w) {
  const std::lock_guard lock(w.mutex);
  if (w.player == nullptr) return {};
  if (HasPlacement(w.placement)) return PlacedRect(w.placement);
  const platform::Point size = w.player->Size();
  return {0, 0, size.x, size.y};
}

bool OpenVideoWindow(VideoWindow& w, const VideoOutput& output) {
  const std::lock_guard lock(w.mutex);
  // Tells only whether the window is new: a first open that fails still returns true, and
  // LastVideoOpen gives the outcome.
  const bool made = !w.windowOpen;
  w.windowOpen = true;
  // Comes before the file check, so a request for a missing file also stops the old video.
  EndVideo(w);
  if (w.path.empty() || !platform::FileExists(w.path)) {
    w.lastOpen = VideoOpenResult::Missing;
    w.lastError = "no such file";
    platform::WriteHeadlessLog("video open failed " + platform::ToUtf8(w.file) + ": no such file");
    return made;
  }
  w.sink = output.makeSink(PlacedRect(w.placement));
  w.player = platform::VideoPlayer::Open(w.path, output.mixer, *w.sink, w.lastError);
  if (w.player == nullptr) {
    w.sink.reset();
    w.lastOpen = VideoOpenResult::Undecodable;
    return made;
  }
  // Set before Play so that playback does not begin at another volume.
  w.player->SetVolume(w.volume);
  w.player->Play();
  w.lastOpen = VideoOpenResult::Playing;
  return made;
}

bool CloseVideoWindow(VideoWindow& w) {
  const std::lock_guard lock(w.mutex);
  EndVideo(w);
  w.file[0] = '\0';
  w.path.clear();
  const bool wasOpen = w.windowOpen;
  w.windowOpen = false;
  return wasOpen;
}

}  // namespace ruvo
