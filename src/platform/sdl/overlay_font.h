// The font of the overlay widgets: a face that has the Japanese texts (found through fontconfig),
// with the glyphs of the default range and of the texts shown; ImGui's own font when none is found.
#pragma once

#include <imgui.h>

#include <string>

namespace ruvo::platform {

class OverlayFont {
 public:
  // Builds `fonts` for `utf8Texts`, unless it was built for them already.
  void Build(ImFontAtlas& fonts, std::string utf8Texts);

 private:
  std::string texts_;
  ImVector<ImWchar> glyphRanges_;
};

}  // namespace ruvo::platform
