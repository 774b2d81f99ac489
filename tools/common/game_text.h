// Source text is UTF-8; scenario bytes are in the game code page.
#pragma once

#include <string>
#include <string_view>

namespace ruvo {

// Converts to the code page (932 or 936). Throws SourceError naming the first character the code
// page lacks, so that no text silently turns into '?'.
std::string ToGameText(int codePage, std::string_view utf8);

}  // namespace ruvo
