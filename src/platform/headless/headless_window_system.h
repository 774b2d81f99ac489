// The headless window system (RUVO_PLATFORM=headless): a window on a simulated 1920x1080 desktop
// whose usable area is 1920x1040, message boxes answered from the control file, the player's input
// replayed at its times, presented frames kept for captures, and everything the program shows
// logged.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "platform/headless/headless_script.h"
#include "platform/window.h"

namespace ruvo::platform {

// Receives each log line (without its time).
using HeadlessLogSink = std::function<void(std::string_view line)>;

// Reads the control file named by RUVO_HEADLESS_SCRIPT and logs through WriteHeadlessLog.
std::unique_ptr<WindowSystem> CreateHeadlessWindowSystem();
std::unique_ptr<WindowSystem> CreateHeadlessWindowSystem(HeadlessScript script,
                                                         HeadlessLogSink log);

// The frame a window of this style has on the headless desktop (Windows 10 metrics).
Rect HeadlessFrameFor(std::uint32_t style);

}  // namespace ruvo::platform
