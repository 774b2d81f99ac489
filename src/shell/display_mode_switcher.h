// Switches the display mode for full screen and restores the desktop's mode at exit.
#pragma once

#include <atomic>
#include <cstdint>

namespace ruvo {

class DisplayModeSwitcher {
 public:
  static constexpr std::uint8_t kWindowed = 0;
  static constexpr std::uint8_t kModeChanged = 1;  // the program changed the display mode
  static constexpr std::uint8_t kInitial = 2;      // before the first SetDisplay
  std::atomic<std::uint8_t> modeState{kInitial};
  // Full screen takes the display's nearest listed mode rather than the game size.
  std::atomic<bool> useNearestMode{true};
  std::atomic<std::uint32_t> windowedStyle{0};
  std::atomic<std::uint32_t> fullScreenStyle{0};
};

inline void SetWindowStyles(DisplayModeSwitcher& switcher, std::uint32_t windowed, std::uint32_t fullScreen) {
  switcher.windowedStyle = windowed;
  switcher.fullScreenStyle = fullScreen;
}

}  // namespace ruvo
