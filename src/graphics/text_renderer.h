// Text renderers: draw double-byte text into pictures.
#pragma once

namespace ruvo {

struct ScriptVm;

// The seven text renderers of the script VM context.
void CreateScriptTextRenderers(ScriptVm& vm);
void DestroyScriptTextRenderers(ScriptVm& vm);

}  // namespace ruvo
