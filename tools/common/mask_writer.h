// Transition-mask files "RUVOMSK0": a 14-byte head and run-length coded 8-bit values, rows
// bottom-up.
#pragma once

#include <string_view>

#include "common/png_io.h"
#include "common/tool_run.h"

namespace ruvo::tools {

Bytes EncodeMsk0(const GreyPlane& mask, std::string_view where);

}  // namespace ruvo::tools
