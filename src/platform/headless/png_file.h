// Presented frames written as PNG files (24-bit RGB), for the headless captures.
#pragma once

#include "platform/files.h"
#include "platform/window.h"

namespace ruvo::platform {

bool WritePngFile(const Path& path, const FrameView& frame);

}  // namespace ruvo::platform
