// Layer swaps: the transform an object's picture is rendered with (a source rectangle, an output
// size and a turn) moves to its targets over time. The image and resize workers render a private
// copy of the picture at most every 18 ms, fast during the run and at the state's own quality at
// the end; the animation worker only moves the transform and leaves the rendering to the frame
// animation. Each runs on the tween rules: on the back state when it holds a picture (following it
// to the front at the commit), on the state's effect speed, superseded by a newer transform worker
// of the state, stopped by StopEffectLS.
#pragma once

#include <cstdint>
#include <memory>

#include "graphics/effect_worker.h"
#include "graphics/image_surface.h"

namespace ruvo {

enum class LayerSwapKind : std::uint8_t {
  Animation,  // LSTransAniWorker: the transform only; transformChanged asks for a new rendering
  Image,      // LSTransImageWorker (and the still frame): the source rectangle into the picture
  ReSize,     // LSTransReSizeWorker: the whole picture into the output size, at a moving place
};

// The worker's targets: EffectParams' transformX .. transformH and transformAngle (for ReSize the
// place x, y and the output size w, h), with its duration and easing. `source` is the picture the
// image and resize workers render from; without it the values still move and nothing is rendered.
std::unique_ptr<EffectWorker> MakeLayerSwapWorker(DisplayManager& m, int objNo, LayerSwapKind kind,
                                                  std::unique_ptr<ImageSurface> source);

// Under drawLock: the state takes the targets at once, rendered from `source` (if any) at its own
// quality; for ReSize its rectangles take the place and the rendered size.
void ApplyLayerSwapEnd(DisplayManager& m, ObjState& s, LayerSwapKind kind,
                       const EffectParams& targets, const ImageSurface* source);

}  // namespace ruvo
