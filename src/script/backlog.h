// The backlog ring.
#pragma once

namespace ruvo {

struct ScriptVm;

// Allocates and presets the configured backlog entries; recording on.
void InitBacklog(ScriptVm& vm);

}  // namespace ruvo
