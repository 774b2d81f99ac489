// What the message window shows, as the input side, the buttons and the choices see it. Atomic: the
// interpreter writes, the input thread reads.
#pragma once

#include <atomic>
#include <cstdint>

namespace ruvo {

struct MessageWindowState {
  std::atomic<std::uint8_t> msgWndMode{1};
  std::atomic<std::uint8_t> msgWndState{0};
  std::atomic<bool> namePlateShown{true};
  std::atomic<bool> nameActive{false};
};

}  // namespace ruvo
