// The window that plays videos over the picture.
#pragma once

namespace ruvo {

class VideoWindow {};

// On the user-interface thread.
inline void OpenVideoWindow(VideoWindow&) {}
inline void CloseVideoWindow(VideoWindow&) {}

}  // namespace ruvo
