// The window that plays videos over the picture: the script's request (the file, its placement and
// volume) and the player that carries it out. The script thread prepares the request and asks the
// user-interface thread to open or close the window; the mode and the volume are asked of the
// player from the script thread directly. `mutex` guards every field.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/sound_mixer.h"
#include "platform/video_player.h"
#include "platform/video_sink.h"
#include "platform/window.h"

namespace ruvo {

// The media window's modes as the script sees them: stopped (also without a window) and playing.
constexpr std::int32_t kVideoModeStop = 525;
constexpr std::int32_t kVideoModePlay = 526;
constexpr std::size_t kVideoNameSize = 260;

// What a video needs of the rest of the program.
struct VideoOutput {
  platform::SoundMixer* mixer = nullptr;  // null: the video plays without its sound
  // The sink for a video over `gameRect` of the picture (empty: its own size at the top left).
  std::function<std::unique_ptr<platform::VideoSink>(const platform::Rect& gameRect)> makeSink;
};

enum class VideoOpenResult : std::uint8_t {
  None,  // no open since the source was set
  Playing,
  Missing,      // no such file in the video folder
  Undecodable,  // the file is no video that plays
};

struct VideoWindow {
  mutable std::mutex mutex;  // guards every field below
  // The window exists: from an open request to the close request.
  bool windowOpen = false;
  char file[kVideoNameSize] = {};  // as the script named it (game code page)
  platform::Path path;             // where it lies; empty when it cannot lie in the video folder
  std::int32_t volume = platform::kFullVideoVolume;
  // The Part's RECT: left = x, top = y, right = width, bottom = height; a width or height of 0 or
  // less: none, the video keeps its own size at the top left.
  platform::Rect placement;
  VideoOpenResult lastOpen = VideoOpenResult::None;
  std::string lastError;
  // The sink outlives the player that draws into it.
  std::unique_ptr<platform::VideoSink> sink;
  std::unique_ptr<platform::VideoPlayer> player;

  VideoWindow() = default;
  ~VideoWindow();
  VideoWindow(const VideoWindow&) = delete;
  VideoWindow& operator=(const VideoWindow&) = delete;
};

// `placement` null: none.
void SetVideoSource(VideoWindow& window, std::string_view file, const platform::Path& path,
                    const platform::Rect* placement);
void SetVideoWindowVolume(VideoWindow& window, std::int32_t volume);
std::int32_t GetVideoMode(const VideoWindow& window);
VideoOpenResult LastVideoOpen(const VideoWindow& window);
// The part of the picture the video covers, in game coordinates (empty without a video).
platform::Rect VideoGameRect(const VideoWindow& window);

// On the user-interface thread. The open plays the stored file in the window (a video playing in
// it goes); true when it made the window. The close takes the video off the picture and forgets
// the file; true when a window was open.
bool OpenVideoWindow(VideoWindow& window, const VideoOutput& output);
bool CloseVideoWindow(VideoWindow& window);

}  // namespace ruvo
