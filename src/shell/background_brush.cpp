#include "shell/runtime.h"
#include "shell/background_brush.h"

#include "script/engine.h"

namespace ruvo {

void ApplyBackgroundBrush(DisplayManager& manager, bool pattern) {
  // Dialogs are drawn over the presented picture: what one uncovers is the picture already, and the
  // brush only needs to be solid again afterwards.
  if (!pattern) manager.classBrush = BackgroundRgb(manager);
}

void SetBackgroundColor(Runtime& rt, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  rt.displayManager.bgColor = {blue, green, red};
  ApplyBackgroundBrush(rt.displayManager, false);
}

}  // namespace ruvo
