// Not built yet: the seven text renderers of the script VM (the renderer itself is built).
#include "graphics/text_renderer.h"

namespace ruvo {

void CreateScriptTextRenderers(ScriptVm&) {}
void DestroyScriptTextRenderers(ScriptVm&) {}

}  // namespace ruvo
