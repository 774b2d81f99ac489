// Where the game picture lies in the main window: the client area and the picture rectangle inside
// it, laid out on the user-interface thread whenever the window changes size, and read by the paint
// thread (where to present) and the input thread (where the pointer is in the game).
#pragma once

#include <mutex>

#include "graphics/picture_rect.h"
#include "platform/window.h"

namespace ruvo {

struct WindowLayout {
  mutable std::mutex mutex;  // guards every field below
  platform::Rect clientRect;
  PictureRect pictureRect;
  // The last rectangle the program gave the window, and the last one its size events showed.
  platform::Rect placedRect;
  platform::Rect seenRect;
  PixelSize displaySize;
};

inline PictureRect CurrentPictureRect(const WindowLayout& layout) {
  std::lock_guard lock(layout.mutex);
  return layout.pictureRect;
}

inline platform::Rect CurrentClientRect(const WindowLayout& layout) {
  std::lock_guard lock(layout.mutex);
  return layout.clientRect;
}

}  // namespace ruvo
