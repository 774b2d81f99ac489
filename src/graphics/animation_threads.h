// The animation threads: one per animated state of a display object. A frame animation plays a
// frame pack (or a playlist of packs), each frame for its own time; a pattern animation shows the
// state's table of CG buffers in turn. Both start on the object's back when it holds a picture
// (else on its front), follow the picture when the compositor commits it to the front, wait for
// the next commit's go, time themselves on effectClock and write only under drawLock. They count
// in liveWorkerCount, and in armedWorkerCount until their go, but never as running effects.
//
// A thread ends when its state's animation generation moves on (a newer animation on the state, or
// the state emptied), when its mode becomes 0, or at shutdown. Between two frames it sleeps until
// the next one is due, or until a command changes what it plays (NotifyAnimationChange).
#pragma once

#include "graphics/display_manager.h"
#include "graphics/frame_pack.h"

namespace ruvo {

// StartFrameAnimation: the frame thread of object n plays `pack` from the state's `aniFrame` + 1
// under the state's mode and playlist. When it returns the thread is counted and owns the state's
// animation generation (an older thread on that state ends). Takes drawLock itself (it may be
// held). False when no thread could be made.
bool StartFrameAnimation(DisplayManager& m, int n, const FramePackLocation& pack);
// The pattern thread of object n, the same way.
bool StartPatternAnimation(DisplayManager& m, int n);

// After a change of what animation threads read (modes, speeds, transforms, patterns, visibility):
// sleeping threads look at once.
void NotifyAnimationChange(DisplayManager& m);

}  // namespace ruvo
