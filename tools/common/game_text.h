// Tool input is UTF-8; game files hold text in the game code page.
#pragma once

#include <string>
#include <string_view>

namespace ruvo::tools {

struct GameText {
  bool ok = false;
  std::string text;  // the converted text, when ok
  std::string
      missing;  // otherwise the first character the code page lacks (UTF-8), if one is found
};

// Converts to the code page (932 or 936). A character the code page lacks fails the conversion
// instead of silently turning into '?'.
GameText ConvertToGameText(int codePage, std::string_view utf8);

// How a failed conversion into `codePage` reads in an error message.
std::string DescribeConversionFailure(const GameText& failed, int codePage);

}  // namespace ruvo::tools
